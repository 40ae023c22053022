// Edit boxes (GtkEntry); a labelled edit also paints its caption in the
// parent's painted layer.
#include "platform/gtk/control_peers.h"
#include "platform/gtk/css_text.h"
#include "platform/gtk/style.h"
#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

namespace {

// Joins a GtkEntry with an optional caption that is painted separately. Edits by the user are
// reported to the program; text set by the program is not.
class EditPeer final : public WidgetPeer<platform::Peer> {
 public:
  EditPeer(const ControlSpec& control, AreaPtr area, PeerEvents* events)
      : WidgetPeer(gtk_entry_new(), area, control), events_(events) {
    GtkEntry* entry = GTK_ENTRY(widget());
    // Zero keeps the entry from asking for its default text width, which could be wider than the
    // control's bounds.
    gtk_entry_set_width_chars(entry, 0);
    // GTK takes 0 as no limit, so a zero or negative max_length leaves the text unlimited.
    gtk_entry_set_max_length(entry, control.max_length > 0 ? control.max_length : 0);
    apply_css(widget(), "entry { " + css_font(control.font) +
                            " min-height: 0; min-width: 0; padding: 0 3px; margin: 0; border-radius: 0; }\n" +
                            css_background("entry", control.color));
    // Comes after the length limit, which therefore also cuts the initial text, and before the
    // handler is connected.
    set_text(control.text);
    g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable*, gpointer self) {
                       static_cast<EditPeer*>(self)->changed();
                     }),
                     this);
    if (!control.label_text.empty()) {
      // The base class received a copy of area, so it is still usable here. Sharing the canvas
      // keeps it alive for removing the caption in the destructor.
      canvas_ = area->canvas();
      caption_ = canvas_->add_text(control.name + "Label", control.label_bounds, control.font, false);
      canvas_->set_text(caption_, control.label_text, -1);
    }
  }

  ~EditPeer() override {
    disconnect_handlers(widget(), this);
    if (caption_) canvas_->remove(caption_);
  }

  void set_text(const std::string& text) override {
    GtkEntry* entry = GTK_ENTRY(widget());
    if (text == gtk_entry_get_text(entry)) return;
    // GTK emits "changed" before gtk_entry_set_text returns, so a flag held around the call is
    // enough to tell this change from typing.
    programmatic_ = true;
    gtk_entry_set_text(entry, text.c_str());
    programmatic_ = false;
  }

  // Does nothing for an edit created without label text: the caption item is made only in the
  // constructor.
  void set_label(const std::string& shown, int underline) override {
    if (caption_) canvas_->set_text(caption_, shown, underline);
  }

  void set_visible(bool visible) override {
    WidgetPeer::set_visible(visible);
    // The caption is not part of the entry widget, so hiding the entry alone would leave it on
    // screen.
    if (caption_) canvas_->set_visible(caption_, visible);
  }

 private:
  void changed() {
    if (!programmatic_) events_->peer_text_edited(gtk_entry_get_text(GTK_ENTRY(widget())));
  }

  PeerEvents* events_;
  bool programmatic_ = false;
  std::shared_ptr<Canvas> canvas_;
  Canvas::Item* caption_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::Peer> make_edit(const ControlSpec& control, AreaPtr area, PeerEvents* events) {
  return std::make_unique<EditPeer>(control, std::move(area), events);
}

}  // namespace rediv::platform::gtk
