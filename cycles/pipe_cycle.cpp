// Pipe lighting: the walker opens the friends-list pages one after another;
// the lighting cycle double-clicks down the fifteen rows of a loaded
// friends-list page, each row followed by the pipe box's light button.
#include "shell/cycle_state.h"
#include "cycles/game_pages.h"
#include "cycles/activity_turn.h"
#include "cycles/site_wait.h"
#include "shell/Unit1.h"
#include "ui/page_check.h"

namespace rediv {

namespace {
constexpr int kRowX = 280;
constexpr int kFirstRowY = 180;  // row k lies at y = 180 + 25 k
constexpr int kRowPitch = 25;
constexpr int kRows = 15;
constexpr TPoint kLightButton{280, 424};
constexpr unsigned kWalkerInterval = ActivityOf(&TForm1::Timer5Timer).period_ms;
// One burst down the rows of the friends page the pane shows (the walker's
// last one, opened again when another activity has left another page).
void Light(TForm1& form, PaneTurn& turn) {
  const std::string& shown = form.WebBrowser1->LocationURL();
  // A friends page the site did not show (a login page, an error) is
  // opened again: the site may be back.
  if (!IsFriendsPage(shown) || form.WebBrowser1->Busy() ||
      !ui::WrongPage(shown, form.WebBrowser1->Document()).empty()) {
    if (!turn.Open(FriendsPage(LastFriendsPage > 0 ? LastFriendsPage : 1))) return;
  } else {
    turn.WorkOn(shown);
  }
  if (form.WebBrowser1->Busy() || form.ProgressBar1->Position() != 0) {
    turn.Skip("strona znajomych wciąż się wczytuje");
    return;
  }
  if (!turn.PointerFree()) return;
  for (szlugpos = 1; szlugpos <= kRows; ++szlugpos) {
    SavePointer();
    if (!turn.Click(TPoint{kRowX, kFirstRowY + kRowPitch * szlugpos}, 2)) return;
    PutPointerBack();
    if (!turn.Click(kLightButton, 2)) return;
    PutPointerBack();
  }
}

}  // namespace

void TForm1::CheckBox3Click() {
  Timer5->SetEnabled(true);
  Timer5->SetInterval(kWalkerInterval);
  szlugstron = 1;
}

void TForm1::Timer5Timer() {
  // A player who clears the box has a still page: the walker stops too.
  if (!CheckBox3->Checked()) return;
  if (!MayOpenPages()) return;
  const int32_t pages = StrToInt(LabeledEdit1->Text());
  if (pages < szlugstron) szlugstron = 1;
  PaneTurn turn = TurnOf<&TForm1::Timer5Timer>(*this);
  if (!turn.Open(FriendsPage(szlugstron))) {
    turn.End();  // the user types: the same page next time
    return;
  }
  LastFriendsPage = szlugstron;
  ++szlugstron;
  if (WebBrowser1->Busy()) {
    turn.Skip("strona znajomych się nie wczytała");
  } else {
    turn.OnOpenedPage();
  }
  turn.End();
}

void TForm1::Timer4Timer() {
  if (!CheckBox3->Checked() || !MayOpenPages()) return;
  PaneTurn turn = TurnOf<&TForm1::Timer4Timer>(*this);
  Light(*this, turn);
  turn.End();
}

}  // namespace rediv
