// Which of GDK's backends the program lets GTK open, decided before
// gtk_init from the way of clicking and the environment alone (no GDK
// needed, so that the choice can be tried on any machine).
//
// The real pointer is moved and pressed through XTest: X11 only, under
// Wayland through Xwayland. Clicks made inside the program need no X
// request at all, so in that mode a Wayland session (WAYLAND_DISPLAY set)
// is taken as the program's own, as GTK takes it for every other program
// of the session, with or without DISPLAY; X11 stays the fallback, and
// without WAYLAND_DISPLAY it is X11 alone (GDK would otherwise try the
// default socket "wayland-0" of a session that did not say it has one).
// An explicit GDK_BACKEND is GDK's own to honour within this list.
#pragma once

#include "platform/backend.h"

namespace rediv::platform::gtk {

inline const char* allowed_gdk_backends(InputMode mode, const char* wayland_display) {
  const bool wayland = wayland_display && *wayland_display;
  return mode == InputMode::InPane && wayland ? "wayland,x11" : "x11";
}

}  // namespace rediv::platform::gtk
