// How far from the point the program put the pointer at Windows may report
// it back, when it scales the program's window. The program is not
// DPI-aware, so its positions are its own points, and at 125 % or 150 %
// Windows maps each point to the screen's pixels and back again, truncating
// or rounding: a point spans more than one pixel, and a position read back
// (GetCursorPos, a mouse hook's point) can come out one point off. At 100 %
// a point is a pixel and nothing is off. No Windows headers: the tests
// compile it on Linux.
#pragma once

#include <cstdlib>

#include "platform/backend.h"

namespace rediv::platform::win32 {

// In each direction, the points a read-back position may be off.
struct Slack {
  int x = 0;
  int y = 0;
  friend bool operator==(const Slack&, const Slack&) = default;
};

// The slack on a monitor that the program sees logical_* points wide and
// high, and that has physical_* pixels: one point where a point spans more
// than a pixel, none where it is a pixel.
inline Slack scaling_slack(int logical_width, int logical_height, int physical_width, int physical_height) {
  return {physical_width > logical_width ? 1 : 0, physical_height > logical_height ? 1 : 0};
}

// Whether a position read back stands where the pointer was put, give or take the slack.
inline bool stands_at(Point aim, Point at, Slack slack) {
  return std::abs(at.x - aim.x) <= slack.x && std::abs(at.y - aim.y) <= slack.y;
}

}  // namespace rediv::platform::win32
