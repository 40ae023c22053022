// Whether the pane shows the page a turn opened, before the turn clicks on
// it: a site that logged the user out sends every page to its login page,
// and a site that is away leaves the engine's error page or an error of its
// own. A click on any of those is no click on the game.
#pragma once

#include <string>

#include "platform/backend.h"

namespace rediv::ui {

// The same site and path, and every query field of `opened` with its value.
// Letter case, a final slash, a fragment, http become https, "www." before
// the host or not, and query fields the site added do not count;
// percent-escapes are read, and "+" in a query is a space.
bool SamePage(const std::string& opened, const std::string& shown);

// The shown address is of the opened one's site, as SamePage takes it; and
// of its site and path, whatever either query holds.
bool OnSameSite(const std::string& opened, const std::string& shown);
bool SameSiteAndPath(const std::string& opened, const std::string& shown);

// Why the shown document is not the page opened, in the program's words
// ("" when it is): another page, an HTTP error, the engine's error page.
// Only paths are named: a query may hold the user's token. A desktop that
// cannot tell which document it shows is taken at its word.
std::string WrongPage(const std::string& opened, const platform::PaneDocument& shown);

// "/Game/Fight/Index/HARBOR/" of an address.
std::string PathOf(const std::string& address);

}  // namespace rediv::ui
