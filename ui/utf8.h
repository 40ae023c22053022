// Just enough UTF-8 handling for the combo box's typed completion.
#pragma once

#include <string>
#include <string_view>

namespace rediv::ui::utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
// Letter case folded for comparison (ASCII and the Polish letters).
char32_t FoldCase(char32_t c);
bool StartsWithIgnoringCase(std::u32string_view text, std::u32string_view prefix);

}  // namespace rediv::ui::utf8
