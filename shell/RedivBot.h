// The program's entry point, for any desktop.
#pragma once

#include "platform/backend.h"
#include "shell/panel_settings.h"

namespace rediv {

// How the program was asked to run (its command line).
struct StartOptions {
  // Clicks made inside the program for the pane (--background-clicks): the
  // pointer stays the user's and the window need not stay on top.
  bool background_clicks = false;
  // The side panel's settings given at start (--arena, --nick, ...).
  PanelSettings panel;
};

// Runs the program on a desktop. game_site_override is REDIV_GAME_SITE's
// value, or null when it is not set. Returns the process exit code: 1 when
// the desktop cannot click in the background it was asked to, or when
// another program already clicks with the real pointer on this desktop.
int RedivBot(platform::Backend& backend, const char* game_site_override, StartOptions options = {});

}  // namespace rediv
