#include "shell/cycle_state.h"

namespace rediv {

ui::TPoint CurrentPos;
ui::TPoint MousePos;
int32_t szlugpos = 0;
int32_t szlugstron = 0;
int32_t LastFriendsPage = 0;
PointerWatch Watch;
ArenaRetryState ArenaRetry;

void ResetCycleState() {
  CurrentPos = {};
  MousePos = {};
  szlugpos = 0;
  szlugstron = 0;
  LastFriendsPage = 0;
  Watch = {};
  ArenaRetry = {};
}

}  // namespace rediv
