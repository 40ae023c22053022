/*
 * Builds the addresses of the game's pages on top of GameSite() and recognises a friends-list
 * address by its beginning.
 */
#include "cycles/game_pages.h"

#include "shell/game_site.h"

namespace rediv {

int32_t LastFriendsPage = 0;

std::string InboxPage() { return GameSite() + "/Game/Messages/ListMessages/?box=inbox&w=pl-world3"; }

std::string FightPage(const MapLocation& location) {
  return GameSite() + "/Game/Fight/Index/" + location.path_id + "/?w=pl-world3";
}

namespace {
const char* const kFriendsPath = "/Game/Social/Index/friend/?page=";
}

// A match must start at position 0; whatever follows "?page=" is not looked at, so any page number
// passes.
bool IsFriendsPage(const std::string& address) { return address.rfind(GameSite() + kFriendsPath, 0) == 0; }

std::string FriendsPage(int32_t page) {
  return GameSite() + "/Game/Social/Index/friend/?page=" + std::to_string(page) +
         "&w=pl-world3&box=inbox&order=od";
}

}  // namespace rediv
