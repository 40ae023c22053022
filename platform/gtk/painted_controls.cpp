#include "platform/gtk/painted_controls.h"

namespace rediv::platform::gtk {

std::unique_ptr<platform::Peer> make_label(const platform::ControlSpec& control, std::shared_ptr<Canvas> canvas) {
  Canvas::Item* item = canvas->add_text(control.name, control.bounds, control.font, control.auto_size);
  canvas->set_text(item, control.text, control.underline);
  return std::make_unique<PaintedPeer>(std::move(canvas), item);
}

std::unique_ptr<platform::Peer> make_picture(const platform::ControlSpec& control, std::shared_ptr<Canvas> canvas) {
  Canvas::Item* item = canvas->add_picture(control.picture, control.bounds, control.stretch);
  return std::make_unique<PaintedPeer>(std::move(canvas), item);
}

}  // namespace rediv::platform::gtk
