// The desktop asks the program to end: the session ends (WM_QUERYENDSESSION,
// then WM_ENDSESSION to the application window), or the console the program
// writes its log to is closed (a console event, on a thread of its own).
#include "platform/win32/desktop.h"

#include <atomic>
#include <cstdio>

namespace rediv::platform::win32 {

namespace {

std::atomic<HWND> g_app_window{nullptr};
std::atomic<bool> g_console_closing{false};  // told by the console's thread, not yet by the loop

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) return FALSE;
  HWND app = g_app_window.load();
  if (!app) return FALSE;
  g_console_closing = true;
  PostMessageW(app, Win32Backend::kConsoleClosing, 0, 0);
  // Windows ends the process as soon as this returns (and some seconds
  // after the event whatever it does): the program ends first, from its own
  // thread, its turn stopped and its log written.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void Win32Backend::watch_for_end() {
  g_app_window = app_window_;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void Win32Backend::stop_watching_for_end() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  g_app_window = nullptr;
}

bool Win32Backend::end_asked_pending() { return g_console_closing.load(); }

void Win32Backend::tell_end(bool now) {
  if (!end_asked_) {
    quit();
    return;
  }
  auto asked = end_asked_;  // the answer may let go of it
  asked(now);
}

LRESULT Win32Backend::on_end_message(UINT msg, WPARAM wp) {
  switch (msg) {
    case WM_QUERYENDSESSION:
      // Nothing is pressed from now on, on a desktop that is going away.
      tell_end(false);
      return TRUE;
    case WM_ENDSESSION:
      if (!wp) return 0;  // another program kept the session: this one is ending all the same
      tell_end(true);
      // Windows ends the process once this returns: it ends here, its work
      // done and its log written, with code 0.
      std::fflush(stdout);
      std::fflush(stderr);
      ExitProcess(0);
    case kConsoleClosing:
      if (g_console_closing.exchange(false)) tell_end(false);
      return 0;
    default:
      return 0;
  }
}

}  // namespace rediv::platform::win32
