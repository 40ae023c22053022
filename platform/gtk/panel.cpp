// The panel: its own child area inside the parent's, painting its face,
// bevel and labels beneath its windowed children.
#include "platform/gtk/control_peers.h"
#include "platform/gtk/style.h"
#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

namespace {

class PanelPeer final : public WidgetPeer<platform::Peer>, public Container {
 public:
  PanelPeer(const ControlSpec& control, AreaPtr parent, std::shared_ptr<ChildArea> own)
      : WidgetPeer(own->widget(), std::move(parent), control), own_(std::move(own)) {
    const auto face = resolve_color(control.color);
    own_->canvas()->set_face(face ? *face : system_color(platform::SysColor::ButtonFace), control.raised);
  }

  void set_bounds(const platform::Rect& bounds) override {
    WidgetPeer::set_bounds(bounds);
    own_->set_size(bounds.width, bounds.height);
  }

  std::shared_ptr<ChildArea> child_area() override { return own_; }

 private:
  std::shared_ptr<ChildArea> own_;
};

}  // namespace

std::unique_ptr<platform::Peer> make_panel(const ControlSpec& control, AreaPtr area) {
  auto own = std::make_shared<ChildArea>(control.bounds.width, control.bounds.height);
  return std::make_unique<PanelPeer>(control, std::move(area), std::move(own));
}

}  // namespace rediv::platform::gtk
