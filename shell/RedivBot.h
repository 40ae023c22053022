// The program's entry point, for any desktop.
#pragma once

#include "platform/backend.h"

namespace rediv {

// Runs the program on a desktop. game_site_override is REDIV_GAME_SITE's
// value, or null when it is not set. Returns the process exit code.
int RedivBot(platform::Backend& backend, const char* game_site_override);

}  // namespace rediv
