// Map fights: every tick, open the chosen location's fight page and, when the
// pane is not busy loading, click its fight button.
#include "cycles/cycle_state.h"
#include "cycles/game_pages.h"
#include "cycles/pointer_actions.h"
#include "shell/Unit1.h"

namespace rediv {

namespace {
constexpr TPoint kFightButton{127, 452};
}

void TForm1::Timer3Timer() {
  if (!CheckBox2->Checked()) return;
  const int index = ComboBox1->ItemIndex();
  if (index >= 0 && index < static_cast<int>(kMapLocations.size())) {
    WebBrowser1->Navigate(FightPage(kMapLocations[static_cast<size_t>(index)]));
  }
  SavePointer();
  if (ProgressBar1->Position() == 0) ClickAt(ScreenPoint(*this, kFightButton));
  PutPointerBack();
}

}  // namespace rediv
