#pragma once

#include <array>

namespace Symbra::OneD::Code128 {

/// Bar/space module widths of the 107 Code 128 symbol characters (code values 0 to 106). The stop
/// character (106) is stored by its first six elements; its final 2-module bar is handled separately.
extern const std::array<std::array<int, 6>, 107> CODE_PATTERNS;

inline constexpr int CODE_FNC_3 = 96;
inline constexpr int CODE_FNC_2 = 97;
inline constexpr int CODE_SHIFT = 98;
inline constexpr int CODE_CODE_C = 99;
inline constexpr int CODE_CODE_B = 100;
inline constexpr int CODE_CODE_A = 101;
inline constexpr int CODE_FNC_1 = 102;
inline constexpr int CODE_START_A = 103;
inline constexpr int CODE_START_B = 104;
inline constexpr int CODE_START_C = 105;
inline constexpr int CODE_STOP = 106;

} // namespace Symbra::OneD::Code128
