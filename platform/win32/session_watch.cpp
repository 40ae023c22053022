#include "platform/win32/session_watch.h"

#include <wtsapi32.h>

#include <string>

namespace rediv::platform::win32 {

namespace {

std::wstring desktop_name(HDESK desktop) {
  wchar_t name[256] = L"";
  DWORD needed = 0;
  // The size leaves out the last character, which stays zero and ends the name.
  if (!GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof(name) - sizeof(wchar_t), &needed)) return L"";
  return name;
}

// The desktop that takes the keyboard and the mouse now is the one this
// thread's windows are on. The secure desktop cannot even be opened.
bool input_desktop_is_ours() {
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (!input) return false;
  const std::wstring name = desktop_name(input);
  CloseDesktop(input);
  const std::wstring ours = desktop_name(GetThreadDesktop(GetCurrentThreadId()));
  // Two unreadable names would compare equal, so an empty one counts as not ours.
  return !name.empty() && CompareStringOrdinal(name.c_str(), -1, ours.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool screen_saver_running() {
  BOOL running = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running;
}

}  // namespace

SessionWatch::SessionWatch(HWND window) : window_(window) {
  registered_ = WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION);
}

SessionWatch::~SessionWatch() {
  if (registered_) WTSUnRegisterSessionNotification(window_);
}

void SessionWatch::on_session_change(WPARAM event) {
  switch (event) {
    case WTS_SESSION_LOCK: locked_ = true; break;
    case WTS_SESSION_UNLOCK: locked_ = false; break;
    case WTS_REMOTE_DISCONNECT:
    case WTS_CONSOLE_DISCONNECT: disconnected_ = true; break;
    case WTS_REMOTE_CONNECT:
    case WTS_CONSOLE_CONNECT: disconnected_ = false; break;
    default: break;
  }
}

Session SessionWatch::state() const {
  if (disconnected_) return Session::Disconnected;
  if (locked_) return Session::Locked;
  // A screen saver that locks the session on resume runs on a desktop of its
  // own; until it ends the session is not locked, so it is named as itself.
  if (screen_saver_running()) return Session::ScreenSaver;
  if (!input_desktop_is_ours()) return Session::Locked;
  return Session::Own;
}

}  // namespace rediv::platform::win32
