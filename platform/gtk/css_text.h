// CSS and Pango texts for the program's fonts and colours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace rediv::platform::gtk {

// "#rrggbb" for 0xRRGGBB.
std::string css_rgb(uint32_t rgb);

// The families to ask for, best first: Arial falls back on its metric twin
// Liberation Sans where Arial itself is not installed.
std::string pango_families(const std::string& family);  // "Arial,Liberation Sans"
std::string css_families(const std::string& family);    // "\"Arial\", \"Liberation Sans\""

// Declarations setting the font's family, pixel size, weight and colour.
std::string css_font(const platform::Font& font);

}  // namespace rediv::platform::gtk
