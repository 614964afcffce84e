#pragma once

// Umbrella header: brings in the whole public API of Symbra.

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
#include "Quadrilateral.h"
#include "ReaderOptions.h"
#include "GS1.h"
#include "TextUtfEncoding.h"
#include "Version.h"
#include "eci/zueci.h"
