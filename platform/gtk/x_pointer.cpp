#include "platform/gtk/x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace rediv::gtk {

platform::Point XPointer::position() const {
  Window root_return = 0, child_return = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child_return, &root_x, &root_y, &win_x,
                &win_y, &mask);
  return {root_x, root_y};
}

void XPointer::move_to(platform::Point screen) const {
  XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
  XFlush(display_);
}

void XPointer::press() const {
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XFlush(display_);
}

void XPointer::release() const {
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

void XPointer::flush() const { XFlush(display_); }

}  // namespace rediv::gtk
