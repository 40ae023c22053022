// Virtual time: posted tasks, timers, the test's own actions and the
// engine's events wait in one queue, in order of their time, and run when
// the test or a loop of the program advances the clock.
#include "platform/sim/desktop.h"

#include <algorithm>

namespace rediv::platform::sim {

void SimDesktop::Schedule(uint64_t time, std::function<void()> run) {
  queue_.emplace(std::make_pair(time, seq_++), std::move(run));
}

bool SimDesktop::Step(uint64_t limit) {
  if (queue_.empty()) return false;
  auto it = queue_.begin();
  if (it->first.first > limit) return false;
  auto run = std::move(it->second);
  now_ = std::max(now_, it->first.first);
  queue_.erase(it);
  run();
  return true;
}

void SimDesktop::Advance(uint64_t ms) {
  const uint64_t target = now_ + ms;
  while (Step(target)) {
  }
  now_ = std::max(now_, target);
}

bool SimDesktop::AdvanceUntil(uint64_t ms, const std::function<bool()>& pred) {
  const uint64_t target = now_ + ms;
  while (!pred() && Step(target)) {
  }
  if (pred()) return true;
  now_ = std::max(now_, target);
  return false;
}

void SimDesktop::After(uint64_t ms, std::function<void()> action) { Schedule(now_ + ms, std::move(action)); }

void SimDesktop::run_loop() {
  loop_running_ = true;
  if (on_main_loop) {
    auto driver = std::move(on_main_loop);
    on_main_loop = nullptr;
    driver();
    quit_ = true;  // the test is done with the program
  }
  const uint64_t limit = now_ + main_loop_limit_ms;
  while (!quit_) {
    if (!Step(limit)) throw SimStall{"the main loop ran past its limit"};
  }
  loop_running_ = false;
}

void SimDesktop::AskToEnd(bool now) {
  if (!end_asked_) {
    quit_ = true;
    return;
  }
  auto asked = end_asked_;  // the answer may let go of it
  asked(now);
}

void SimDesktop::SignalToEnd() {
  end_signalled_ = true;
  post([this] {
    if (!end_signalled_) return;
    end_signalled_ = false;
    AskToEnd(false);
  });
}

void SimDesktop::post(std::function<void()> task) { Schedule(now_, std::move(task)); }

void SimDesktop::ScheduleTick(platform::TimerId id, uint64_t due) {
  const uint64_t generation = timers_.at(id).generation;
  Schedule(due, [this, id, due, generation] {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.generation != generation) return;
    // Ticks missed while the thread was blocked come as one.
    uint64_t next = due + it->second.interval;
    if (next <= now_) next = now_ + it->second.interval;
    ScheduleTick(id, next);
    auto tick = it->second.tick;
    tick();
  });
}

platform::TimerId SimDesktop::start_timer(unsigned interval_ms, std::function<void()> tick) {
  if (timers_.size() >= timer_limit || interval_ms == 0) return 0;
  const platform::TimerId id = next_timer_++;
  timers_[id] = Timer{interval_ms, std::move(tick), ++timer_generation_};
  ScheduleTick(id, now_ + interval_ms);
  return id;
}

void SimDesktop::stop_timer(platform::TimerId id) { timers_.erase(id); }

std::vector<unsigned> SimDesktop::TimerIntervals() const {
  std::vector<unsigned> out;
  for (const auto& [id, t] : timers_) out.push_back(t.interval);
  return out;
}

void SimDesktop::pump_events(unsigned ms, const std::function<bool()>& done) {
  const uint64_t target = now_ + ms;
  while (!done()) {
    // As a real loop is woken to ask again: every kPumpRecheckMs of virtual
    // time with nothing due, done() is asked once more.
    const uint64_t recheck = std::min(target, now_ + kPumpRecheckMs);
    if (Step(recheck)) continue;
    if (now_ >= target) break;
    now_ = recheck;
  }
}

}  // namespace rediv::platform::sim
