// Labels and pictures: no widgets of their own, they live in the painted
// layer of their parent.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/gtk/canvas.h"

namespace rediv::platform::gtk {

class PaintedPeer : public platform::Peer {
 public:
  PaintedPeer(std::shared_ptr<Canvas> canvas, Canvas::Item* item) : canvas_(std::move(canvas)), item_(item) {}
  ~PaintedPeer() override { canvas_->remove(item_); }
  PaintedPeer(const PaintedPeer&) = delete;
  PaintedPeer& operator=(const PaintedPeer&) = delete;

  void set_bounds(const platform::Rect& bounds) override { canvas_->set_bounds(item_, bounds); }
  void set_visible(bool visible) override { canvas_->set_visible(item_, visible); }
  void set_text(const std::string& text) override { canvas_->set_text(item_, text, -1); }
  void set_label(const std::string& shown, int underline) override { canvas_->set_text(item_, shown, underline); }

 private:
  std::shared_ptr<Canvas> canvas_;
  Canvas::Item* item_;
};

std::unique_ptr<platform::Peer> make_label(const platform::ControlSpec& control, std::shared_ptr<Canvas> canvas);
std::unique_ptr<platform::Peer> make_picture(const platform::ControlSpec& control, std::shared_ptr<Canvas> canvas);

}  // namespace rediv::platform::gtk
