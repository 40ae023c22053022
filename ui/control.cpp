#include "ui/control.h"

#include <algorithm>

#include "ui/form.h"

namespace rediv::ui {

TControl::TControl(TControl* parent, std::string name, platform::Kind kind)
    : name_(std::move(name)), kind_(kind), parent_(parent) {
  if (parent_) {
    parent_->children_.push_back(this);
    font_ = parent_->font_;
  }
}

TControl::~TControl() {
  peer_.reset();
  if (parent_) parent_->RemoveChild(this);
}

void TControl::RemoveChild(TControl* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

TForm* TControl::OwnerForm() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect r{left, top, width, height};
  if (r == bounds_) return;
  bounds_ = r;
  if (peer_) peer_->set_bounds(bounds_);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (peer_) peer_->set_visible(visible_);
}

platform::ControlSpec TControl::Description() const {
  platform::ControlSpec desc;
  desc.kind = kind_;
  desc.name = name_;
  desc.bounds = bounds_;
  desc.font = font_;
  desc.color = color_;
  desc.tab_order = tab_order_;
  return desc;
}

std::unique_ptr<platform::Peer> TControl::MakePeer(platform::Backend& backend,
                                                   const platform::ControlSpec& desc,
                                                   platform::Peer* parent_peer) {
  return backend.create_control(desc, parent_peer, this);
}

void TControl::CreatePeers(platform::Backend& backend) {
  // A parent the desktop did not realise holds no children.
  if (!peer_ && (!parent_ || parent_->peer_)) {
    platform::Peer* parent_peer = parent_ ? parent_->peer_.get() : nullptr;
    peer_ = MakePeer(backend, Description(), parent_peer);
    if (!visible_ && peer_ && kind_ != platform::Kind::Form) peer_->set_visible(false);
    PeerCreated();
  }
  for (TControl* child : children_) child->CreatePeers(backend);
}

}  // namespace rediv::ui
