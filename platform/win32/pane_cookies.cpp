// The control's cookies live in WinINet, which writes a cookie the site
// sets to last into the user's cookie store, where every other program of
// the user's reads it: a second Rediv Bot would start logged in as the
// first one's player, and the next run as the last. Held as session
// cookies instead, each program's stay its own and end with it, as a login
// in a browser's private window does. The option holds for the whole
// process.
#include "platform/win32/pane_cookies.h"

#include <windows.h>
#include <wininet.h>

namespace rediv::platform::win32 {

bool keep_cookies_in_this_program() {
  DWORD suppress = 3;  // INTERNET_SUPPRESS_COOKIE_PERSIST (Internet Explorer 8 and later)
  return InternetSetOptionW(nullptr, INTERNET_OPTION_SUPPRESS_BEHAVIOR, &suppress, sizeof(suppress)) != FALSE;
}

}  // namespace rediv::platform::win32
