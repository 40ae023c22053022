// One turn of an activity on the browser pane and the pointer. From its start
// to its End every other handler waits (the readout excepted) and runs once
// after it, so no activity can navigate away from a page another is
// clicking. A turn opens its page and waits for it to load, clicks only where
// a click reaches the pane, and ends only once its clicks have reached the
// pane. Its waits run the event loop: the pane goes on loading and drawing.
// Asked to end (ui::TApplication::AskedToEnd), a turn presses nothing more:
// its waits end at once, but for the clicks already made, which it lets
// reach the page before it puts the pointer back and says it was stopped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cycles/pointer_actions.h"
#include "ui/browser_pane.h"
#include "ui/held_events.h"
#include "ui/stdctrls.h"

namespace rediv {

// Whether the user is using the pane now: they have moved the mouse or
// typed into the program's window lately.
bool UserAtThePane();

class PaneTurn {
 public:
  // The turn works on the pane of a form and shows its skips and misses in
  // status. activity names the turn in the log; period_ms bounds the wait for
  // the user's hand (the turn's timer period).
  PaneTurn(ui::TWebBrowser& pane, ui::TLabel& status, std::string activity, unsigned period_ms);
  // A turn its cycle did not End (an error cut it short) ends here.
  ~PaneTurn();
  PaneTurn(const PaneTurn&) = delete;
  PaneTurn& operator=(const PaneTurn&) = delete;

  // Navigates once the turn's earlier clicks have reached the page, then
  // waits with the pane loading and drawing until that load has finished
  // (bounded). at_least_ms: a wait that also holds when the
  // page is done sooner. Not while the user types (see KeysFree): false,
  // nothing opened, when the turn is skipped. What the site answered starts
  // or ends the activities' wait for it (cycles/site_wait.h).
  bool Open(const std::string& address, unsigned at_least_ms = 0);
  // Notes the page the turn works on, for the log and for the check before
  // each click.
  void WorkOn(const std::string& address) { page_ = opened_ = address; }
  // Whether the pane shows the page the turn opened (see ui/page_check.h);
  // otherwise the turn is skipped, saying what it found.
  bool OnOpenedPage();
  // Runs the loop for ms, the pane alive.
  void Wait(unsigned ms);

  // Waits while someone else has moved the pointer lately, at most the
  // turn's period; false (the turn is skipped) if they never let go. With
  // clicks made inside the program the user's moves hold nothing up: true.
  // The keys are asked first (KeysFree).
  bool PointerFree();
  // The keyboard is the user's too, in either way of clicking: the first
  // time a turn would open a page or click it waits while the user has
  // typed into the program's windows lately, at most the turn's period,
  // and is skipped if they go on; from then on a key typed during the turn
  // skips it before its next page or click. False when the turn is skipped.
  // Open, PointerFree and Click ask it themselves.
  bool KeysFree();
  // Clicks `clicks` times at a client point whose coordinates are read on
  // demand (y first), when the keys let it (KeysFree), the pane shows the
  // turn's page, the user has left the pointer alone since the turn began
  // (with clicks made inside the program, whatever the user does with the
  // mouse), and a click there reaches the
  // pane; otherwise nothing is pressed, the pointer is put back (unless the
  // user has it), the skip is shown and false returned.
  // Returns once the pane's window has the click. The page's word on where
  // it landed comes later: see Landed. A click the desktop would not make is
  // a miss, shown and logged at once; the turn goes on.
  bool Click(const std::function<int()>& x, const std::function<int()>& y, int clicks);
  bool Click(ui::TPoint client, int clicks);
  // The turn does nothing more, for this reason (shown and logged).
  void Skip(const std::string& why);

  // Waits until the page has taken or missed every click so far; true when
  // none of the turn's clicks has missed. A miss (the page took the click
  // elsewhere, or not at all) is shown and logged when it is known.
  bool Landed();

  // Waits until the turn's clicks have reached the page, writes the turn's
  // line in the log and lets the other handlers run. The turn does nothing
  // after it.
  void End();

  // Skipped, or stopped because the program is ending.
  bool Skipped() const { return !skip_.empty() || stopped_; }
  bool Stopped() const { return stopped_; }
  // Skipped because the user was typing ("ktoś pisze").
  bool SkippedForTyping() const { return typing_; }
  int Clicks() const { return clicks_; }
  int Missed() const { return missed_; }

 private:
  // Runs the loop until the page has taken or missed every click so far (bounded).
  void AwaitClicks();
  // Counts what the desktop has answered of the clicks awaited.
  void CountReceipts();
  // Whether the program is ending; the turn is stopped from then on, unless
  // it had already been skipped.
  bool Stopping();
  // Runs the loop for up to ms until done() holds or the program is ending.
  void WaitUnlessStopping(unsigned ms, const std::function<bool()>& done);
  // The turn's end: its clicks in, the pointer back if it was stopped, its line logged.
  void Finish();
  // Runs the loop until the pane's window has every click so far (bounded).
  void AwaitDelivery();
  // Tells the backend the turn's clicking is over, if it was told it began.
  void EndBurst();
  // Counts missed clicks, shows and logs why.
  void Miss(int count, const std::string& what);
  // Why the pane's document is not the turn's page ("" when it is). A page
  // that the turn's own click made the game open is the turn's page.
  std::string WrongDocument();

  ui::TWebBrowser& pane_;
  ui::TForm& form_;
  ui::TLabel& status_;
  std::string activity_;
  unsigned period_ms_;
  ui::EventHold hold_;
  bool ended_ = false;
  bool bursting_ = false;  // the backend has been told the clicking began
  std::string page_;
  std::string opened_;  // the page clicks go to: the turn's, or one its click opened
  uint64_t page_loads_at_click_ = 0;  // the pane's own loads when the last click went
  uint64_t user_free_since_;  // the user's moves from then on are theirs during the turn
  std::optional<uint64_t> keys_free_since_;  // likewise their keys, once the turn has waited for them
  std::string skip_;
  bool typing_ = false;
  int clicks_ = 0;     // landed
  int missed_ = 0;
  std::string miss_;   // the first miss, for the log
  int sent_ = 0;
  int sent_awaited_ = 0;
  // Clicks awaited and the desktop's answer for them, once it has come.
  struct Awaited {
    int sent = 0;
    std::optional<platform::InputReceipt> receipt;
  };
  std::vector<std::shared_ptr<Awaited>> awaited_;
  bool stopped_ = false;
  bool logged_ = false;  // the turn's line is written: it is over
  int exceptions_at_start_;
};

}  // namespace rediv
