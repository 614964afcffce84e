#pragma once

// Umbrella header: brings in the whole public API of Symbra.

#include "Export.h"
#include "Version.h"
#include "eci/zueci.h"
