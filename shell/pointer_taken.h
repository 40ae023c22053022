// Another program already clicks with the pointer on this desktop: two would
// take it from each other, so this one says so and does not start.
#pragma once

#include <ostream>

namespace rediv {

// The notice that stands in for the welcome notice then.
extern const char* const kPointerTakenText;

// The same words on err (a line each), then in the notice; returns when the
// user has closed it.
void TellPointerTaken(std::ostream& err);

}  // namespace rediv
