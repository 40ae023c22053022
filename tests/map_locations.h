// The game's map locations as tools/practice-site/map_locations.txt writes
// them down for the practice site and these tests alike (its path comes from
// tests/CMakeLists.txt as REDIV_MAP_LOCATIONS).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rediv::testing {

struct MapLocation {
  std::string id;    // in the fight page's address
  std::string item;  // as the location box lists it
};

// Every location, in the location box's order; none when the file cannot be read.
inline std::vector<MapLocation> ReadMapLocations() {
  std::vector<MapLocation> locations;
  std::ifstream in(REDIV_MAP_LOCATIONS);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    MapLocation location;
    if (!(fields >> location.id) || location.id[0] == '#') continue;
    std::getline(fields >> std::ws, location.item);
    locations.push_back(location);
  }
  return locations;
}

inline std::vector<std::string> ReadMapLocationItems() {
  std::vector<std::string> items;
  for (const auto& location : ReadMapLocations()) items.push_back(location.item);
  return items;
}

}  // namespace rediv::testing
