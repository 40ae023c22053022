// Arena attacks: open the arena page, click the chosen player's name and the
// attack button at the user's positions, open the inbox and tell the user
// when the next fight comes.
//
// The whole run is one turn on the pane: the waits keep the pane loading and
// drawing (so the clicks land on the arena page and the attack's request is
// not cut off by the inbox) while every other activity waits its turn. The
// next-fight notice holds up nothing: nobody may be there to answer it.
#include <algorithm>

#include "shell/cycle_state.h"
#include "cycles/game_pages.h"
#include "cycles/activity_turn.h"
#include "cycles/site_wait.h"
#include "shell/Unit1.h"
#include "ui/desktop.h"

namespace rediv {

namespace {
constexpr unsigned kLeastPageWait = 500;
constexpr unsigned kBetweenClicks = 100;
constexpr unsigned kAfterAttack = 500;
constexpr unsigned kSoon = ActivityOf(&TForm1::Timer1Timer).first_ms;
constexpr unsigned kNextFightInterval = ActivityOf(&TForm1::Timer1Timer).period_ms;
static_assert(kNextFightInterval == 10 * 60 * 1000, "the notice after a fight says \"za 10 minut\"");
constexpr unsigned kFirstRetry = 20000;  // after a run that did not fight, doubling up to kNextFightInterval

// One arena run; true when it attacked and the page took the attack.
bool Fight(TForm1& form, PaneTurn& turn) {
  // The last run's notice would cover the page and the user's positions.
  CloseModelessMessage();
  if (!turn.Open(form.Edit1->Text(), kLeastPageWait)) return false;
  if (form.WebBrowser1->Busy()) {
    turn.Skip("strona areny się nie wczytała");
    return false;
  }
  if (!turn.PointerFree()) return false;
  SavePointer();
  if (!turn.Click([&form] { return StrToInt(form.Edit2->Text()); }, [&form] { return StrToInt(form.Edit3->Text()); },
                  1)) {
    return false;
  }
  if (!turn.Landed()) {
    // Without the opponent chosen the attack would go to whoever is.
    PutPointerBack();
    return false;
  }
  turn.Wait(kBetweenClicks);
  if (!ui::desktop::ClicksInPane() && UserMovedWithin(kBetweenClicks + 50)) {
    // The user took the mouse in between: it stays in their hand.
    turn.Skip("ktoś używa myszy");
    return false;
  }
  if (!turn.Click([&form] { return StrToInt(form.Edit4->Text()); }, [&form] { return StrToInt(form.Edit5->Text()); },
                  1)) {
    return false;
  }
  PutPointerBack();
  turn.Wait(kAfterAttack);
  // The inbox may finish loading before the next turn.
  const bool attacked = turn.Landed();
  // Not over the user's typing: the inbox waits for the next run.
  turn.Open(InboxPage());
  turn.WorkOn(form.Edit1->Text());
  return attacked;
}

}  // namespace

void TForm1::ArenaSettingsChanged() {
  // The user mended what kept the runs from fighting: try again at once.
  if (ArenaRetry.delay_ms == 0) return;
  ArenaRetry = {};
  Timer1->SetInterval(kSoon);
}

void TForm1::Timer1Timer() {
  if (!CheckBox1->Checked()) return;
  if (!MayOpenPages()) {
    ArenaRetry.held = true;  // the run comes once the site is back
    return;
  }
  PaneTurn turn = TurnOf<&TForm1::Timer1Timer>(*this);
  const bool fought = Fight(*this, turn);
  // Its clicks in and its line logged before the notice shows.
  turn.End();
  if (turn.Stopped()) return;  // the program is ending
  // The user types (the settings just given, a login): nothing is wrong
  // with the run, and it comes again at its next tick, once they pause.
  if (!fought && turn.SkippedForTyping()) return;
  if (!fought) {
    // A run that cannot fight would otherwise load the arena page every
    // second all night.
    ArenaRetry.delay_ms = ArenaRetry.delay_ms ? std::min(2 * ArenaRetry.delay_ms, kNextFightInterval) : kFirstRetry;
    Timer1->SetInterval(ArenaRetry.delay_ms);
    return;
  }
  ArenaRetry = {};
  ShowModelessMessage("Następna walka za 10 minut");
  Timer1->SetInterval(kNextFightInterval);
}

}  // namespace rediv
