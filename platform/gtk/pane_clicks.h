// Clicks made inside the program for the browser pane: GDK button events for
// the web view's own window, handed to GTK's main event handler as the X
// server's would be. The engine takes them as the user's own input (trusted,
// a double click as two press/release pairs within the double-click time,
// counted by the engine itself). Nothing goes to the X server: the pointer
// stays where the user has it, and no window over the pane takes them.
#pragma once

#include "platform/backend.h"

typedef struct _GtkWidget GtkWidget;

namespace rediv::platform::gtk {

// Whether the view has a window of its own to hand events to (realised)
// and the display a pointer device to make them with.
bool view_takes_clicks(GtkWidget* view);

// Presses and releases button 1 `clicks` times at the view's point under the
// screen point, press/release pairs only (no motion: the engine places each
// press at its own point). false when the view has no window (not realised).
bool click_in_view(GtkWidget* view, platform::Point screen, int clicks);

}  // namespace rediv::platform::gtk
