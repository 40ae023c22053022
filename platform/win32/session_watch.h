// Whether the input the program makes goes to the user's own desktop. While
// the session is locked, the secure desktop is in front (Ctrl+Alt+Del, a
// UAC prompt) or a screen saver runs, SendInput's events go elsewhere or
// nowhere; while a remote session is disconnected there is no input at all.
// The session's lock notifications say so as they come, and the input
// desktop is asked before every click besides.
#pragma once

#include "platform/backend.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class SessionWatch {
 public:
  // window gets WM_WTSSESSION_CHANGE; hand it to on_session_change.
  explicit SessionWatch(HWND window);
  ~SessionWatch();
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

  void on_session_change(WPARAM event);
  Session state() const;

 private:
  HWND window_;
  bool registered_ = false;
  bool locked_ = false;
  bool disconnected_ = false;
};

}  // namespace rediv::platform::win32
