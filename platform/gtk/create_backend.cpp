// With the real pointer the program runs only where it can move it: an X11
// display with the XTEST extension. Clicks made inside the program need no
// X request, and run on a Wayland session's own display too (see
// display_choice.h). Anywhere else it says so and does not start, rather
// than run with clicks that do nothing.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend.h"
#include "platform/gtk/desktop.h"
#include "platform/gtk/display_choice.h"

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace rediv::platform {

std::unique_ptr<Backend> create_backend(int argc, char** argv, InputMode mode) {
  gdk_set_allowed_backends(gtk::allowed_gdk_backends(mode, std::getenv("WAYLAND_DISPLAY")));
  const bool opened = gtk_init_check(&argc, &argv);
  if (opened && mode == InputMode::InPane && !GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    return std::make_unique<gtk::GtkDesktop>(nullptr);
  }
  const char* problem = nullptr;
  Display* display = nullptr;
  if (!opened) {
    problem = "no X11 display could be opened (DISPLAY is not set, or names no X server)";
  } else if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    problem = "the display is not an X11 display";
  } else {
    display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
      problem = "the X server has no XTEST extension";
    }
  }
  if (problem && mode == InputMode::InPane && !opened) {
    std::fprintf(stderr,
                 "Rediv Bot: no display could be opened: WAYLAND_DISPLAY names no Wayland compositor, or is not "
                 "set, and DISPLAY names no X server, or is not set.\n");
    return nullptr;
  }
  if (problem) {
    std::fprintf(stderr,
                 "Rediv Bot: cannot move the mouse pointer on this desktop: %s. "
                 "Rediv Bot needs an X11 display with the XTEST extension.\n",
                 problem);
    return nullptr;
  }
  // One window pixel is one screen pixel, as the pointer's positions are.
  gdk_x11_display_set_window_scale(gdk_display_get_default(), 1);
  return std::make_unique<gtk::GtkDesktop>(display);
}

}  // namespace rediv::platform
