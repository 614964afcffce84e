#pragma once

#include "Export.h"

#include <string>

namespace Symbra {

/// The library version, "2.3.0": the version of the shared library loaded at run time. The macros
/// SYMBRA_VERSION_MAJOR, _MINOR, _PATCH and SYMBRA_VERSION_STRING (from Config.h) give the version of the
/// headers compiled against.
SB_EXPORT const std::string& Version();

} // namespace Symbra
