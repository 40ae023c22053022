#include "platform/gtk/click_ledger.h"

#include <cstdlib>

namespace rediv::platform::gtk {

void ClickLedger::sent(platform::Point screen, int count) {
  open_.push_back({screen, count, 0, 0});
  ++sent_;
  releases_sent_ += static_cast<uint64_t>(count);
  unhanded_.push_back({screen, count});
}

void ClickLedger::handed(platform::Point screen) {
  if (unhanded_.empty()) return;
  Unhanded& oldest = unhanded_.front();
  // The server puts the release where the pointer stood: exactly our point
  // (a pixel either way for a toolkit that reports fractions).
  if (std::abs(screen.x - oldest.screen.x) > 1 || std::abs(screen.y - oldest.screen.y) > 1) return;
  ++releases_handed_;
  if (--oldest.releases == 0) unhanded_.pop_front();
}

void ClickLedger::give_up_handing() {
  unhanded_.clear();
  releases_handed_ = releases_sent_;
}

void ClickLedger::settle(bool landed) {
  open_.pop_front();
  landed_.push_back(landed);
  ++settled_;
}

void ClickLedger::taken(Button button, platform::Point screen) {
  while (!open_.empty()) {
    Open& oldest = open_.front();
    const bool press = button == Button::Press;
    // A press or release anywhere else: the oldest click went astray, and
    // this may be the next one's.
    if (screen != oldest.screen) {
      settle(false);
      continue;
    }
    if (!press && oldest.releases >= oldest.presses) return;  // not the release of a press of ours
    ++(press ? oldest.presses : oldest.releases);
    if (oldest.presses >= oldest.count && oldest.releases >= oldest.count) settle(true);
    return;
  }
  // Taken while no click of ours is open: the user's own.
}

void ClickLedger::give_up(uint64_t upto) {
  while (!open_.empty() && settled_ < upto) settle(false);
}

platform::InputReceipt ClickLedger::receipt(uint64_t from, uint64_t upto) const {
  platform::InputReceipt r;
  for (uint64_t n = from; n <= upto && n <= settled_; ++n) {
    if (n <= forgotten_) continue;
    (landed_[static_cast<size_t>(n - forgotten_ - 1)] ? r.landed : r.missed) += 1;
  }
  return r;
}

void ClickLedger::forget(uint64_t before) {
  while (!landed_.empty() && forgotten_ + 1 < before) {
    landed_.pop_front();
    ++forgotten_;
  }
}

}  // namespace rediv::platform::gtk
