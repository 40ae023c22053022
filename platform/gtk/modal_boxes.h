// The program's modal boxes. Each runs the event loop until the user closes
// it (timers keep ticking, the pane keeps loading); GTK's modal grab keeps
// every other window of the program from taking input meanwhile.
#pragma once

#include <string>

#include "platform/gtk/event_loop.h"

namespace rediv::gtk {

// A plain box: the text (wrapped at half the screen's width, its own line
// breaks kept) over one OK button, which Enter and Esc also press; Ctrl+C
// copies the text.
void run_notice_box(EventLoop& loop, const std::string& caption, const std::string& text);

// The same with the error icon.
void run_error_box(EventLoop& loop, const std::string& caption, const std::string& text);

}  // namespace rediv::gtk
