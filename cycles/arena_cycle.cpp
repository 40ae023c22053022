// Arena attacks: open the arena page, click the chosen player's name and the
// attack button at the user's positions, open the inbox and tell the user
// when the next fight comes.
//
// The whole run is one turn on the pane: the waits keep the pane loading and
// drawing (so the clicks land on the arena page and the attack's request is
// not cut off by the inbox) while every other activity waits its turn. The
// next-fight notice holds up nothing: nobody may be there to answer it.
#include "shell/cycle_state.h"
#include "cycles/game_pages.h"
#include "cycles/pane_turn.h"
#include "shell/Unit1.h"

namespace rediv {

namespace {
constexpr unsigned kLeastPageWait = 500;
constexpr unsigned kBetweenClicks = 100;
constexpr unsigned kAfterAttack = 500;
constexpr unsigned kNextFightInterval = 600000;
}  // namespace

void TForm1::Timer1Timer() {
  if (!CheckBox1->Checked()) return;
  {
    PaneTurn turn(*this, "arena", Timer1->Interval());
    // The last run's notice would cover the page and the user's positions.
    CloseModelessMessage();
    turn.Open(Edit1->Text(), kLeastPageWait);
    if (WebBrowser1->Busy()) {
      turn.Skip("strona areny się nie wczytała");
      return;
    }
    if (!turn.PointerFree()) return;
    SavePointer();
    if (!turn.Click([this] { return StrToInt(Edit2->Text()); }, [this] { return StrToInt(Edit3->Text()); }, 1)) {
      return;
    }
    turn.Wait(kBetweenClicks);
    if (UserMovedWithin(kBetweenClicks + 50)) {
      // The user took the mouse in between: it stays in their hand.
      turn.Skip("ktoś używa myszy");
      return;
    }
    if (!turn.Click([this] { return StrToInt(Edit4->Text()); }, [this] { return StrToInt(Edit5->Text()); }, 1)) {
      return;
    }
    PutPointerBack();
    turn.Wait(kAfterAttack);
    // The inbox may finish loading before the next turn.
    turn.Open(InboxPage());
    turn.WorkOn(Edit1->Text());
  }
  ShowModelessMessage("Następna walka za 10 minut");
  Timer1->SetInterval(kNextFightInterval);
}

}  // namespace rediv
