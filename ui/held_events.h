// What waits while a turn holds the pane: timer ticks and user input. After
// the hold ends the input is handled, as it came, and then each timer that
// fell due meanwhile ticks once, the order a desktop hands its own input and
// timer messages over in. Knows no timer: a timer is a Ticking to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace rediv::ui {

class HeldEvents {
 public:
  // A timer, as the hold sees it.
  class Ticking {
   public:
    virtual uint64_t Runs() const = 0;  // how many times its handler has been entered
    virtual void Tick() = 0;

   protected:
    ~Ticking() = default;
  };

  using Post = std::function<void(std::function<void()>)>;        // runs a task from the loop, later
  using Dispatch = std::function<void(const std::function<void()>&)>;  // runs a handler now
  HeldEvents(Post post, Dispatch dispatch);
  ~HeldEvents();
  HeldEvents(const HeldEvents&) = delete;
  HeldEvents& operator=(const HeldEvents&) = delete;

  // Holds may nest; the events wait until the outermost one ends.
  void Begin() { ++depth_; }
  void End();
  bool Holding() const { return depth_ > 0; }

  // The timers alive now: a held tick of one destroyed meanwhile is dropped.
  void Live(Ticking* timer) { live_.insert(timer); }
  void Gone(Ticking* timer);
  // A tick that fell due during the hold: it runs once after it.
  void HoldTick(Ticking* timer);
  // Runs a handler of the user's input now, or after the hold.
  void Input(std::function<void()> handler);

 private:
  void Flush();

  Post post_;
  Dispatch dispatch_;
  int depth_ = 0;
  std::vector<Ticking*> ticks_;
  std::vector<std::function<void()>> input_;
  bool flush_posted_ = false;
  std::set<Ticking*> live_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Holds the events while it lives.
class EventHold {
 public:
  explicit EventHold(HeldEvents& held) : held_(&held) { held_->Begin(); }
  ~EventHold() { Release(); }
  EventHold(const EventHold&) = delete;
  EventHold& operator=(const EventHold&) = delete;
  // Ends the hold now rather than at the end of the scope.
  void Release() {
    if (held_) std::exchange(held_, nullptr)->End();
  }

 private:
  HeldEvents* held_;
};

}  // namespace rediv::ui
