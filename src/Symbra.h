#pragma once

// Umbrella header: brings in the whole public API of Symbra.

#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "CharacterSet.h"
#include "ECI.h"
#include "Error.h"
#include "Export.h"
#include "Point.h"
#include "Quadrilateral.h"
#include "GS1.h"
#include "Version.h"
#include "eci/zueci.h"
