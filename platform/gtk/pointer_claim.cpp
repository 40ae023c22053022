#include "platform/gtk/pointer_claim.h"

#include <X11/Xlib.h>

#include <string>

namespace rediv::platform::gtk {

PointerClaim::~PointerClaim() {
  if (window_) {
    XDestroyWindow(display_, window_);
    XFlush(display_);
  }
}

bool PointerClaim::take() {
  if (!display_) return true;  // a Wayland display: no pointer of ours to share
  if (window_) return true;
  const int screen = DefaultScreen(display_);
  const std::string name = "_REDIV_BOT_POINTER_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display_, name.c_str(), False);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window window = XCreateWindow(display_, RootWindow(display_, screen), -1, -1, 1, 1, 0, 0, InputOnly,
                                      CopyFromParent, CWOverrideRedirect, &attributes);
  // The look and the taking as one step: two programs started together
  // must not both find the selection free.
  XGrabServer(display_);
  const bool free = XGetSelectionOwner(display_, selection) == 0;
  if (free) XSetSelectionOwner(display_, selection, window, CurrentTime);
  XUngrabServer(display_);
  const bool held = free && XGetSelectionOwner(display_, selection) == window;
  if (held) {
    window_ = window;
  } else {
    XDestroyWindow(display_, window);
  }
  XFlush(display_);
  return held;
}

}  // namespace rediv::platform::gtk
