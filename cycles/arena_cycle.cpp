// Arena attacks: open the arena page, click the chosen player's name and the
// attack button at the user's positions, open the inbox and tell the user
// when the next fight comes.
//
// The waits keep the pane loading and drawing (so the clicks land on the
// arena page, and the attack's request is not cut off by the inbox), while
// the hold keeps every other handler out until the cycle is done.
#include "cycles/cycle_state.h"
#include "cycles/game_pages.h"
#include "cycles/pointer_actions.h"
#include "shell/Unit1.h"

namespace rediv {

namespace {

constexpr unsigned kLeastPageWait = 500;
constexpr unsigned kLongestPageWait = 15000;
constexpr unsigned kBetweenClicks = 100;
constexpr unsigned kAfterAttack = 500;
constexpr unsigned kNextFightInterval = 600000;

void WaitKeepingPaneAlive(unsigned ms) {
  Application->ProcessEvents(ms, [] { return false; });
}

// At least kLeastPageWait, then until the page has loaded or the bound passes.
void WaitForPage(const TWebBrowser& pane) {
  auto& desktop = Application->Backend();
  const uint64_t start = desktop.now_ms();
  WaitKeepingPaneAlive(kLeastPageWait);
  const uint64_t waited = desktop.now_ms() - start;
  if (pane.Busy() && waited < kLongestPageWait) {
    Application->ProcessEvents(static_cast<unsigned>(kLongestPageWait - waited), [&] { return !pane.Busy(); });
  }
}

}  // namespace

void TForm1::Timer1Timer() {
  if (!CheckBox1->Checked()) return;
  {
    TApplication::EventHold hold(*Application);
    WebBrowser1->Navigate(Edit1->Text());
    WaitForPage(*WebBrowser1);
    SavePointer();
    ClickAt(ScreenPoint(*this, [this] { return StrToInt(Edit2->Text()); },
                        [this] { return StrToInt(Edit3->Text()); }));
    WaitKeepingPaneAlive(kBetweenClicks);
    const TPoint attack = ScreenPoint(*this, [this] { return StrToInt(Edit4->Text()); },
                                      [this] { return StrToInt(Edit5->Text()); });
    ClickAt(attack);
    PutPointerBack();
    WaitKeepingPaneAlive(kAfterAttack);
    WebBrowser1->Navigate(InboxPage());
  }
  ShowMessage("Następna walka za 10 minut");
  Timer1->SetInterval(kNextFightInterval);
}

}  // namespace rediv
