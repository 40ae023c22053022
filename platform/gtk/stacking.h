// The X server's own choice of the window that takes a press at a screen
// point, made from one look at the root window's children: the first of
// them from the top that is mapped and holds the point within its border
// and its bounding and input shapes (what TranslateCoordinates answers).
#pragma once

#include <optional>
#include <vector>

namespace rediv::platform::gtk {

struct ScreenBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct TopLevel {
  unsigned long window = 0;
  bool mapped = false;
  ScreenBox outer;  // border included
  // Root coordinates; none for a window without one (or a server without
  // the SHAPE extension).
  std::optional<std::vector<ScreenBox>> bounding;
  std::optional<std::vector<ScreenBox>> input;
};

// children: the root's children bottom first, as QueryTree lists them.
// 0 when none holds the point.
unsigned long uppermost_at(const std::vector<TopLevel>& children, int x, int y);

}  // namespace rediv::platform::gtk
