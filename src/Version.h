#pragma once

#include "Export.h"

#include <string>

namespace Symbra {

/// The library version, "2.3.0".
SB_EXPORT const std::string& Version();

} // namespace Symbra
