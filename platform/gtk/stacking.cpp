/*
 * Walks the list backwards, since its last child is the top one, and stops at the first that takes
 * the point.
 */
#include "platform/gtk/stacking.h"

#include <algorithm>

namespace rediv::platform::gtk {

namespace {

bool in_shape(const std::optional<std::vector<ScreenBox>>& shape, int x, int y) {
  // No shape leaves the outer box to decide; an empty list holds no point.
  return !shape || std::any_of(shape->begin(), shape->end(), [&](const ScreenBox& b) { return b.contains(x, y); });
}

}  // namespace

unsigned long uppermost_at(const std::vector<TopLevel>& children, int x, int y) {
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (it->mapped && it->outer.contains(x, y) && in_shape(it->bounding, x, y) && in_shape(it->input, x, y)) {
      return it->window;
    }
  }
  return 0;
}

}  // namespace rediv::platform::gtk
