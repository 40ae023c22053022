/*
 * Keeps the bar's range and position and hands all three values to the peer on each real change,
 * or once the peer exists.
 */
#include "ui/progress_bar.h"

#include <algorithm>

#include "ui/exceptions.h"

namespace rediv::ui {

void TProgressBar::SetMax(int max) {
  if (max < min_) throw EInvalidOperation(std::string(ClassName()) + " property out of range");
  if (max == max_) return;
  max_ = max;
  // Lowering Max to 50 pulls a position of 80 down to 50.
  position_ = std::clamp(position_, min_, max_);
  Push();
}

void TProgressBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Push();
}

void TProgressBar::Push() {
  if (peer()) peer()->set_progress(min_, max_, position_);
}

platform::ControlSpec TProgressBar::Description() const {
  auto desc = TControl::Description();
  desc.smooth = Smooth;
  return desc;
}

void TProgressBar::PeerCreated() { Push(); }

}  // namespace rediv::ui
