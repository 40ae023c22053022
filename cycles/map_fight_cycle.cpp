// Map fights: every tick, open the chosen location's fight page, wait for it
// and, when the pane is not busy loading, click its fight button.
#include "cycles/game_pages.h"
#include "cycles/activity_turn.h"
#include "cycles/site_wait.h"
#include "shell/Unit1.h"

namespace rediv {

namespace {

constexpr TPoint kFightButton{127, 452};

void Fight(TForm1& form, PaneTurn& turn) {
  const int index = form.ComboBox1->ItemIndex();
  if (index < 0 || index >= static_cast<int>(kMapLocations.size())) {
    // No fight page to click on: a click would land on whatever page is shown.
    turn.Skip("nie wybrano miejsca na mapie");
    return;
  }
  if (!turn.Open(FightPage(kMapLocations[static_cast<size_t>(index)]))) return;
  if (!turn.PointerFree()) return;
  SavePointer();
  if (form.WebBrowser1->Busy() || form.ProgressBar1->Position() != 0) {
    turn.Skip("strona walki wciąż się wczytuje");
    PutPointerBack();
    return;
  }
  if (turn.Click(kFightButton, 1)) PutPointerBack();
}

}  // namespace

void TForm1::Timer3Timer() {
  if (!CheckBox2->Checked() || !MayOpenPages()) return;
  PaneTurn turn = TurnOf<&TForm1::Timer3Timer>(*this);
  Fight(*this, turn);
  turn.End();
}

}  // namespace rediv
