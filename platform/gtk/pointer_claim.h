// One program at a time clicks with the real pointer of an X screen: the
// one that owns the selection _REDIV_BOT_POINTER_S<screen>, as a manager
// of the screen owns its selection. The owner is a window of the
// program's own that is never shown; the X server gives the selection up
// when that window goes or the program's connection closes, so a program
// that crashed or was killed leaves nothing behind.
#pragma once

typedef struct _XDisplay Display;

namespace rediv::platform::gtk {

class PointerClaim {
 public:
  explicit PointerClaim(Display* display) : display_(display) {}
  ~PointerClaim();
  PointerClaim(const PointerClaim&) = delete;
  PointerClaim& operator=(const PointerClaim&) = delete;

  // Takes the selection unless another client owns it; true once held.
  bool take();

 private:
  Display* display_;
  unsigned long window_ = 0;
};

}  // namespace rediv::platform::gtk
