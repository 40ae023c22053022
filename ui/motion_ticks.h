// Ticks that come when the pointer moves rather than on a clock: the first
// move after a still spell ticks at once, and the moves that follow within a
// frame are taken together into one tick at the frame's end, so a stream of
// moves reads the pointer once a frame and a still pointer costs nothing.
#pragma once

#include <functional>

#include "platform/backend.h"

namespace rediv::ui {

class MotionTicks {
 public:
  static constexpr unsigned kFrameMs = 16;

  MotionTicks(platform::Backend& backend, std::function<void()> tick);
  ~MotionTicks();
  MotionTicks(const MotionTicks&) = delete;
  MotionTicks& operator=(const MotionTicks&) = delete;

  // Whether the desktop tells of the pointer's moves; without, nothing ticks.
  bool Available() const { return available_; }

 private:
  void Moved();
  void FrameEnded();

  platform::Backend& backend_;
  std::function<void()> tick_;
  bool available_ = false;
  platform::TimerId frame_ = 0;  // a frame is under way
  bool moved_in_frame_ = false;
};

}  // namespace rediv::ui
