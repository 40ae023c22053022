// Small conversions between the program's values and GTK's and WebKit's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rediv::platform::gtk {

// "\r\n" and a lone "\r" become "\n": GTK breaks lines at "\n" only.
std::string unix_line_breaks(std::string_view text);

// Where byte index lands in unix_line_breaks(text); -1 stays -1.
int index_in_unix_line_breaks(std::string_view text, int index);

// Byte length of the UTF-8 character that starts at index: 1 for a byte that
// starts no valid character, 0 at or past the end.
size_t utf8_char_length(std::string_view text, size_t index);

// The engine's estimate of a load (0..1) as a percentage, as the pane
// reports it: 0 for an estimate that is not above 0 (or not a number).
int32_t load_percent(double fraction);

}  // namespace rediv::platform::gtk
