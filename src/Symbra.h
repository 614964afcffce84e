#pragma once

// Umbrella header: brings in the whole public API of Symbra.

#include "Error.h"
#include "Export.h"
#include "Version.h"
#include "eci/zueci.h"
