// The progress bar.
#pragma once

#include <string>

#include "ui/control.h"

namespace rediv::ui {

// Keeps its position inside its range: below Min reads back as Min, above
// Max as Max. A Max below Min cannot be taken.
class TProgressBar : public TControl {
 public:
  TProgressBar(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::ProgressBar) {}
  static constexpr const char* ClassName() { return "TProgressBar"; }

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMax(int max);
  void SetPosition(int position);
  bool Smooth = false;

 protected:
  platform::ControlSpec Description() const override;
  void PeerCreated() override;

 private:
  void Push();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace rediv::ui
