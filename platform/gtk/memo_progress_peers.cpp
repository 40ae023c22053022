// The read-only memo (a text view) and the progress bar.
#include <algorithm>

#include "platform/gtk/control_peers.h"
#include "platform/gtk/css_text.h"
#include "platform/gtk/style.h"
#include "platform/gtk/text_utils.h"
#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

namespace {

GtkWidget* new_memo_frame() {
  GtkWidget* frame = gtk_scrolled_window_new(nullptr, nullptr);
  // No scroll bars, and the frame does not ask for the size of its text.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame), GTK_SHADOW_IN);
  return frame;
}

class MemoPeer final : public WidgetPeer<platform::Peer> {
 public:
  MemoPeer(const ControlSpec& control, AreaPtr area) : WidgetPeer(new_memo_frame(), std::move(area), control) {
    view_ = gtk_text_view_new();
    GtkTextView* view = GTK_TEXT_VIEW(view_);
    gtk_text_view_set_editable(view, !control.read_only);
    gtk_text_view_set_cursor_visible(view, !control.read_only);
    gtk_text_view_set_accepts_tab(view, FALSE);
    gtk_text_view_set_wrap_mode(view, GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(view, 2);
    gtk_text_view_set_top_margin(view, 1);
    gtk_container_add(GTK_CONTAINER(widget()), view_);
    gtk_widget_show(view_);
    const std::string base = css_background("textview text", control.color).empty()
                                 ? "textview text { background-color: #ffffff; }\n"
                                 : css_background("textview text", control.color);
    apply_css(widget(), "textview, textview text { " + css_font(control.font) +
                            " }\nscrolledwindow { border: none; }\n"
                            "scrolledwindow.frame, scrolledwindow > frame { border-radius: 0; }\n" +
                            base);
    set_text(control.text);
  }

  void set_text(const std::string& text) override {
    const std::string lines = unix_line_breaks(text);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)), lines.c_str(),
                             static_cast<int>(lines.size()));
  }

 private:
  GtkWidget* view_;
};

class ProgressBarPeer final : public WidgetPeer<platform::Peer> {
 public:
  ProgressBarPeer(const ControlSpec& control, AreaPtr area)
      : WidgetPeer(gtk_progress_bar_new(), std::move(area), control) {
    const int bar = std::max(control.bounds.height - 2, 1);
    apply_css(widget(),
              "progressbar { min-height: 0; min-width: 0; padding: 0; margin: 0; }\n"
              "progressbar trough { min-height: " + std::to_string(bar) +
                  "px; min-width: 0; border-radius: 0; padding: 0; }\n"
                  "progressbar progress { min-height: " + std::to_string(bar) +
                  "px; min-width: 0; border-radius: 0; margin: 0; }\n");
  }

  void set_progress(int min, int max, int position) override {
    const double span = static_cast<double>(max) - min;
    const double fraction = span > 0 ? (static_cast<double>(position) - min) / span : 0.0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget()), std::clamp(fraction, 0.0, 1.0));
  }
};

}  // namespace

std::unique_ptr<platform::Peer> make_memo(const ControlSpec& control, AreaPtr area) {
  return std::make_unique<MemoPeer>(control, std::move(area));
}

std::unique_ptr<platform::Peer> make_progress_bar(const ControlSpec& control, AreaPtr area) {
  return std::make_unique<ProgressBarPeer>(control, std::move(area));
}

}  // namespace rediv::platform::gtk
