// Keeps the screen saver off for the program: the desktop session's own
// inhibit (org.freedesktop.ScreenSaver on the session bus) where the session
// offers one, else the X server's (MIT-SCREEN-SAVER's suspend, which holds
// off DPMS too).
#pragma once

#include <cstdint>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace rediv::platform::gtk {

class KeepAwake {
 public:
  KeepAwake() = default;
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  void set(bool on);

 private:
  bool inhibit_session();
  bool suspend_x(bool suspend);

  enum class Hold { Nothing, Session, XServer };
  bool on_ = false;
  Hold hold_ = Hold::Nothing;
  GDBusConnection* bus_ = nullptr;
  std::string object_path_;  // where the session's inhibit answered
  uint32_t cookie_ = 0;
  bool told_ = false;  // the user knows it cannot be done here
};

}  // namespace rediv::platform::gtk
