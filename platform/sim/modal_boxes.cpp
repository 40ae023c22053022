// Boxes the test sees and answers; a modal one runs the loop until then.
#include "platform/sim/desktop.h"

#include <algorithm>

namespace rediv::platform::sim {

std::vector<SimBox*> SimDesktop::OpenBoxes() {
  std::vector<SimBox*> out;
  for (auto& b : boxes_) {
    if (b.open) out.push_back(&b);
  }
  return out;
}

namespace {
// A box of a few lines, centred on the screen as the desktops place it.
platform::Rect BoxRect(const platform::Rect& screen) {
  constexpr int kWidth = 360, kHeight = 150;
  return {screen.left + (screen.width - kWidth) / 2, screen.top + (screen.height - kHeight) / 2, kWidth, kHeight};
}
}  // namespace

void SimDesktop::show_modeless_notice(const std::string& caption, const std::string& text) {
  close_modeless_notice();
  boxes_.push_back(SimBox{SimBox::Notice, caption, text, now_, 0, true, true, BoxRect(screen)});
  if (on_box) on_box(boxes_.back());
}

void SimDesktop::close_modeless_notice() {
  for (auto& box : boxes_) {
    if (box.modeless && box.open) {
      box.open = false;
      box.closed_at = now_;
    }
  }
}

void SimDesktop::ShowBox(SimBox::Kind kind, const std::string& caption, const std::string& text) {
  boxes_.push_back(SimBox{kind, caption, text, now_, 0, true, false, BoxRect(screen)});
  SimBox& box = boxes_.back();
  ++modal_depth_;
  for (auto& c : controls_) {
    if (c->desc.kind == platform::Kind::Form) c->topmost_now = false;
  }
  if (on_box) on_box(box);
  const uint64_t limit = box.opened_at + box_limit_ms;
  while (box.open) {
    if (!Step(limit)) throw SimStall{"a box was left open: " + box.text};
  }
  box.closed_at = now_;
  if (--modal_depth_ == 0) {
    for (auto& c : controls_) {
      if (c->desc.kind == platform::Kind::Form && c->alive) c->topmost_now = c->desc.topmost && c->shown_on_screen;
    }
  }
}

void SimDesktop::show_notice(const std::string& caption, const std::string& text) {
  ShowBox(SimBox::Notice, caption, text);
}

void SimDesktop::show_error(const std::string& caption, const std::string& text) {
  ShowBox(SimBox::Error, caption, text);
}

}  // namespace rediv::platform::sim
