// What the browser pane is actually asked to load for an address the program
// gives it.
#pragma once

#include <string>

namespace rediv::platform::win32 {

// "" becomes about:blank; an address without a scheme ("127.0.0.1:8000",
// "localhost:8000/x", "example.com") gets "http://".
std::string pane_address(const std::string& address);

}  // namespace rediv::platform::win32
