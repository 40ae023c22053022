#include "platform/gtk/window_list.h"

#include <algorithm>

// Last: Xlib's macros would clash with names above.
#include <gdk/gdkx.h>

namespace rediv::platform::gtk {

namespace {

// A Wayland client cannot give itself the keyboard: GDK asks the compositor
// for an activation token and waits for it, and mutter never sent one for a
// box that no input of its seat led to (the program hung there, in a
// timer's notice). There the compositor alone decides where the keyboard
// goes; mutter and weston give it to a new window of the program's anyway.
bool may_take_keyboard(GdkWindow* window) { return window && GDK_IS_X11_WINDOW(window); }

}  // namespace

void present(GtkWindow* window) {
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
    gtk_window_present(window);
  } else {
    gtk_widget_show(GTK_WIDGET(window));
  }
}

void WindowList::add(GtkWindow* window, bool keep_above) {
  windows_.push_back({window, keep_above});
  // A window added while a box is open starts lowered; its stored wish lets box_closed() raise it
  // later.
  gtk_window_set_keep_above(window, keep_above && boxes_ == 0);
}

void WindowList::remove(GtkWindow* window) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [window](const Entry& e) { return e.window == window; }),
                 windows_.end());
}

void WindowList::box_opened() {
  // Only the step from 0 to 1 lowers the windows; a nested box just raises the count.
  if (boxes_++ > 0) return;
  for (const auto& entry : windows_) {
    if (entry.keep_above) gtk_window_set_keep_above(entry.window, FALSE);
  }
}

void WindowList::box_closed() {
  // Going from 2 to 1 restores nothing, so each opening needs exactly one matching close.
  if (--boxes_ > 0) return;
  for (const auto& entry : windows_) {
    if (entry.keep_above) gtk_window_set_keep_above(entry.window, TRUE);
  }
}

GtkWindow* WindowList::main_window() const {
  for (const auto& entry : windows_) {
    if (gtk_widget_get_visible(GTK_WIDGET(entry.window))) return entry.window;
  }
  return nullptr;
}

GtkWindow* WindowList::active() const {
  for (const auto& entry : windows_) {
    if (gtk_window_is_active(entry.window)) return entry.window;
  }
  return nullptr;
}

void WindowList::focus(GtkWindow* window) const {
  for (const auto& entry : windows_) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(entry.window));
    if (entry.window == window && may_take_keyboard(gdk) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
      gdk_window_focus(gdk, GDK_CURRENT_TIME);
    }
  }
}

void focus_when_shown(GtkWidget* window) {
  // "Now" rather than the time of the user's last input: a box a timer opens
  // long after that input must still get the keyboard.
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer) {
                     if (may_take_keyboard(gtk_widget_get_window(shown))) {
                       gdk_window_focus(gtk_widget_get_window(shown), GDK_CURRENT_TIME);
                     }
                     return FALSE;
                   }),
                   nullptr);
}

}  // namespace rediv::platform::gtk
