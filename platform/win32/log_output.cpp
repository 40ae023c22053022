#include "platform/win32/log_output.h"

#include "platform/win32/win32_api.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/win32/wide.h"

namespace rediv::platform::win32 {

namespace {

UINT g_console_page = 0;  // the console's own output code page, given back at exit

void give_back_code_page() {
  if (g_console_page) SetConsoleOutputCP(g_console_page);
}

// Ctrl+C and Ctrl+Break in the console would end the night's work with it.
// (Its closing ends the program whatever a handler answers: the desktop
// lets the program stop its turn first, see session_end.cpp.)
BOOL WINAPI ignore_interrupts(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

bool to_file(FILE* stream, std::ostream& as, const std::wstring& file) {
  if (!_wfreopen(file.c_str(), L"ab", stream)) return false;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  as.clear();
  return true;
}

void to_console(FILE* stream, std::ostream& as) {
  if (!std::freopen("CONOUT$", "w", stream)) return;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  as.clear();
}

bool goes_somewhere(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::vector<std::string> program_arguments() {
  std::vector<std::string> args;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return args;
  for (int i = 1; i < n; ++i) args.push_back(to_utf8(wide[i]));
  LocalFree(wide);
  return args;
}

void say_and_end(const std::string& out, const std::string& err) {
  const bool out_goes = goes_somewhere(STD_OUTPUT_HANDLE), err_goes = goes_somewhere(STD_ERROR_HANDLE);
  if (out_goes) std::fwrite(out.data(), 1, out.size(), stdout);
  if (err_goes) std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string rest = (out_goes ? "" : out) + (err_goes ? "" : err);
  if (rest.empty()) return;
  // The program ends right after: attached for as long as it takes to write.
  const std::wstring text = to_wide(rest);
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    const bool shown = console != INVALID_HANDLE_VALUE &&
                       WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (shown) return;
  }
  MessageBoxW(nullptr, text.c_str(), L"RedivBot", MB_OK | (err.empty() ? MB_ICONINFORMATION : MB_ICONSTOP));
}

bool route_log_output(const LogRoute& route) {
  if (!route.file.empty()) {
    const std::wstring file = to_wide(route.file);
    return to_file(stdout, std::cout, file) && to_file(stderr, std::cerr, file);
  }
  const bool out = goes_somewhere(STD_OUTPUT_HANDLE);
  const bool err = goes_somewhere(STD_ERROR_HANDLE);
  if ((out && err) || !route.console) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return true;  // started from Explorer: no console to write to
  SetConsoleCtrlHandler(ignore_interrupts, TRUE);
  // The log is UTF-8 (Polish texts); the console shows it as such while the program runs.
  g_console_page = GetConsoleOutputCP();
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit(give_back_code_page);
  if (!out) to_console(stdout, std::cout);
  if (!err) to_console(stderr, std::cerr);
  return true;
}

}  // namespace rediv::platform::win32
