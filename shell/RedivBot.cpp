/*
 * Settles everything the forms depend on, then builds them and runs the application until it ends.
 * The game site and the input mode come first, because Form1's constructor reads GameSite() for
 * its default address and ClicksInPane() for its window style. A rejected site override ends the
 * run with 2 before any application exists.
 */
#include "shell/RedivBot.h"

#include <iostream>

#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "shell/activities.h"
#include "shell/game_site.h"
#include "shell/keep_awake.h"
#include "shell/pointer_taken.h"
#include "ui/application.h"
#include "ui/run_log.h"

namespace rediv {

int RedivBot(platform::Backend& backend, const char* game_site_override, StartOptions options) {
  if (game_site_override) {
    auto site = CheckGameSite(game_site_override);
    if (!site) {
      backend.report_fatal(std::string("REDIV_GAME_SITE must be \"http://\" or \"https://\" followed by a host "
                                       "and an optional port, with no path and no trailing slash (it is \"") +
                           game_site_override + "\").");
      return 2;
    }
    SetGameSite(*site);
  } else {
    SetGameSite(BuiltInGameSite());
  }

  ui::run_log::SetActivities(ActivityNames());
  ui::run_log::SetTicks([&backend] { return backend.now_ms(); });
  {
    ui::TApplication application(backend);
    application.Initialize();
    application.SetTitle("Rediv Bot");
    if (options.background_clicks && !application.SetInputMode(platform::InputMode::InPane)) {
      backend.report_fatal("Clicks in the background (--background-clicks) are not available on this desktop yet.");
      return 1;
    }
    // Claimed only when the real pointer does the clicking; background clicks leave it to the
    // user.
    if (!options.background_clicks && !backend.claim_pointer()) {
      TellPointerTaken(std::cerr);
      return 1;
    }
    application.CreateForm(Form1, options.panel);
    application.CreateForm(Form2);
    AwakeWhileTicked awake(backend, ActivityBoxes(*Form1));
    application.Run();
  }
  ui::run_log::Flush();
  // The tick callback holds a reference to backend, which belongs to the caller, so it is dropped
  // before returning.
  ui::run_log::SetTicks(nullptr);
  Form1 = nullptr;
  Form2 = nullptr;
  return 0;
}

}  // namespace rediv
