#include "platform/gtk/click_ledger.h"

#include <cstdlib>

namespace rediv::platform::gtk {

namespace {
// The server puts a button event where the pointer stood: exactly our point
// (a pixel either way for a toolkit that reports fractions).
bool SamePoint(platform::Point a, platform::Point b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// So many handed events the page never reported are not waited on.
constexpr size_t kHandedKept = 256;

}  // namespace

void ClickLedger::sent(platform::Point screen, int count) {
  open_.push_back({screen, count, 0, 0});
  ++sent_;
  releases_sent_ += static_cast<uint64_t>(count);
  unhanded_.push_back({screen, count});
}

void ClickLedger::handed(platform::Point screen) {
  if (unhanded_.empty()) return;
  Unhanded& oldest = unhanded_.front();
  if (!SamePoint(screen, oldest.screen)) return;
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

void ClickLedger::handed_to_view(Button button, platform::Point screen, bool ours) {
  ours_only_ = true;
  to_view_.push_back({button, screen, ours});
  if (to_view_.size() > kHandedKept) to_view_.pop_front();
}

void ClickLedger::taken(Button button, platform::Point screen) {
  if (ours_only_) {
    while (!to_view_.empty() && (to_view_.front().button != button || !SamePoint(to_view_.front().screen, screen))) {
      to_view_.pop_front();
    }
    if (to_view_.empty()) return;  // nothing handed stands for it: not ours
    const bool ours = to_view_.front().ours;
    to_view_.pop_front();
    if (!ours) return;
  }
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
