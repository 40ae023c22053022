// The program's windows, so that while a modal box is open they can leave
// the always-on-top band (and come back to it when the last box closes).
#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace rediv::platform::gtk {

class WindowList {
 public:
  void add(GtkWindow* window, bool keep_above);
  void remove(GtkWindow* window);

  void box_opened();
  void box_closed();

  // The first of the program's windows that is shown: the main window.
  GtkWindow* main_window() const;

  // The program window that has the keyboard now, and giving it back.
  GtkWindow* active() const;
  void focus(GtkWindow* window) const;

 private:
  struct Entry {
    GtkWindow* window;
    bool keep_above;
  };
  std::vector<Entry> windows_;
  int boxes_ = 0;
};

// Keeps a box's effect on the windows for the scope's life; at its end the
// window that had the keyboard before the box gets it back.
class BoxScope {
 public:
  explicit BoxScope(WindowList& windows) : windows_(windows), had_keyboard_(windows.active()) {
    windows_.box_opened();
  }
  ~BoxScope() {
    windows_.box_closed();
    windows_.focus(had_keyboard_);
  }
  BoxScope(const BoxScope&) = delete;
  BoxScope& operator=(const BoxScope&) = delete;

 private:
  WindowList& windows_;
  GtkWindow* had_keyboard_;
};

// Gives a window the keyboard each time it appears. Window managers do that
// themselves; without one, GTK would leave the keyboard where it was.
void focus_when_shown(GtkWidget* window);
// Shows the window, in front with the keyboard where the program may take it
// (gtk_window_present on X11; on Wayland the compositor decides).
void present(GtkWindow* window);

}  // namespace rediv::platform::gtk
