// A timer of a form. It ticks only while enabled, with a non-zero interval
// and a handler; changing a setting to a different value restarts it, so the
// next tick comes one full interval later.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "ui/held_events.h"
#include "ui/motion_ticks.h"

namespace rediv::ui {

class TForm;

class TTimer final : public HeldEvents::Ticking {
 public:
  TTimer(TForm* owner, std::string name, unsigned interval, bool enabled);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  const std::string& Name() const { return name_; }
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetOnTimer(std::function<void()> handler);
  bool Running() const { return id_ != 0 || motion_; }
  // False for a timer whose handler touches neither the pane nor the pointer:
  // its ticks run even while a cycle holds every other handler.
  bool Holdable = true;
  // True for a timer that only follows the pointer: where the desktop tells
  // of the pointer's moves it ticks on them (MotionTicks), at most once a
  // frame, and not at all while the pointer is still; elsewhere every
  // Interval. Set before the owner form is realised.
  bool FollowsPointer = false;

  // The owner form is realised: from now on the timer runs for real.
  void Loaded();
  // One tick from the backend. A handler whose earlier run still has a box
  // open is not entered again.
  void Tick() override;
  // How many times its handler has been entered.
  uint64_t Runs() const override { return runs_; }

 private:
  void Update();

  std::string name_;
  unsigned interval_;
  bool enabled_;
  std::function<void()> on_timer_;
  bool loaded_ = false;
  bool in_handler_ = false;
  uint64_t runs_ = 0;
  platform::TimerId id_ = 0;
  std::unique_ptr<MotionTicks> motion_;
};

}  // namespace rediv::ui
