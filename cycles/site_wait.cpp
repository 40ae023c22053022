#include "cycles/site_wait.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cycles/game_pages.h"
#include "cycles/pane_turn.h"
#include "shell/Unit1.h"
#include "shell/activities.h"
#include "shell/cycle_state.h"
#include "ui/desktop.h"
#include "ui/page_check.h"
#include "ui/run_log.h"

namespace rediv {
namespace {

constexpr unsigned kFirstTry = 20000;    // after the site first said no, doubling
constexpr unsigned kLongestTry = 600000;  // the arena's beat
const char* const kWho = "strona";      // the log's column for the lines about the site

struct SiteWaitState {
  bool waiting = false;
  uint64_t since_ms = 0;
  uint64_t next_try_ms = 0;
  unsigned delay_ms = 0;
  std::vector<std::string> sent_to;  // pages the site sent a turn's page to
};
SiteWaitState Wait;

std::string Duration(uint64_t ms) {
  const uint64_t s = (ms + 500) / 1000;
  const uint64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
  if (h > 0) return std::to_string(h) + " h " + std::to_string(m) + " min";
  if (m > 0) return std::to_string(m) + " min " + std::to_string(sec) + " s";
  return std::to_string(sec) + " s";
}

void Say(const std::string& text) {
  ui::run_log::Notice(kWho, text);
  // Until the pane's next status text replaces it.
  if (Form1) Form1->Label10->SetCaption(text);
}

void Begin(SiteAnswer answer, const std::string& why) {
  Wait.waiting = true;
  Wait.since_ms = ui::desktop::NowMs();
  Wait.delay_ms = kFirstTry;
  Wait.next_try_ms = Wait.since_ms + kFirstTry;
  if (answer == SiteAnswer::SentElsewhere) {
    const std::string text = "Strona prosi o zalogowanie (" + why +
                             "): czynności czekają, aż zalogujesz się w oknie bota, i wrócą same";
    Say(text);
    ui::desktop::RequestAttention("Rediv Bot: strona prosi o zalogowanie", text);
  } else {
    Say("Strona nie działa (" + why + "): czynności czekają i wrócą same, gdy strona wróci");
  }
}

void End() {
  Wait.waiting = false;
  Say("Strony czynności znów się otwierają: wznowiono je po " + Duration(ui::desktop::NowMs() - Wait.since_ms) +
      " czekania");
  ui::desktop::EndAttention();
  // The arena backed off or missed its run meanwhile: its next run comes now.
  if ((ArenaRetry.delay_ms != 0 || ArenaRetry.held) && Form1) {
    ArenaRetry = {};
    Form1->Timer1->SetInterval(ActivityOf(&TForm1::Timer1Timer).first_ms);
  }
}

// A page one of the activities opens.
bool ActivityPage(const TForm1& form, const std::string& address) {
  if (ui::SamePage(form.Edit1->Text(), address) || ui::SamePage(InboxPage(), address)) return true;
  if (ui::SameSiteAndPath(FriendsPage(1), address)) return true;
  return std::any_of(kMapLocations.begin(), kMapLocations.end(),
                     [&](const MapLocation& l) { return ui::SamePage(FightPage(l), address); });
}

}  // namespace

SiteAnswer AnswerTo(const std::string& opened, bool still_loading, const platform::PaneDocument& shown) {
  if (still_loading) return SiteAnswer::Away;
  if (!shown.told) return SiteAnswer::Page;
  if (shown.error_page || shown.http_status >= 500) return SiteAnswer::Away;
  if (shown.address.empty() || shown.http_status >= 400) return SiteAnswer::Other;
  return ui::SamePage(opened, shown.address) ? SiteAnswer::Page : SiteAnswer::SentElsewhere;
}

bool MayOpenPages() {
  if (!Wait.waiting) return true;
  const uint64_t now = ui::desktop::NowMs();
  // The page in the pane is the user's while they use it (a login typed).
  if (now < Wait.next_try_ms || UserAtThePane()) return false;
  Wait.delay_ms = std::min(2 * Wait.delay_ms, kLongestTry);
  Wait.next_try_ms = now + Wait.delay_ms;
  return true;
}

void SiteAnswered(SiteAnswer answer, const std::string& shown, const std::string& why) {
  switch (answer) {
    case SiteAnswer::Page:
      if (Wait.waiting) End();
      return;
    case SiteAnswer::SentElsewhere:
      if (!SiteSentTurnsTo(shown)) Wait.sent_to.push_back(shown);
      [[fallthrough]];
    case SiteAnswer::Away:
      if (!Wait.waiting) Begin(answer, why);
      return;
    case SiteAnswer::Other:
      return;
  }
}

bool WaitingForSite() { return Wait.waiting; }

bool SiteSentTurnsTo(const std::string& address) {
  return std::any_of(Wait.sent_to.begin(), Wait.sent_to.end(),
                     [&](const std::string& page) { return ui::SameSiteAndPath(page, address); });
}

void ResetSiteWait() { Wait = {}; }

// The player logged in and the site sent them back to an activity's page, or
// a page of one opened as itself some other way: the wait is over.
void TForm1::WebBrowser1DocumentComplete() {
  if (!Wait.waiting) return;
  const platform::PaneDocument shown = WebBrowser1->Document();
  if (!shown.told || shown.error_page || shown.http_status >= 400 || shown.address.empty()) return;
  if (ActivityPage(*this, shown.address)) SiteAnswered(SiteAnswer::Page, shown.address, "");
}

}  // namespace rediv
