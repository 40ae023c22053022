/*
 * Builds the state behind simulated controls and finds it again by name or by peer. create_control
 * turns unrealised controls away, has NewControl fill in and file the state, then maps the new
 * peer to it so that children created later can find their parent. controls_ owns the state, and
 * the name and peer maps only point into it.
 */
#include "platform/sim/desktop.h"

#include "platform/sim/recorded_peer.h"

namespace rediv::platform::sim {
namespace {

using platform::ControlSpec;
using platform::PeerEvents;

}  // namespace

SimDesktop::SimDesktop() = default;
SimDesktop::~SimDesktop() {
  // Another desktop sharing the display may hold the claim, and that one must stay.
  if (HoldsPointerClaim()) display->pointer_claimed_by = nullptr;
}

SimControl& SimDesktop::Control(const std::string& name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) throw SimStall{"no control named " + name};
  return *it->second;
}

bool SimDesktop::HasControl(const std::string& name) const { return by_name_.count(name) != 0; }

SimControl* SimDesktop::ParentOf(const std::string& name) { return Control(name).parent; }

SimControl* SimDesktop::FormOf(SimControl& c) {
  SimControl* p = &c;
  while (p->parent) p = p->parent;
  return p;
}

SimControl& SimDesktop::NewControl(const ControlSpec& desc, platform::Peer* parent, PeerEvents* ev) {
  auto c = std::make_unique<SimControl>();
  c->desc = desc;
  c->events = ev;
  c->desktop = this;
  c->text = desc.text;
  c->shown = desc.text;
  c->underline = desc.underline;
  c->item_index = desc.item_index;
  c->bounds = desc.bounds;
  c->visible = desc.kind != platform::Kind::Form;
  if (parent) {
    auto it = by_peer_.find(parent);
    if (it != by_peer_.end()) c->parent = it->second;
  }
  SimControl& ref = *c;
  controls_.push_back(std::move(c));
  const SimControl* form = FormOf(ref);
  // Relies on the parent set above: Ok on form Main becomes Main.Ok, while a control without a
  // parent counts as its own form.
  const std::string qualified = form == &ref ? desc.name : form->desc.name + "." + desc.name;
  creation_order_.push_back(qualified);
  // A repeated qualified name now finds the newest control, whereas emplace below leaves an
  // existing entry alone.
  by_name_[qualified] = &ref;
  by_name_.emplace(desc.name, &ref);  // the first of a name also answers to it alone
  return ref;
}

// Neither a control named so nor the children of a parent this desktop did
// not realise (a stub).
bool SimDesktop::Unrealised(const ControlSpec& desc, platform::Peer* parent) const {
  return unrealised.count(desc.name) > 0 || (parent && !by_peer_.count(parent));
}

std::unique_ptr<platform::Peer> SimDesktop::create_control(const ControlSpec& desc, platform::Peer* parent,
                                                           PeerEvents* ev) {
  if (Unrealised(desc, parent)) return unrealised_as_stubs ? std::make_unique<platform::Peer>() : nullptr;
  SimControl& c = NewControl(desc, parent, ev);
  auto peer = std::make_unique<SimPeer<platform::Peer>>(c);
  // Without this entry, Unrealised would turn away every child of this peer.
  by_peer_[peer.get()] = &c;
  return peer;
}

bool SimDesktop::open_in_desktop_browser(const std::string& address) {
  // Recorded even when the opening is set to fail.
  desktop_browser_opens.push_back(address);
  return !desktop_browser_fails;
}

}  // namespace rediv::platform::sim
