// State the cycles share for the whole run, module-level state of the main
// window's unit; all of it starts at zero (or empty) with each main window.
#pragma once

#include <cstdint>

#include "ui/control.h"

namespace rediv {

extern ui::TPoint CurrentPos;  // where the user's pointer was before a cycle moved it
extern ui::TPoint MousePos;    // the readout's last pointer sample
extern int32_t szlugpos;       // row counter of the pipe-lighting cycle
extern int32_t szlugstron;     // number of the next friends-list page

// The arena's retries after a run that did not fight (skipped or missed):
// the delay of the next one, 0 when the last run fought or none was made.
struct ArenaRetryState {
  unsigned delay_ms = 0;
  bool held = false;  // a run fell due while every activity waited for the site
};
extern ArenaRetryState ArenaRetry;

// This state and the cycles' own (the pointer watch, the friends page last
// opened, the wait for the site), for a new main window.
void ResetCycleState();

}  // namespace rediv
