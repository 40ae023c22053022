#include "platform/gtk/modal_boxes.h"

#include <gtk/gtk.h>

#include <functional>

#include "platform/gtk/text_utils.h"
#include "platform/gtk/window_list.h"

namespace rediv::platform::gtk {

namespace {

struct BoxState {
  bool closed = false;
  std::string text;
  std::function<void()> on_close;  // the modeless box: called instead of setting closed

  void close() {
    if (on_close) {
      on_close();
    } else {
      closed = true;
    }
  }
};

int half_screen_width() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return 640;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return area.width / 2;
}

gboolean box_key(GtkWidget*, GdkEventKey* key, gpointer data) {
  auto* state = static_cast<BoxState*>(data);
  const bool control = (key->state & GDK_CONTROL_MASK) != 0;
  if (control && (key->keyval == GDK_KEY_c || key->keyval == GDK_KEY_C || key->keyval == GDK_KEY_Insert)) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), state->text.c_str(), -1);
    return TRUE;
  }
  switch (key->keyval) {
    case GDK_KEY_Escape:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      state->close();
      return TRUE;
    default:
      return FALSE;
  }
}

void only_move_and_close(GtkWidget* window, gpointer) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

void prepare(GtkWidget* box, BoxState& state) {
  g_signal_connect(box, "key-press-event", G_CALLBACK(box_key), &state);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
  focus_when_shown(box);
}

void run(EventLoop& loop, GtkWidget* box, BoxState& state, bool alone) {
  prepare(box, state);
  gtk_window_set_modal(GTK_WINDOW(box), TRUE);
  if (alone) gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  present(GTK_WINDOW(box));
  loop.run_until(state.closed);
  gtk_widget_destroy(box);
}

// The notice's window, not yet shown; state outlives it.
GtkWidget* new_notice_box(const std::string& caption, BoxState& state) {
  GtkWidget* box = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_window_set_type_hint(GTK_WINDOW(box), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(box, "realize", G_CALLBACK(only_move_and_close), nullptr);
  g_signal_connect(box, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) {
                     static_cast<BoxState*>(data)->close();
                     return TRUE;
                   }),
                   &state);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_container_set_border_width(GTK_CONTAINER(column), 16);
  gtk_container_add(GTK_CONTAINER(box), column);

  GtkWidget* label = gtk_label_new(state.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  PangoLayout* layout = gtk_widget_create_pango_layout(label, state.text.c_str());
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  if (const int limit = half_screen_width(); width > limit) {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_widget_set_size_request(label, limit, -1);
  }
  gtk_box_pack_start(GTK_BOX(column), label, TRUE, TRUE, 0);

  GtkWidget* ok = gtk_button_new_with_label("OK");
  gtk_widget_set_size_request(ok, 75, -1);
  gtk_widget_set_halign(ok, GTK_ALIGN_CENTER);
  g_signal_connect(ok, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     static_cast<BoxState*>(data)->close();
                   }),
                   &state);
  gtk_box_pack_start(GTK_BOX(column), ok, FALSE, FALSE, 0);
  gtk_widget_set_can_default(ok, TRUE);
  gtk_window_set_default(GTK_WINDOW(box), ok);
  gtk_widget_show_all(column);
  gtk_widget_grab_focus(ok);
  return box;
}

}  // namespace

void run_notice_box(EventLoop& loop, const std::string& caption, const std::string& text, bool alone) {
  BoxState state;
  state.text = unix_line_breaks(text);
  run(loop, new_notice_box(caption, state), state, alone);
}

void ModelessNotice::show(const std::string& caption, const std::string& text) {
  close();
  auto* state = new BoxState;
  state->text = unix_line_breaks(text);
  GtkWidget* box = new_notice_box(caption, *state);
  // The state lives as long as the window: events already queued for a box
  // being closed still find it.
  g_object_set_data_full(G_OBJECT(box), "rediv-notice", state, [](gpointer data) { delete static_cast<BoxState*>(data); });
  state->on_close = [this, box] {
    if (box_ == box) close();
  };
  box_ = box;
  prepare(box, *state);
  if (GtkWindow* main = windows_.main_window()) gtk_window_set_transient_for(GTK_WINDOW(box), main);
  // Above the main window, which is itself always on top; it leaves that
  // band with the program's other windows while a modal box is open.
  windows_.add(GTK_WINDOW(box), true);
  present(GTK_WINDOW(box));
}

void ModelessNotice::close() {
  if (!box_) return;
  GtkWidget* box = box_;
  box_ = nullptr;
  windows_.remove(GTK_WINDOW(box));
  gtk_widget_hide(box);
  // Possibly called from the box's own handlers: the window goes once they
  // have returned.
  g_idle_add(
      [](gpointer widget) {
        gtk_widget_destroy(GTK_WIDGET(widget));
        return G_SOURCE_REMOVE;
      },
      box);
}

ModelessNotice::~ModelessNotice() {
  if (!box_) return;
  windows_.remove(GTK_WINDOW(box_));
  gtk_widget_destroy(box_);
}

void run_error_box(EventLoop& loop, const std::string& caption, const std::string& text, bool alone) {
  BoxState state;
  state.text = unix_line_breaks(text);
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                          state.text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  // GTK 3 message boxes show no icon unless given one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(icon);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer data) {
                     static_cast<BoxState*>(data)->close();
                   }),
                   &state);
  run(loop, box, state, alone);
}

}  // namespace rediv::platform::gtk
