#include "ui/held_events.h"

#include <algorithm>

namespace rediv::ui {

HeldEvents::HeldEvents(Post post, Dispatch dispatch) : post_(std::move(post)), dispatch_(std::move(dispatch)) {}

HeldEvents::~HeldEvents() { *alive_ = false; }

void HeldEvents::Gone(Ticking* timer) {
  live_.erase(timer);
  ticks_.erase(std::remove(ticks_.begin(), ticks_.end(), timer), ticks_.end());
}

void HeldEvents::HoldTick(Ticking* timer) {
  if (std::find(ticks_.begin(), ticks_.end(), timer) == ticks_.end()) ticks_.push_back(timer);
}

void HeldEvents::Input(std::function<void()> handler) {
  if (Holding()) {
    input_.push_back(std::move(handler));
    return;
  }
  dispatch_(handler);
}

void HeldEvents::End() {
  if (--depth_ > 0 || flush_posted_) return;
  if (ticks_.empty() && input_.empty()) return;
  flush_posted_ = true;
  post_([this, alive = std::weak_ptr<bool>(alive_)] {
    auto still = alive.lock();
    if (still && *still) Flush();
  });
}

void HeldEvents::Flush() {
  flush_posted_ = false;
  if (Holding()) return;  // a new hold began; its end posts another flush
  auto ticks = std::move(ticks_);
  auto input = std::move(input_);
  ticks_.clear();
  input_.clear();
  // The user's input goes first: a box cleared during the turn keeps its
  // activity's held tick from running. A timer destroyed meanwhile has left
  // ticks_, but not this copy: check it is still alive.
  std::vector<uint64_t> runs;
  for (Ticking* timer : ticks) runs.push_back(live_.count(timer) ? timer->Runs() : 0);
  for (auto& handler : input) Input(std::move(handler));
  for (size_t i = 0; i < ticks.size(); ++i) {
    Ticking* timer = ticks[i];
    if (!live_.count(timer)) continue;
    // It ran meanwhile (an input's box let the timers run), or it is held
    // again and runs after that hold.
    if (timer->Runs() != runs[i]) continue;
    if (std::find(ticks_.begin(), ticks_.end(), timer) != ticks_.end()) continue;
    timer->Tick();
  }
}

}  // namespace rediv::ui
