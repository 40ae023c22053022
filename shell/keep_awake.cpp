/*
 * Wraps the OnClick of each watched box so that a click re-reads all the boxes and passes the
 * backend only changes of the awake state.
 */
#include "shell/keep_awake.h"

#include <algorithm>

namespace rediv {

AwakeWhileTicked::AwakeWhileTicked(platform::Backend& backend, std::vector<ui::TCheckBox*> boxes)
    : backend_(backend) {
  for (ui::TCheckBox* box : boxes) {
    watched_.push_back({box, box->OnClick});
    box->OnClick = [this, own = box->OnClick] {
      Update();
      if (own) own();
    };
  }
  Update();
}

AwakeWhileTicked::~AwakeWhileTicked() {
  // The wrappers hold this object's address, so the boxes get their own handlers back.
  for (const Watched& w : watched_) w.box->OnClick = w.own_click;
  Set(false);
}

void AwakeWhileTicked::Set(bool awake) {
  if (awake == awake_) return;
  awake_ = awake;
  backend_.keep_awake(awake);
}

void AwakeWhileTicked::Update() {
  Set(std::any_of(watched_.begin(), watched_.end(), [](const Watched& w) { return w.box->Checked(); }));
}

}  // namespace rediv
