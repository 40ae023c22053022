// The browser pane's cookies kept to this program: see pane_cookies.cpp.
#pragma once

namespace rediv::platform::win32 {

// Holds every cookie the sites set as a session cookie of this process,
// written nowhere. Call before the pane makes its first request; false when
// the system does not take the option (before Internet Explorer 8).
bool keep_cookies_in_this_program();

}  // namespace rediv::platform::win32
