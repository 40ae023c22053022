#include "platform/gtk/pane_loads.h"

namespace rediv::platform::gtk {

void LoadEnds::requested(const std::string& address) {
  requested_ = address;
  ++unended_;
  awaiting_ = true;
}

// Cut short by a newer navigation when that one is for another address or
// is one more request still to end; otherwise the newest load itself was
// stopped, and its end is the one due.
void LoadEnds::cancelled(const std::string& address) {
  cut_short_ = address != requested_ || unended_ > 1;
  if (cut_short_ && unended_ > 1) --unended_;
}

bool LoadEnds::ended(bool engine_still_loading) {
  const bool cut_short = cut_short_;
  cut_short_ = false;
  if (cut_short || engine_still_loading || !awaiting_) return false;
  reported();
  return true;
}

bool LoadEnds::abandoned() {
  cut_short_ = false;
  if (!awaiting_) return false;
  reported();
  return true;
}

void LoadEnds::reported() {
  awaiting_ = false;
  unended_ = 0;
}

}  // namespace rediv::platform::gtk
