#include "ui/motion_ticks.h"

namespace rediv::ui {

MotionTicks::MotionTicks(platform::Backend& backend, std::function<void()> tick)
    : backend_(backend), tick_(std::move(tick)) {
  available_ = backend_.when_pointer_moves([this] { Moved(); });
  if (!available_) return;
  // The pointer stands somewhere before it first moves: one tick shows where.
  moved_in_frame_ = true;
  frame_ = backend_.start_timer(kFrameMs, [this] { FrameEnded(); });
}

MotionTicks::~MotionTicks() {
  if (!available_) return;
  backend_.when_pointer_moves(nullptr);
  if (frame_) backend_.stop_timer(frame_);
}

void MotionTicks::Moved() {
  if (frame_) {
    moved_in_frame_ = true;
    return;
  }
  frame_ = backend_.start_timer(kFrameMs, [this] { FrameEnded(); });
  // No frame to be had: every move ticks.
  tick_();
}

void MotionTicks::FrameEnded() {
  if (moved_in_frame_) {
    moved_in_frame_ = false;
    tick_();
    return;
  }
  backend_.stop_timer(frame_);
  frame_ = 0;
}

}  // namespace rediv::ui
