// The pointer's moves as the desktop tells them (Backend::when_pointer_moves).
// On X11 every move anywhere on the screen, whoever makes it (the user, the
// program's own XTest moves, any other client's), as XInput 2 raw motion
// events selected on the root window of GDK's own connection. A native
// Wayland client hears only of moves over its own windows: there, the
// motion events GDK hands the program's windows.
#pragma once

#include <functional>

struct _XDisplay;

namespace rediv::platform::gtk {

class PointerMotion {
 public:
  explicit PointerMotion(_XDisplay* display) : display_(display) {}
  ~PointerMotion();
  PointerMotion(const PointerMotion&) = delete;
  PointerMotion& operator=(const PointerMotion&) = delete;

  // As Backend::when_pointer_moves: false (said once on standard error)
  // where the X server has no XInput 2.
  bool watch(std::function<void()> moved);

  // From the event filters.
  int xi_opcode() const { return opcode_; }
  void moved() const {
    if (moved_) moved_();
  }
  // A window of the program's was placed or moved: told as a move a little
  // later, once the window's configure event has given it its new origin.
  void window_moved();

 private:
  bool start_watching();
  void stop_watching();
  bool select_raw_motion(bool on);

  _XDisplay* display_;
  std::function<void()> moved_;
  int opcode_ = 0;  // XInputExtension's major opcode, once known
  bool watching_ = false;
  bool said_none_ = false;
  unsigned window_moved_tell_ = 0;  // the GLib source that will tell it
  static constexpr unsigned kWindowSettleMs = 20;
};

}  // namespace rediv::platform::gtk
