// UTF-8 (the program's text) <-> UTF-16 (the wide Win32 interface).
#pragma once

#include <string>
#include <string_view>

namespace rediv::platform::win32 {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace rediv::platform::win32
