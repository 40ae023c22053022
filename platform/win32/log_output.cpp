#include "platform/win32/log_output.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

namespace {

bool goes_somewhere(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

UINT g_console_page = 0;  // the console's own output code page, given back at exit

void give_back_code_page() {
  if (g_console_page) SetConsoleOutputCP(g_console_page);
}

}  // namespace

void route_log_output() {
  const bool out = goes_somewhere(STD_OUTPUT_HANDLE);
  const bool err = goes_somewhere(STD_ERROR_HANDLE);
  if (out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: no console to write to
  // The log is UTF-8 (Polish texts); the console shows it as such while the program runs.
  g_console_page = GetConsoleOutputCP();
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit(give_back_code_page);
  if (!out && std::freopen("CONOUT$", "w", stdout)) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.clear();
  }
  if (!err && std::freopen("CONOUT$", "w", stderr)) {
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::cerr.clear();
  }
}

}  // namespace rediv::platform::win32
