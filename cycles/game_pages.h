// Addresses of the game pages the cycles open.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace rediv {

struct MapLocation {
  const char* item_text;  // as listed in the location box
  const char* path_id;    // in the fight page's address
};

inline constexpr std::array<MapLocation, 7> kMapLocations{{
    {"Oaza", "OASIS_OF_SOUTH_WIND"},
    {"Wioska Kabuzin", "VILLAGE_KABUZIM"},
    {"Wioska Beduinów", "BEDOUIN_CAMP"},
    {"Porty", "HARBOR"},
    {"Świątynia", "TEMPLE_DISTRICT"},
    {"Góry", "BURROW_OF_GUMBAR"},
    {"Ogrody Pałacowe", "PALACE_GARDEN"},
}};

std::string InboxPage();
std::string FightPage(const MapLocation& location);
std::string FriendsPage(int32_t page);
bool IsFriendsPage(const std::string& address);

// The friends-list page the walker opened last, which a pipe burst reopens
// when another page is shown; 0: none yet.
extern int32_t LastFriendsPage;

}  // namespace rediv
