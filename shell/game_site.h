// The game's web site: every game page address begins with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rediv {

// "http://" or "https://", a host and an optional port; no path, no trailing
// slash. Returns the address when it has that form.
std::optional<std::string> CheckGameSite(std::string_view address);

// The site the program uses: the build setting, or REDIV_GAME_SITE's value.
const std::string& GameSite();
void SetGameSite(std::string address);
std::string BuiltInGameSite();

std::string ForumAddress();

}  // namespace rediv
