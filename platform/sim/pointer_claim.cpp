/*
 * Lets one desktop at a time hold the display's pointer; its holder may ask again.
 */
#include "platform/sim/desktop.h"

namespace rediv::platform::sim {

bool SimDesktop::claim_pointer() {
  ++pointer_claims_asked;
  if (display->pointer_claimed_by && !HoldsPointerClaim()) return false;
  display->pointer_claimed_by = this;
  return true;
}

}  // namespace rediv::platform::sim
