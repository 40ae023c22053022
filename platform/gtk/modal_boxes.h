// The program's boxes. A modal box runs the event loop until the user closes
// it (timers keep ticking, the pane keeps loading); GTK's modal grab keeps
// every other window of the program from taking input meanwhile. The
// modeless notice is the same box without the grab and without the wait.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/event_loop.h"
#include "platform/gtk/window_list.h"

namespace rediv::platform::gtk {

// A plain box: the text (wrapped at half the screen's width, its own line
// breaks kept) over one OK button, which Enter and Esc also press; Ctrl+C
// copies the text. alone: no window of the program is shown, so the box is
// kept above other programs' windows, as the Windows desktop's boxes are:
// another program's window kept on top (another Rediv Bot's) would hide it.
void run_notice_box(EventLoop& loop, const std::string& caption, const std::string& text, bool alone);

// The same with the error icon.
void run_error_box(EventLoop& loop, const std::string& caption, const std::string& text, bool alone);

// The notice box, shown without holding anything up: it disables nothing,
// stays above the window it is given until the user closes it, and at most
// one is open (showing it again closes the one still open first).
class ModelessNotice {
 public:
  explicit ModelessNotice(WindowList& windows) : windows_(windows) {}
  ~ModelessNotice();
  ModelessNotice(const ModelessNotice&) = delete;
  ModelessNotice& operator=(const ModelessNotice&) = delete;

  void show(const std::string& caption, const std::string& text);
  void close();

 private:
  WindowList& windows_;
  GtkWidget* box_ = nullptr;
};

}  // namespace rediv::platform::gtk
