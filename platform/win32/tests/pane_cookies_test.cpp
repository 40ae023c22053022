// The pane's cookies kept to its program, against Wine's WinINet:
//   pane_cookies_test set KIND NAME      sets a cookie NAME, KIND "session"
//                                        or "lasting" (one the site asks to
//                                        keep), and reads it back
//   pane_cookies_test set-own KIND NAME  asks to keep cookies in the
//                                        program first, as the pane does
//   pane_cookies_test read NAME          prints "NAME found" or "NAME absent"
// The program's own cookies must work after the asking (a player logs in),
// and no cookie of one program may reach the next.
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/pane_cookies.h"
#include "native_check.h"

namespace {

const wchar_t* const kSite = L"http://127.0.0.1/";

bool has_cookie(const std::wstring& name) {
  wchar_t text[4096];
  DWORD size = sizeof(text) / sizeof(text[0]);
  if (!InternetGetCookieW(kSite, nullptr, text, &size)) return false;
  return std::wstring(L"; ").append(text).append(L";").find(L"; " + name + L"=1;") != std::wstring::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: pane_cookies_test set|set-own session|lasting NAME, or read NAME\n");
    return 2;
  }
  // The names are ASCII.
  const std::string mode = argv[1];
  const char* last = argv[argc - 1];
  const std::wstring name(last, last + std::strlen(last));
  if (mode == "read") {
    std::printf("%ls %s\n", name.c_str(), has_cookie(name) ? "found" : "absent");
    return native_check::report();
  }
  if (mode == "set-own") CHECK(rediv::platform::win32::keep_cookies_in_this_program());
  if (argc != 4) return 2;
  const bool lasting = std::string(argv[2]) == "lasting";
  CHECK(InternetSetCookieW(kSite, name.c_str(), lasting ? L"1; expires=Fri, 01-Jan-2049 00:00:00 GMT; path=/" : L"1; path=/"));
  // Either way the program itself reads the cookie back while it runs.
  CHECK(has_cookie(name));
  return native_check::report();
}
