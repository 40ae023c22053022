// Whether the session takes the program's input, as SessionWatch tells it
// on Wine: the lock's notifications, a screen saver running (its own state,
// not a lock) and a disconnected remote session. A Windows program of its
// own, run under Wine; prints each failed check and exits non-zero on any.
#include "platform/win32/session_watch.h"

#include <wtsapi32.h>

#include "native_check.h"

using rediv::platform::Session;
using rediv::platform::win32::SessionWatch;

namespace {

void screen_saver(bool running) {
  BOOL before = FALSE;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running, &before, 0);
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SessionWatchTest";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"SessionWatchTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  CHECK(window != nullptr);
  SessionWatch watch(window);
  CHECK(watch.state() == Session::Own);

  // Wine lets a program say for itself that a screen saver runs.
  screen_saver(true);
  CHECK(watch.state() == Session::ScreenSaver);
  watch.on_session_change(WTS_SESSION_LOCK);  // a saver that locks on resume: now it is a lock
  CHECK(watch.state() == Session::Locked);
  watch.on_session_change(WTS_SESSION_UNLOCK);
  CHECK(watch.state() == Session::ScreenSaver);
  screen_saver(false);
  CHECK(watch.state() == Session::Own);

  watch.on_session_change(WTS_SESSION_LOCK);
  CHECK(watch.state() == Session::Locked);
  watch.on_session_change(WTS_SESSION_UNLOCK);
  CHECK(watch.state() == Session::Own);
  watch.on_session_change(WTS_REMOTE_DISCONNECT);
  CHECK(watch.state() == Session::Disconnected);
  watch.on_session_change(WTS_REMOTE_CONNECT);
  CHECK(watch.state() == Session::Own);

  DestroyWindow(window);
  return native_check::report();
}
