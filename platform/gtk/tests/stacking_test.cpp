// The window a press at a screen point goes to, chosen from one look at the
// root window's children as the X server chooses it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gtk/stacking.h"

namespace rediv::platform::gtk {
namespace {

TEST(Stacking, TheUppermostMappedWindowHoldingThePointWithinItsShapesTakesThePress) {
  // Bottom first, as the server lists them.
  const std::vector<TopLevel> children = {
      {1, true, {0, 0, 1280, 1024}, std::nullopt, std::nullopt},      // a desktop window, no SHAPE
      {2, true, {100, 100, 400, 300}, {{{100, 100, 400, 300}}}, {{{100, 100, 400, 300}}}},
      {3, false, {150, 150, 100, 100}, {{{150, 150, 100, 100}}}, {{{150, 150, 100, 100}}}},  // unmapped
      // A window with a notch cut out of its bounding shape at its top left.
      {4, true, {300, 200, 100, 100}, {{{310, 200, 90, 10}, {300, 210, 100, 90}}}, {{{300, 200, 100, 100}}}},
      // Its input shape leaves out a shadow 20 pixels wide.
      {5, true, {600, 600, 140, 140}, {{{600, 600, 140, 140}}}, {{{620, 620, 100, 100}}}},
      // A full-screen overlay that takes no input at all.
      {6, true, {0, 0, 1280, 1024}, {{{0, 0, 1280, 1024}}}, {{}}},
  };
  const struct {
    int x, y;
    unsigned long window;
  } cases[] = {
      {10, 10, 1},    // only the desktop window
      {100, 100, 2},  // a window's top left corner is its own
      {499, 399, 2},  // and so is its last pixel
      {500, 399, 1},  // but not the next one right
      {499, 400, 1},  // nor the next one down
      {160, 160, 2},  // an unmapped window takes nothing
      {350, 250, 4},  // over 2: the upper one wins
      {305, 205, 2},  // the notch lets the press through to the window below
      {315, 205, 4},
      {610, 610, 1},  // the shadow is not the window's
      {650, 650, 5},
      {-1, 0, 0},     // off every window
  };
  for (const auto& c : cases) EXPECT_EQ(uppermost_at(children, c.x, c.y), c.window) << c.x << "," << c.y;
  EXPECT_EQ(uppermost_at({}, 10, 10), 0u);
}

}  // namespace
}  // namespace rediv::platform::gtk
