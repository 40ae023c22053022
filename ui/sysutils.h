// Number conversions of the settings.
#pragma once

#include <cstdint>
#include <string>

namespace rediv::ui {

// Converts a setting's text to a 32-bit signed integer: leading blanks, an
// optional sign, then decimal digits within the 32-bit range, or up to eight
// significant hexadecimal digits after "$", "x", "X", "0x" or "0X" (the top
// bit making the value negative); nothing after. Anything else raises
// EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);

std::string IntToStr(int64_t value);

}  // namespace rediv::ui
