// State the cycles share for the whole run, module-level state of the main
// window's unit; all of it starts at zero (or empty) with each main window.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/control.h"

namespace rediv {

extern ui::TPoint CurrentPos;  // where the user's pointer was before a cycle moved it
extern ui::TPoint MousePos;    // the readout's last pointer sample
extern int32_t szlugpos;       // row counter of the pipe-lighting cycle
extern int32_t szlugstron;     // number of the next friends-list page
extern int32_t LastFriendsPage; // the friends-list page the walker opened last; 0: none yet

// Who has the pointer: where the program last put it, the readout's previous
// sample, and when the user last moved it.
struct PointerWatch {
  std::optional<ui::TPoint> last_set;
  std::optional<ui::TPoint> last_sample;
  std::optional<uint64_t> user_moved_at;
};
extern PointerWatch Watch;

// The arena's retries after a run that did not fight (skipped or missed):
// the delay of the next one, 0 when the last run fought or none was made.
struct ArenaRetryState {
  unsigned delay_ms = 0;
};
extern ArenaRetryState ArenaRetry;

void ResetCycleState();

}  // namespace rediv
