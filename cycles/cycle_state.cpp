/*
 * Defines the state the cycles share between turns and puts it, with the pointer watch, back to
 * its starting values.
 */
#include "cycles/cycle_state.h"

#include "cycles/pointer_actions.h"

namespace rediv {

ui::TPoint CurrentPos;
ui::TPoint MousePos;
int32_t szlugpos = 0;
int32_t szlugstron = 0;
int32_t LastFriendsPage = 0;

void ResetCycleState() {
  CurrentPos = {};
  MousePos = {};
  szlugpos = 0;
  szlugstron = 0;
  LastFriendsPage = 0;
  ResetPointerWatch();
}

}  // namespace rediv
