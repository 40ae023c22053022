#include "platform/sim/desktop.h"

#include "platform/sim/recorded_peer.h"

namespace rediv::platform::sim {
namespace {

using platform::ControlSpec;
using platform::PeerEvents;

class SimFormPeer : public SimPeer<platform::FormPeer> {
 public:
  using SimPeer::SimPeer;
  void show() override {
    c_.visible = true;
    c_.shown_on_screen = true;
    ++c_.show_count;
    c_.topmost_now = c_.desc.topmost && c_.desktop->ModalDepth() == 0;
  }
  void hide() override {
    c_.visible = false;
    c_.shown_on_screen = false;
  }
  Point client_origin() override {
    ++c_.desktop->client_origin_queries;
    return c_.desktop->ClientOrigin();
  }
};

}  // namespace

std::unique_ptr<platform::FormPeer> SimDesktop::create_form(const ControlSpec& desc, PeerEvents* ev) {
  SimControl& c = NewControl(desc, nullptr, ev);
  auto peer = std::make_unique<SimFormPeer>(c);
  by_peer_[peer.get()] = &c;
  return peer;
}

}  // namespace rediv::platform::sim
