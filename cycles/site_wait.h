// While the site will not give the activities their pages, they all wait
// together. A site that sends a turn's page to another page (its login page:
// the session ended) leaves that page in the pane for the player, and one
// that is away (no answer, an engine's error page, a 5xx) gets nothing but a
// try now and then: every activity's tick then opens nothing, except one
// activity's page tried at a backing-off pace (20 s, 40 s, ... up to ten
// minutes), never while the user is at the pane. The first page of an
// activity that opens as itself, whoever opened it, lets every activity go on.
#pragma once

#include <string>

#include "platform/backend.h"

namespace rediv {

class TForm1;

// What the site answered to a page a turn opened.
enum class SiteAnswer {
  Page,           // the page itself (or a desktop that cannot tell)
  SentElsewhere,  // another page, answered without an error: the login page
  Away,           // nothing, or still loading after the turn's wait, or a 5xx
  Other,          // anything else (a 404): the site is there
};
SiteAnswer AnswerTo(const std::string& opened, bool still_loading, const platform::PaneDocument& shown);

// A turn that would open a page asks first: true when nothing holds the
// activities up, or when it is the one to try the site now.
bool MayOpenPages();
// What the site answered to a page a turn opened (or a turn's click opened);
// why: the turn's words for it. Starts the wait, or ends it.
void SiteAnswered(SiteAnswer answer, const std::string& shown, const std::string& why);
// Whether the activities are waiting for the site.
bool WaitingForSite();
// The site sent a turn's page to this page in this run (its login page).
bool SiteSentTurnsTo(const std::string& address);

// For a new main window: nothing waits, no page is known as the login page.
void ResetSiteWait();

}  // namespace rediv
