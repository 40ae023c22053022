#include "platform/gtk/pointer_motion.h"

#include <gtk/gtk.h>

#include <cstdio>

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

namespace rediv::platform::gtk {

namespace {

// The raw motion events of GDK's connection, taken before GDK, which has no
// use for them, would drop them. Only the cookie's header is looked at: its
// data is never fetched.
GdkFilterReturn raw_motion(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* self = static_cast<PointerMotion*>(data);
  const auto* event = static_cast<const XEvent*>(native);
  if (event->type == ConfigureNotify) {
    // A window of the program's placed or moved (by a window manager, at
    // the start too) moves a still pointer within it: told once GTK has
    // taken the window's new place.
    self->window_moved();
    return GDK_FILTER_CONTINUE;
  }
  if (event->type != GenericEvent || event->xcookie.extension != self->xi_opcode() ||
      event->xcookie.evtype != XI_RawMotion) {
    return GDK_FILTER_CONTINUE;
  }
  self->moved();
  return GDK_FILTER_REMOVE;
}

// A Wayland client's windows are told of the pointer over them; GTK goes on
// to handle each event as ever.
void wayland_motion(GdkEvent* event, gpointer data) {
  if (event->type == GDK_MOTION_NOTIFY || event->type == GDK_ENTER_NOTIFY) {
    static_cast<const PointerMotion*>(data)->moved();
  } else if (event->type == GDK_CONFIGURE) {
    static_cast<PointerMotion*>(data)->window_moved();
  }
  gtk_main_do_event(event);
}

}  // namespace

PointerMotion::~PointerMotion() {
  if (watching_) stop_watching();
  if (window_moved_tell_) g_source_remove(window_moved_tell_);
}

void PointerMotion::window_moved() {
  if (window_moved_tell_ || !moved_) return;
  window_moved_tell_ = g_timeout_add(kWindowSettleMs, +[](gpointer data) -> gboolean {
    auto* self = static_cast<PointerMotion*>(data);
    self->window_moved_tell_ = 0;
    self->moved();
    return G_SOURCE_REMOVE;
  }, this);
}

bool PointerMotion::watch(std::function<void()> moved) {
  moved_ = std::move(moved);
  if (!moved_) {
    if (watching_) stop_watching();
    return true;
  }
  if (watching_ || start_watching()) return true;
  moved_ = nullptr;
  if (!said_none_) {
    said_none_ = true;
    std::fprintf(stderr,
                 "Rediv Bot: the X server tells no program of the pointer's moves (it has no XInput 2): "
                 "the X/Y readout reads the pointer every 10 ms.\n");
  }
  return false;
}

bool PointerMotion::start_watching() {
  if (!display_) {
    gdk_event_handler_set(wayland_motion, this, nullptr);
    watching_ = true;
    return true;
  }
  int event_base = 0, error_base = 0;
  if (!opcode_ && !XQueryExtension(display_, "XInputExtension", &opcode_, &event_base, &error_base)) return false;
  if (!select_raw_motion(true)) return false;
  gdk_window_add_filter(nullptr, raw_motion, this);
  watching_ = true;
  return true;
}

void PointerMotion::stop_watching() {
  watching_ = false;
  if (!display_) {
    gdk_event_handler_set(+[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
    return;
  }
  select_raw_motion(false);
  gdk_window_remove_filter(nullptr, raw_motion, this);
}

// On the root window for the master pointers, the one selection of this
// connection for them there (GDK's own on the root window are for every
// device, a selection of its own that this leaves alone). An X server with
// XInput 1 only refuses the request.
bool PointerMotion::select_raw_motion(bool on) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on) XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, on ? static_cast<int>(sizeof bits) : 0, bits};
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display_);
  gdk_x11_display_error_trap_push(gdk);
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  return gdk_x11_display_error_trap_pop(gdk) == 0;
}

}  // namespace rediv::platform::gtk
