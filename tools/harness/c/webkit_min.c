/* The least a WebKitGTK window loading one page can be: a GtkWindow holding
 * a WebKitWebView of 857x657 with an ephemeral context and the drawing set
 * the same way as the bot's pane (no hardware acceleration).
 * Usage: webkit_min URL
 * Prints "LOADED <CLOCK_MONOTONIC ns>" when the first load has finished.
 * Runs until its window is closed or SIGTERM. */
#include "harness_common.h"

#include <gtk/gtk.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>

static gboolean loaded_once = FALSE;

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED && !loaded_once) {
    loaded_once = TRUE;
    printf("LOADED %lld\n", bench_now_ns());
    fflush(stdout);
  }
}

static gboolean on_term(gpointer data) {
  (void)data;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: webkit_min URL\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "webkit_min");
  gtk_window_set_default_size(GTK_WINDOW(window), 857, 657);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_widget_set_size_request(view, 857, 657);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_unix_signal_add(SIGTERM, on_term, NULL);
  g_unix_signal_add(SIGINT, on_term, NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
