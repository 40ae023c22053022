// What the browser pane is asked to load for an address the program gives it,
// the same on every desktop.
#pragma once

#include <string>
#include <string_view>

namespace rediv::ui {

// Surrounding blanks are dropped; nothing left is the empty page
// "about:blank"; an address that begins with a scheme ("https:", "about:",
// "foo:") is kept as it is; anything else is a bare host, a host with a port
// ("127.0.0.1:8000", whose digits after the colon make it no scheme) or
// either followed by a path, and is taken as "http://".
std::string PageAddress(std::string_view address);

}  // namespace rediv::ui
