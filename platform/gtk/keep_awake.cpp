#include "platform/gtk/keep_awake.h"

#include <gio/gio.h>

#include <cstdio>

// Last: Xlib's macros would clash with names above.
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace rediv::platform::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
// The path of the freedesktop interface, and the older one some sessions
// still serve it at.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr int kCallTimeoutMs = 2000;

Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

}  // namespace

KeepAwake::~KeepAwake() {
  set(false);
  if (bus_) g_object_unref(bus_);
}

void KeepAwake::set(bool on) {
  if (on == on_) return;
  on_ = on;
  if (on) {
    if (inhibit_session()) {
      hold_ = Hold::Session;
    } else if (suspend_x(true)) {
      hold_ = Hold::XServer;
    } else if (!told_) {
      told_ = true;
      std::fprintf(stderr,
                   "Rediv Bot: this desktop offers no way to keep the screen saver off (no %s on the session bus, "
                   "no MIT-SCREEN-SAVER extension): turn it off yourself while the program works.\n",
                   kService);
    }
    return;
  }
  if (hold_ == Hold::Session) {
    GVariant* reply = g_dbus_connection_call_sync(bus_, kService, object_path_.c_str(), kService, "UnInhibit",
                                                  g_variant_new("(u)", cookie_), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  } else if (hold_ == Hold::XServer) {
    suspend_x(false);
  }
  hold_ = Hold::Nothing;
}

bool KeepAwake::inhibit_session() {
  if (!bus_) bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus_) return false;
  for (const char* path : kPaths) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, path, kService, "Inhibit",
        g_variant_new("(ss)", "Rediv Bot", "Rediv Bot klika w swoim oknie, gdy ciebie nie ma"), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (!reply) continue;
    g_variant_get(reply, "(u)", &cookie_);
    g_variant_unref(reply);
    object_path_ = path;
    return true;
  }
  return false;
}

bool KeepAwake::suspend_x(bool suspend) {
  Display* display = x_display();
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!display || !XScreenSaverQueryExtension(display, &event_base, &error_base) ||
      !XScreenSaverQueryVersion(display, &major, &minor) || (major == 1 && minor < 1) || major < 1) {
    return false;
  }
  XScreenSaverSuspend(display, suspend ? True : False);
  XFlush(display);
  return true;
}

}  // namespace rediv::platform::gtk
