#include "cycles/pane_turn.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "cycles/site_wait.h"
#include "ui/application.h"
#include "ui/desktop.h"
#include "ui/form.h"
#include "ui/page_check.h"
#include "ui/run_log.h"

namespace rediv {
namespace {

constexpr unsigned kLongestPageWait = 15000;
// The desktop gives up on a click at kLongestInputWaitMs; the turn's own
// bound only keeps a desktop that never answers from holding it for good.
constexpr unsigned kLongestInputWait = platform::kLongestInputWaitMs + 2000;
constexpr unsigned kSettle = 150;
constexpr unsigned kHandsOff = 2000;  // the user's last move must be this old
// The user's last key must be this old. Logins and passwords are typed
// with pauses: a look at a note, a key hunted for, a field changed, a
// mistake mended. Eight seconds spans those a person makes within one
// login, and lets the turns go on soon after the last key.
constexpr unsigned kTypingPause = 8000;

bool TypedWithin(uint64_t ms) {
  const std::optional<uint64_t> key = ui::desktop::LastKeyMs();
  return key && ui::desktop::NowMs() - *key < ms;
}
bool TypedSince(uint64_t time_ms) {
  const std::optional<uint64_t> key = ui::desktop::LastKeyMs();
  return key && *key >= time_ms;
}

void RunLoop(unsigned ms, const std::function<bool()>& done) { ui::Application->ProcessEvents(ms, done); }

const char* ReachText(platform::Reach reach) {
  using platform::Reach;
  switch (reach) {
    case Reach::Reachable: return "";
    case Reach::OutsidePane: return "punkt poza stroną";
    case Reach::OffScreen: return "punkt poza ekranem";
    case Reach::WindowHidden: return "okno programu jest ukryte";
    case Reach::WindowMinimised: return "okno programu jest zminimalizowane";
    case Reach::WindowDisabled: return "okno programu czeka na zamknięcie komunikatu";
    case Reach::Covered: return "punkt zasłania inne okno";
    case Reach::SessionLocked: return "sesja zablokowana";
    case Reach::ScreenSaver: return "wygaszacz ekranu włączony";
    case Reach::SessionDisconnected: return "sesja rozłączona";
  }
  return "";
}

std::string PointText(ui::TPoint p) {
  std::string text = "(";
  text += std::to_string(p.x);
  text += ", ";
  text += std::to_string(p.y);
  text += ")";
  return text;
}

}  // namespace

bool UserAtThePane() { return UserMovedWithin(kHandsOff) || TypedWithin(kTypingPause); }

PaneTurn::PaneTurn(ui::TWebBrowser& pane, ui::TLabel& status, std::string activity, unsigned period_ms)
    : pane_(pane),
      form_(*pane.OwnerForm()),
      status_(status),
      activity_(std::move(activity)),
      period_ms_(period_ms),
      hold_(ui::Application->Held()),
      user_free_since_(ui::desktop::NowMs()),
      exceptions_at_start_(std::uncaught_exceptions()) {
  LeavePointerToUser();
  // An end that cannot wait (the session ends) finishes the turn from
  // inside whichever wait it is in.
  ui::Application->SetTurnFinisher([this] { Finish(); });
}

PaneTurn::~PaneTurn() {
  ui::Application->SetTurnFinisher(nullptr);
  LeavePointerToUser();
  if (logged_) return;
  const bool failing = std::uncaught_exceptions() > exceptions_at_start_;
  if (!failing) {
    End();
    return;
  }
  // An error cut the turn short: no more waiting, the error box comes next.
  logged_ = true;
  EndBurst();
  ui::run_log::Turn(activity_, page_, {clicks_, skip_, true, missed_, miss_});
}

void PaneTurn::End() { Finish(); }

void PaneTurn::Finish() {
  if (logged_) return;
  if (!ended_) {
    Stopping();  // a stop that came while the turn was under way, at any point of it
    ended_ = true;
  }
  // Called again from inside one of the waits below (the session ends), it
  // finishes what the first call was waiting for, which then has nothing left.
  if (sent_ > 0) {
    // A click still on its way to the pane's window would go wherever the
    // pointer is put.
    if (stopped_ && !ui::desktop::ClicksInPane()) AwaitDelivery();
    // The clicks are on their way: let them reach the page before anything
    // else may navigate.
    AwaitClicks();
    if (!logged_) WaitUnlessStopping(kSettle, [] { return false; });
    if (logged_) return;
  }
  logged_ = true;
  ui::Application->SetTurnFinisher(nullptr);
  if (stopped_) PutPointerBack();
  ui::run_log::Turn(activity_, page_, {clicks_, skip_, false, missed_, miss_, stopped_});
  EndBurst();
  hold_.Release();
}

bool PaneTurn::Stopping() {
  if (stopped_) return true;
  if (!ui::Application->Stopping()) return false;
  // A turn that had already given up was not stopped: it says why it gave up.
  if (!ended_ && skip_.empty()) stopped_ = true;
  return true;
}

void PaneTurn::WaitUnlessStopping(unsigned ms, const std::function<bool()>& done) {
  RunLoop(ms, [&done] { return ui::Application->Stopping() || done(); });
}

void PaneTurn::EndBurst() {
  if (!bursting_) return;
  bursting_ = false;
  ui::desktop::SetBurst(false);
}

void PaneTurn::AwaitClicks() {
  if (sent_awaited_ < sent_) {
    auto awaited = std::make_shared<Awaited>();
    awaited->sent = sent_ - sent_awaited_;
    sent_awaited_ = sent_;
    awaited_.push_back(awaited);
    // The desktop may answer after the wait has given up: the answer outlives the turn.
    pane_.WhenInputReceived([awaited](const platform::InputReceipt& r) { awaited->receipt = r; });
  }
  if (awaited_.empty()) return;
  // Not cut short by a stop: the log counts the clicks that were made. An
  // end that came during this wait counts the answers itself (and leaves
  // none for this one).
  RunLoop(kLongestInputWait, [this] {
    return std::all_of(awaited_.begin(), awaited_.end(), [](const auto& a) { return a->receipt.has_value(); });
  });
  CountReceipts();
}

void PaneTurn::CountReceipts() {
  for (const auto& a : std::exchange(awaited_, {})) {
    // A desktop that never answered: none of them is known to have landed.
    const platform::InputReceipt r = a->receipt.value_or(platform::InputReceipt{0, a->sent});
    clicks_ += r.landed;
    if (r.missed > 0) {
      Miss(r.missed, (r.missed == 1 ? "kliknięcie nie dotarło" : "kliknięcia nie dotarły") +
                         std::string(" do strony w punkt, w który celowano"));
    }
  }
}

void PaneTurn::Miss(int count, const std::string& what) {
  missed_ += count;
  if (miss_.empty()) miss_ = what;
  const std::string text = "Chybione (" + activity_ + "): " + std::to_string(count) + " — " + what;
  status_.SetCaption(text);
  ui::run_log::Skip(text);
}

void PaneTurn::AwaitDelivery() {
  auto delivered = std::make_shared<bool>(false);
  pane_.WhenInputDelivered([delivered] { *delivered = true; });
  RunLoop(kLongestInputWait, [delivered] { return *delivered; });
}

bool PaneTurn::Landed() {
  AwaitClicks();
  return missed_ == 0;
}

bool PaneTurn::Open(const std::string& address, unsigned at_least_ms) {
  page_ = address;
  if (!KeysFree()) return false;
  AwaitClicks();  // a click still on its way would land on the next page
  if (Stopping()) return false;
  // A key typed while they went in: the page stays under the user's typing.
  if (!KeysFree()) return false;
  pane_.Navigate(address);
  opened_ = pane_.LocationURL();
  const uint64_t start = ui::desktop::NowMs();
  if (at_least_ms) WaitUnlessStopping(at_least_ms, [] { return false; });
  const uint64_t waited = ui::desktop::NowMs() - start;
  if (pane_.Busy() && waited < kLongestPageWait) {
    WaitUnlessStopping(static_cast<unsigned>(kLongestPageWait - waited), [this] { return !pane_.Busy(); });
  }
  // A wait the stop cut short tells nothing of the site.
  if (Stopping()) return true;
  const platform::PaneDocument shown = pane_.Document();
  const SiteAnswer answer = AnswerTo(opened_, pane_.Busy(), shown);
  const std::string was = "otwarto " + ui::PathOf(opened_);
  std::string why;
  if (answer == SiteAnswer::SentElsewhere) why = was + ", jest " + ui::PathOf(shown.address);
  if (answer == SiteAnswer::Away) why = pane_.Busy() ? was + ", wciąż się wczytuje" : ui::WrongPage(opened_, shown);
  SiteAnswered(answer, shown.address, why);
  return true;
}

void PaneTurn::Wait(unsigned ms) { WaitUnlessStopping(ms, [] { return false; }); }

bool PaneTurn::KeysFree() {
  if (Skipped()) return false;
  if (!keys_free_since_) {
    if (TypedWithin(kTypingPause)) WaitUnlessStopping(period_ms_, [] { return !TypedWithin(kTypingPause); });
    if (TypedWithin(kTypingPause)) {
      typing_ = true;
      Skip("ktoś pisze");
      return false;
    }
    keys_free_since_ = ui::desktop::NowMs();
    return true;
  }
  if (TypedSince(*keys_free_since_)) {
    typing_ = true;
    Skip("ktoś pisze");
    return false;
  }
  return true;
}

bool PaneTurn::PointerFree() {
  if (Stopping()) return false;
  if (!KeysFree()) return false;
  // Clicks made inside the program do not share the pointer with the user.
  if (ui::desktop::ClicksInPane()) return true;
  if (UserMovedWithin(kHandsOff)) WaitUnlessStopping(period_ms_, [] { return !UserMovedWithin(kHandsOff); });
  if (Stopping()) return false;
  if (UserMovedWithin(kHandsOff)) {
    Skip("ktoś używa myszy");
    return false;
  }
  user_free_since_ = ui::desktop::NowMs();
  return true;
}

std::string PaneTurn::WrongDocument() {
  if (opened_.empty()) return "";
  const platform::PaneDocument shown = pane_.Document();
  if (sent_ > 0 && pane_.PageLoads() != page_loads_at_click_ && !shown.address.empty() &&
      !ui::SamePage(opened_, shown.address)) {
    // The game answered the turn's click with a page of its own: the next
    // click is meant for it, if it came whole, is of the turn's site and is
    // not where the site sends the pages it will not show (its login page).
    const std::string was = "otwarto " + ui::PathOf(page_) + ", jest ";
    if (!ui::OnSameSite(page_, shown.address)) {
      return "kliknięcie otworzyło stronę innej witryny: " + was + ui::PathOf(shown.address) + " innej witryny";
    }
    if (SiteSentTurnsTo(shown.address)) {
      const std::string why = "kliknięcie otworzyło stronę logowania: " + was + ui::PathOf(shown.address);
      SiteAnswered(SiteAnswer::SentElsewhere, shown.address, why);
      return why;
    }
    const std::string wrong = ui::WrongPage(shown.address, shown);
    if (!wrong.empty()) {
      if (AnswerTo(shown.address, false, shown) == SiteAnswer::Away) {
        SiteAnswered(SiteAnswer::Away, shown.address, wrong);
      }
      return wrong;
    }
    opened_ = shown.address;
    return "";
  }
  return ui::WrongPage(opened_, shown);
}

bool PaneTurn::OnOpenedPage() {
  if (Skipped() || Stopping()) return false;
  const std::string wrong = WrongDocument();
  if (wrong.empty()) return true;
  Skip(wrong);
  return false;
}

bool PaneTurn::Click(const std::function<int()>& x, const std::function<int()>& y, int clicks) {
  if (Skipped()) return false;
  if (Stopping()) {
    // Nothing more is pressed; the clicks made have reached the pane's
    // window (each was awaited), so the pointer may go home.
    PutPointerBack();
    return false;
  }
  if (!KeysFree()) {
    // The user types: a click would take the keyboard from their field.
    PutPointerBack();
    return false;
  }
  if (!ui::desktop::ClicksInPane() && UserMovedSince(user_free_since_)) {
    // The mouse is in the user's hand now: the program lets go of it.
    LeavePointerToUser();
    Skip("ktoś używa myszy");
    return false;
  }
  if (const std::string wrong = WrongDocument(); !wrong.empty()) {
    PutPointerBack();
    Skip(wrong);
    return false;
  }
  if (!bursting_) {
    bursting_ = true;
    ui::desktop::SetBurst(true);
  }
  const PointerTarget t = Locate(form_, x, y);
  const platform::Reach reach = pane_.ReachAt(form_, t.client, t.screen_x, t.screen_y);
  if (reach == platform::Reach::Reachable) {
    const ui::TPoint screen{static_cast<int>(t.screen_x), static_cast<int>(t.screen_y)};
    const platform::ClickSent made = clicks == 2 ? DoubleClickAt(screen) : ClickAt(screen);
    if (made == platform::ClickSent::PointerTaken) {
      // The user moved the mouse since the program last saw it.
      Skip("ktoś używa myszy");
      return false;
    }
    if (made != platform::ClickSent::Whole) {
      // Nothing (or only part of it) was pressed: a miss the desktop knew at once.
      Miss(1, made == platform::ClickSent::PointerOffTarget
                  ? "wskaźnik nie stanął w punkcie, w który celowano; nic nie naciśnięto"
                  : "system nie przyjął kliknięcia");
      return true;
    }
    ++sent_;
    page_loads_at_click_ = pane_.PageLoads();
    // Nothing moves the pointer before the pane's window has the click: a
    // window manager that grabs the press holds the release back, and a
    // move sent meanwhile would carry the release off with it. A click made
    // inside the program is the pane's window's as soon as it is made.
    if (!ui::desktop::ClicksInPane()) AwaitDelivery();
    return true;
  }
  PutPointerBack();
  Skip("kliknięcie w " + PointText(t.client) + " pominięte: " + ReachText(reach));
  return false;
}

bool PaneTurn::Click(ui::TPoint client, int clicks) {
  return Click([client] { return client.x; }, [client] { return client.y; }, clicks);
}

void PaneTurn::Skip(const std::string& why) {
  // Whatever the turn then found, it was stopped.
  if (Skipped() || Stopping()) return;
  skip_ = why;
  const std::string text = "Pominięto (" + activity_ + "): " + why;
  // Shown until the pane's next status text replaces it; while every
  // activity waits for the site, the status line says so instead.
  if (!WaitingForSite()) status_.SetCaption(text);
  ui::run_log::Skip(text);
}

}  // namespace rediv
