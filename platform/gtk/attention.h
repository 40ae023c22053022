// Asks for the user as a desktop program does when it needs them: the
// window's urgency hint (the taskbar marks or flashes its entry, where the
// window manager shows one) and a notification through the desktop's
// notification server (org.freedesktop.Notifications on the session bus),
// where one answers. Nothing waits for either.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

namespace rediv::platform::gtk {

class Attention {
 public:
  Attention() = default;
  ~Attention();
  Attention(const Attention&) = delete;
  Attention& operator=(const Attention&) = delete;

  // window: the main window (null: none shown yet, only the notification).
  void request(GtkWindow* window, const std::string& title, const std::string& text);
  void end();

 private:
  static void notified(GObject* bus, GAsyncResult* result, void* self);
  static void activated(GtkWindow* window, GParamSpec* pspec, void* self);
  void forget_window();

  GtkWindow* window_ = nullptr;  // the one whose hint is set; null once it is destroyed
  unsigned long watch_ = 0;      // its is-active handler
  GDBusConnection* bus_ = nullptr;
  bool no_bus_ = false;
  GCancellable* calls_ = nullptr;  // cancelled with the desktop
  uint32_t shown_ = 0;             // the notification on the screen now (0: none)
};

}  // namespace rediv::platform::gtk
