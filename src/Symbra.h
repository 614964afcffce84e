#pragma once

// Umbrella header: brings in the whole public API of Symbra.

/// @file
/// The whole public API: include <Symbra/Symbra.h>.

/// @namespace Symbra
/// Everything the library offers: reading (ReadBarcodes(), ReaderOptions, Result), writing (MultiFormatWriter,
/// the family writers, BitMatrix and its renderers) and the types they use.

/// @namespace Symbra::QRCode
/// QR Code writing (Writer) and its error-correction levels.

/// @namespace Symbra::Aztec
/// Aztec writing (Writer).

/// @namespace Symbra::DataMatrix
/// Data Matrix writing (Writer) and its symbol sizes (SymbolInfo).

/// @namespace Symbra::Pdf417
/// PDF417 writing (Writer).

/// @namespace Symbra::GTIN
/// GS1 trade item numbers: check digits, issuing countries and EAN/UPC add-on prices.

#include "Barcode.h"
#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "BarcodeFormat.h"
#include "ByteArray.h"
#include "CharacterSet.h"
#include "Content.h"
#include "DecodeHints.h"
#include "ECI.h"
#include "Error.h"
#include "Export.h"
#include "Flags.h"
#include "Image.h"
#include "ImageView.h"
#include "Point.h"
#include "MultiFormatReader.h"
#include "MultiFormatWriter.h"
#include "Quadrilateral.h"
#include "ReadBarcode.h"
#include "ReaderOptions.h"
#include "GS1.h"
#include "GTIN.h"
#include "StructuredAppend.h"
#include "TextUtfEncoding.h"
#include "Version.h"
#include "aztec/AZWriter.h"
#include "datamatrix/DMSymbolInfo.h"
#include "datamatrix/DMWriter.h"
#include "eci/zueci.h"
#include "pdf417/PDFWriter.h"
#include "qrcode/QRWriter.h"
