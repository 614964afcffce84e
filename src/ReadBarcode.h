#pragma once

#include "Barcode.h"
#include "BinaryBitmap.h"
#include "DecodeHints.h"
#include "Export.h"
#include "ImageView.h"
#include "ReaderOptions.h"

#include <memory>
#include <vector>

namespace Symbra {

/// The binarizer `binarizer` over `iv` (the view is copied, the pixels are not); null for an unknown kind.
SB_EXPORT std::unique_ptr<BinaryBitmap> CreateBitmap(Binarizer binarizer, const ImageView& iv);

/// Every symbol found in `image`, in the order found. Throws std::invalid_argument for an unusable image
/// (larger than 65535 pixels in either direction, empty, or of format None) or downscale factor.
///
/// The read runs on the calling thread and keeps no state between calls: call it from as many threads at
/// once as you like, each with its own image. Image content never makes it throw; a symbol that is found
/// but cannot be decoded is left out (or, with ReaderOptions::setKeepInvalid(true), returned with an error).
/// With ReaderOptions::setPureSymbol(true) the result holds exactly one entry, invalid when nothing was read.
///
/// @code
/// #include <Symbra/Symbra.h>
///
/// // `pixels`: width x height bytes of gray, row after row (an RGB buffer works the same with ImageFormat::RGB)
/// Symbra::ImageView image(pixels, width, height, Symbra::ImageFormat::Lum);
/// auto options = Symbra::ReaderOptions()
/// 				   .setEnabledFormats(Symbra::BarcodeFormat::QRCode | Symbra::BarcodeFormat::EAN13)
/// 				   .setMaxSymbols(4);
/// for (const auto& result : Symbra::ReadBarcodes(image, options))
/// 	std::cout << Symbra::ToString(result.format()) << ": " << result.text() << "\n";
/// @endcode
SB_EXPORT std::vector<Result> ReadBarcodes(const ImageView& image, const ReaderOptions& options = {});

/// The first symbol found in `image`, or an invalid Result (format None) when there is none.
SB_EXPORT Result ReadBarcode(const ImageView& image, const ReaderOptions& options = {});

/// @deprecated The same for callers that still use DecodeHints.
SB_EXPORT std::vector<Result> ReadBarcodes(const ImageView& image, const DecodeHints& hints);
/// @deprecated The same for callers that still use DecodeHints.
SB_EXPORT Result ReadBarcode(const ImageView& image, const DecodeHints& hints);

} // namespace Symbra
