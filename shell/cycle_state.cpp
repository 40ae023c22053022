/*
 * Holds the cycles' shared variables and puts them, with the pointer watch and site wait, back to
 * their starting values.
 */
#include "shell/cycle_state.h"

#include "cycles/game_pages.h"
#include "cycles/pointer_actions.h"
#include "cycles/site_wait.h"

namespace rediv {

ui::TPoint CurrentPos;
ui::TPoint MousePos;
int32_t szlugpos = 0;
int32_t szlugstron = 0;
ArenaRetryState ArenaRetry;

void ResetCycleState() {
  CurrentPos = {};
  MousePos = {};
  szlugpos = 0;
  szlugstron = 0;
  LastFriendsPage = 0;
  ResetPointerWatch();
  ArenaRetry = {};
  ResetSiteWait();
}

}  // namespace rediv
