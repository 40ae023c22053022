#include "ui/timer.h"

#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/form.h"

namespace rediv::ui {

TTimer::TTimer(TForm* owner, std::string name, unsigned interval, bool enabled)
    : name_(std::move(name)), interval_(interval), enabled_(enabled) {
  if (owner) owner->AddTimer(this);
  if (Application) Application->Held().Live(this);
}

TTimer::~TTimer() {
  if (Application) {
    Application->Held().Gone(this);
    if (id_) Application->Backend().stop_timer(id_);
    motion_.reset();
  } else {
    // The desktop went with the application: there is nothing to stop.
    (void)motion_.release();
  }
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetOnTimer(std::function<void()> handler) {
  on_timer_ = std::move(handler);
  Update();
}

void TTimer::Loaded() {
  loaded_ = true;
  Update();
}

void TTimer::Update() {
  if (!loaded_ || !Application) return;
  auto& backend = Application->Backend();
  if (id_) {
    backend.stop_timer(id_);
    id_ = 0;
  }
  motion_.reset();
  if (enabled_ && interval_ != 0 && on_timer_) {
    if (FollowsPointer) {
      motion_ = std::make_unique<MotionTicks>(backend, [this] { Tick(); });
      if (motion_->Available()) return;
      motion_.reset();
    }
    id_ = backend.start_timer(interval_, [this] { Tick(); });
    if (id_ == 0) throw EOutOfResources("Not enough timers available");
  }
}

void TTimer::Tick() {
  if ((!id_ && !motion_) || !on_timer_) return;
  // Its own ticks while its handler runs (waiting, or with a box open) are
  // dropped: they are not further runs.
  if (in_handler_) return;
  // The program is ending: nothing begins now.
  if (Application->Stopping()) return;
  if (Holdable && Application->Held().Holding()) {
    Application->Held().HoldTick(this);
    return;
  }
  in_handler_ = true;
  ++runs_;
  Application->Dispatch(on_timer_);
  in_handler_ = false;
}

}  // namespace rediv::ui
