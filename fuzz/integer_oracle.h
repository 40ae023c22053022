// A second, independent reading of the settings' integer texts, used to
// check ui::StrToInt: the text's shape is matched by a regular expression and
// its value is worked out from the significant digits only, so none of the
// program's digit-by-digit overflow checks is reused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rediv::fuzz {

// The value the text stands for, or nothing when it is not an integer text.
std::optional<int32_t> ReadIntegerText(std::string_view text);

// The message of the conversion error for a text that is not one.
std::string NotAnIntegerMessage(std::string_view text);

// A message as an exception's what() can carry it: a C string, so it ends at
// the first NUL byte. (Settings typed into edit boxes never hold one.)
std::string AsCString(std::string_view message);

}  // namespace rediv::fuzz
