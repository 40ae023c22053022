// State the cycles share for the whole run; all of it starts at zero.
#pragma once

#include <cstdint>

#include "ui/control.h"

namespace rediv {

extern ui::TPoint CurrentPos;  // where the user's pointer was before a cycle moved it
extern ui::TPoint MousePos;    // the readout's last pointer sample
extern int32_t szlugpos;       // row counter of the pipe-lighting cycle
extern int32_t szlugstron;     // number of the next friends-list page
extern int32_t LastFriendsPage; // the friends-list page the walker opened last; 0: none yet

void ResetCycleState();

}  // namespace rediv
