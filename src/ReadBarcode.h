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
SB_EXPORT std::vector<Result> ReadBarcodes(const ImageView& image, const ReaderOptions& options = {});

/// The first symbol found in `image`, or an invalid Result (format None) when there is none.
SB_EXPORT Result ReadBarcode(const ImageView& image, const ReaderOptions& options = {});

// The same for callers that still use DecodeHints.
SB_EXPORT std::vector<Result> ReadBarcodes(const ImageView& image, const DecodeHints& hints);
SB_EXPORT Result ReadBarcode(const ImageView& image, const DecodeHints& hints);

} // namespace Symbra
