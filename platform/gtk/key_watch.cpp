#include "platform/gtk/key_watch.h"

namespace rediv::platform::gtk {

void KeyWatch::watch(GtkWidget* toplevel) {
  // GTK hands a key to the toplevel first, whose own handler passes it on
  // to the widget with the keyboard: a handler connected here runs before.
  g_signal_connect(toplevel, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey*, gpointer self) {
                     static_cast<KeyWatch*>(self)->last_ms_ = static_cast<uint64_t>(g_get_monotonic_time() / 1000);
                     return FALSE;
                   }),
                   this);
}

}  // namespace rediv::platform::gtk
