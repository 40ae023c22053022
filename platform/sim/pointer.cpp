// The pointer: every query, move and click is a recorded operation.
#include "platform/sim/desktop.h"

#include <cstdlib>

#include <algorithm>

namespace rediv::platform::sim {

std::vector<PointerOp> SimDesktop::OpsOf(std::initializer_list<PointerOp::Kind> kinds) const {
  std::vector<PointerOp> out;
  for (const auto& op : ops_) {
    if (std::find(kinds.begin(), kinds.end(), op.kind) != kinds.end()) out.push_back(op);
  }
  return out;
}

void SimDesktop::Record(PointerOp op) {
  ops_.push_back(op);
  if (on_op) on_op(ops_.back());
}

Point SimDesktop::Reading() const {
  const auto grid = [this](int v) { return v - ((v % readback_grid) + readback_grid) % readback_grid; };
  return {grid(pointer_.x), grid(pointer_.y)};
}

Point SimDesktop::cursor_pos() {
  Record({PointerOp::Query, pointer_, now_, 0, {}});
  return Reading();
}

// The look before the move is no operation of its own: the desktop makes
// both at once.
bool SimDesktop::move_pointer_from(Point expected, Point to) {
  if (!stands_where_put(Reading(), expected)) return false;
  set_cursor_pos(to);
  return true;
}

platform::ClickSent SimDesktop::click_from(Point expected, Point at, int clicks) {
  if (!stands_where_put(Reading(), expected)) return platform::ClickSent::PointerTaken;
  return click_at(at, clicks);
}

bool SimDesktop::stands_where_put(Point read, Point put) {
  return std::abs(read.x - put.x) <= readback_slack && std::abs(read.y - put.y) <= readback_slack;
}

void SimDesktop::set_cursor_pos(Point p) {
  pointer_ = p;
  Record({PointerOp::Move, pointer_, now_, 0, {}});
  PointerMoved();
}

platform::ClickSent SimDesktop::click_at(Point p, int clicks) {
  if (clicks_refused > 0) {
    --clicks_refused;
    if (click_refusal == platform::ClickSent::PointerOffTarget && input_mode == platform::InputMode::RealPointer) {
      set_cursor_pos(p);
    }
    return click_refusal;
  }
  const bool in_pane = input_mode == platform::InputMode::InPane;
  if (!in_pane) set_cursor_pos(p);
  for (int i = 0; i < clicks; ++i) {
    Record({in_pane ? PointerOp::PaneDown : PointerOp::Down, in_pane ? p : pointer_, now_, 0, ShownPage()});
    Record({in_pane ? PointerOp::PaneUp : PointerOp::Up, in_pane ? p : pointer_, now_, 0, ShownPage()});
    ++clicks_pressed;
  }
  last_click_at_ = now_;
  Astray astray = Astray::No;
  if (clicks_astray > 0) {
    --clicks_astray;
    astray = astray_clicks_lost ? Astray::Lost : Astray::Elsewhere;
  }
  unreported_clicks_.push_back(astray);
  return platform::ClickSent::Whole;
}

}  // namespace rediv::platform::sim
