// Push buttons, the speed button (the same, never focused) and check boxes.
#include "platform/gtk/captions.h"
#include "platform/gtk/control_peers.h"
#include "platform/gtk/css_text.h"
#include "platform/gtk/style.h"
#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

namespace {

class ButtonPeer final : public WidgetPeer<platform::Peer> {
 public:
  ButtonPeer(const ControlSpec& control, AreaPtr area, PeerEvents* events)
      : WidgetPeer(gtk_button_new_with_label(""), std::move(area), control), events_(events) {
    set_caption(GTK_BUTTON(widget()), control.text, -1);
    apply_css(widget(), "button, label { " + css_font(control.font) +
                            " }\nbutton { min-height: 0; min-width: 0; padding: 0 2px; margin: 0; }\n"
                            "label { padding: 0; margin: 0; }\n" +
                            css_background("button", control.color));
    g_signal_connect(widget(), "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       static_cast<ButtonPeer*>(self)->events_->peer_clicked();
                     }),
                     this);
  }
  ~ButtonPeer() override { disconnect_handlers(widget(), this); }

  void set_text(const std::string& text) override { set_caption(GTK_BUTTON(widget()), text, -1); }
  void set_label(const std::string& shown, int underline) override {
    set_caption(GTK_BUTTON(widget()), shown, underline);
  }

 private:
  PeerEvents* events_;
};

class CheckBoxPeer final : public WidgetPeer<platform::Peer> {
 public:
  CheckBoxPeer(const ControlSpec& control, AreaPtr area, PeerEvents* events)
      : WidgetPeer(gtk_check_button_new_with_label(""), std::move(area), control), events_(events) {
    set_caption(GTK_BUTTON(widget()), control.text, -1);
    apply_css(widget(), "checkbutton, label { " + css_font(control.font) +
                            " }\ncheckbutton { min-height: 0; padding: 0; margin: 0; }\n"
                            "check { min-width: 13px; min-height: 13px; margin: 0 4px 0 0; padding: 0; }\n"
                            "label { padding: 0; margin: 0; }\n" +
                            css_background("checkbutton", control.color));
    g_signal_connect(widget(), "toggled", G_CALLBACK(+[](GtkToggleButton* button, gpointer self) {
                       auto* peer = static_cast<CheckBoxPeer*>(self);
                       if (!peer->programmatic_) peer->events_->peer_checked_changed(gtk_toggle_button_get_active(button));
                     }),
                     this);
  }
  ~CheckBoxPeer() override { disconnect_handlers(widget(), this); }

  void set_text(const std::string& text) override { set_caption(GTK_BUTTON(widget()), text, -1); }
  void set_label(const std::string& shown, int underline) override {
    set_caption(GTK_BUTTON(widget()), shown, underline);
  }
  void set_checked(bool checked) override {
    programmatic_ = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget()), checked);
    programmatic_ = false;
  }

 private:
  PeerEvents* events_;
  bool programmatic_ = false;
};

}  // namespace

std::unique_ptr<platform::Peer> make_button(const ControlSpec& control, AreaPtr area, PeerEvents* events) {
  return std::make_unique<ButtonPeer>(control, std::move(area), events);
}

std::unique_ptr<platform::Peer> make_check_box(const ControlSpec& control, AreaPtr area, PeerEvents* events) {
  return std::make_unique<CheckBoxPeer>(control, std::move(area), events);
}

}  // namespace rediv::platform::gtk
