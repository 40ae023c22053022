#include "platform/gtk/pane_clicks.h"

#include <gtk/gtk.h>

namespace rediv::platform::gtk {

namespace {

// The event's clock: the X server's, as the last event it sent had it, so
// that the engine's double-click count compares like with like; where none
// has come yet, the monotonic clock.
guint32 event_time() {
  const guint32 now = gtk_get_current_event_time();
  if (now != GDK_CURRENT_TIME) return now;
  return static_cast<guint32>(g_get_monotonic_time() / 1000);
}

void hand(GdkWindow* window, GdkDevice* pointer, GdkEventType type, double x, double y, double x_root, double y_root,
          guint32 time, guint state) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = FALSE;
  event->button.time = time;
  event->button.x = x;
  event->button.y = y;
  event->button.x_root = x_root;
  event->button.y_root = y_root;
  event->button.state = state;
  event->button.button = 1;
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

GdkDevice* pointer_of(GdkWindow* window) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

bool view_takes_clicks(GtkWidget* view) {
  GdkWindow* window = view && gtk_widget_get_realized(view) ? gtk_widget_get_window(view) : nullptr;
  return window && pointer_of(window);
}

bool click_in_view(GtkWidget* view, platform::Point screen, int clicks) {
  if (!view_takes_clicks(view)) return false;
  GdkWindow* window = gtk_widget_get_window(view);
  GdkDevice* pointer = pointer_of(window);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  const double x = screen.x - origin_x, y = screen.y - origin_y;
  // The view may go while its own events are handled: it stays for the click.
  g_object_ref(view);
  g_object_ref(window);
  guint32 time = event_time();
  for (int i = 0; i < clicks; ++i) {
    hand(window, pointer, GDK_BUTTON_PRESS, x, y, screen.x, screen.y, time, 0);
    hand(window, pointer, GDK_BUTTON_RELEASE, x, y, screen.x, screen.y, time + 1, GDK_BUTTON1_MASK);
    time += 2;
  }
  g_object_unref(window);
  g_object_unref(view);
  return true;
}

}  // namespace rediv::platform::gtk
