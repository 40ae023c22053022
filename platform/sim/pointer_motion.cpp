// Pointer moves, told where the test says this desktop tells them.
#include "platform/sim/desktop.h"

namespace rediv::platform::sim {

bool SimDesktop::when_pointer_moves(std::function<void()> moved) {
  if (!tells_pointer_moves) return false;
  pointer_moved_ = std::move(moved);
  return true;
}

void SimDesktop::PointerMoved() {
  if (!pointer_moved_) return;
  // Told from the loop, as a desktop's event is; a listener gone by then hears nothing.
  Schedule(now_, [this] {
    if (pointer_moved_) pointer_moved_();
  });
}

}  // namespace rediv::platform::sim
