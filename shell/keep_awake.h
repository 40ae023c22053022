// The desktop stays awake while at least one activity is ticked: the user is
// away, and the program's clicks need the screen on and the window shown.
#pragma once

#include <vector>

#include "platform/backend.h"
#include "ui/stdctrls.h"

namespace rediv {

class AwakeWhileTicked {
 public:
  // Follows the user's changes of the boxes; each box's own OnClick still
  // runs, after the desktop has been told.
  AwakeWhileTicked(platform::Backend& backend, std::vector<ui::TCheckBox*> boxes);
  // Lets go (the program ends).
  ~AwakeWhileTicked();
  AwakeWhileTicked(const AwakeWhileTicked&) = delete;
  AwakeWhileTicked& operator=(const AwakeWhileTicked&) = delete;

 private:
  void Set(bool awake);
  void Update();

  platform::Backend& backend_;
  struct Watched {
    ui::TCheckBox* box;
    ui::TNotifyEvent own_click;
  };
  std::vector<Watched> watched_;
  bool awake_ = false;
};

}  // namespace rediv
