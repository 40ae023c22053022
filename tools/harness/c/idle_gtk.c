/* The same readout in the least GTK program: a window of the program's size
 * with two labels, a 10 ms GLib timeout that calls XQueryPointer on GDK's X
 * connection and sets a label only when the number changed.  Not the goal's
 * baseline (that is idle_query.c): it shows how much of the program's idle
 * cost any GTK main loop has.  Runs until SIGTERM. */
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>

static GtkWidget *label_x, *label_y;
static int last_x = -1, last_y = -1;

static gboolean tick(gpointer data) {
  Display* d = (Display*)data;
  Window root, child;
  int x, y, wx, wy;
  unsigned mask;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
  char text[32];
  if (x != last_x) {
    last_x = x;
    snprintf(text, sizeof text, "%d", x - 31);
    gtk_label_set_text(GTK_LABEL(label_x), text);
  }
  if (y != last_y) {
    last_y = y;
    snprintf(text, sizeof text, "%d", y - 177);
    gtk_label_set_text(GTK_LABEL(label_y), text);
  }
  return G_SOURCE_CONTINUE;
}

static gboolean on_term(gpointer data) {
  (void)data;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "idle_gtk");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 60);
  gtk_window_move(GTK_WINDOW(window), 1000, 900);   /* clear of the bot's window */
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  label_x = gtk_label_new("0");
  label_y = gtk_label_new("0");
  gtk_box_pack_start(GTK_BOX(box), label_x, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label_y, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show_all(window);
  Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  g_timeout_add(10, tick, d);
  g_unix_signal_add(SIGTERM, on_term, NULL);
  gtk_main();
  return 0;
}
