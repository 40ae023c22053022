#include "ui/reach.h"

#include <algorithm>
#include <limits>

namespace rediv::ui {
namespace {

using platform::InputMode;
using platform::Reach;

// The rule, a row a fact in the order they are asked, and whether the fact
// stops a click made with the real pointer and one made inside the program
// for the pane.
struct Row {
  Reach reach;
  bool real_pointer;
  bool in_pane;
};
constexpr Row kRule[] = {
    // Off the laid-out pane, beyond the int range: no pane point to aim at.
    {Reach::OutsidePane, true, true},
    {Reach::OffScreen, true, true},
    // Input elsewhere: a locked session takes the real pointer's presses; a
    // pane whose session is locked or gone is not clicked either way.
    {Reach::SessionLocked, true, true},
    {Reach::ScreenSaver, true, true},
    {Reach::SessionDisconnected, true, true},
    {Reach::WindowHidden, true, true},
    // An iconified window still has its pane: the engine takes events made
    // for it (measured on Linux, see docs/desktops.md).
    {Reach::WindowMinimised, true, false},
    // A modal box's grab takes the pane's input, however it is made.
    {Reach::WindowDisabled, true, true},
    // The window stack decides only where the real pointer presses.
    {Reach::Covered, true, false},
};

bool StopsIn(const Row& row, InputMode mode) { return mode == InputMode::InPane ? row.in_pane : row.real_pointer; }

// The pane's bounds inside the form's client area.
bool OnLaidOutPane(const TRect& pane, int client_width, int client_height, TPoint p) {
  // The pane clipped to the client area, right and bottom edges excluded: left 10 and width 100
  // take x from 10 to 109. A pane wholly outside leaves an empty range, so no point matches.
  const int left = std::max(pane.left, 0), top = std::max(pane.top, 0);
  const int right = std::min(pane.left + pane.width, client_width);
  const int bottom = std::min(pane.top + pane.height, client_height);
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

bool FitsInt(int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

Reach ReachOfPeer(platform::BrowserPeer& peer, platform::Point screen, InputMode mode) {
  const auto stops = [mode](Reach r) { return Stops(r, mode); };
  if (stops(Reach::SessionLocked) || stops(Reach::ScreenSaver) || stops(Reach::SessionDisconnected)) {
    switch (peer.session()) {
      case platform::Session::Own: break;
      case platform::Session::Locked:
        if (stops(Reach::SessionLocked)) return Reach::SessionLocked;
        break;
      case platform::Session::ScreenSaver:
        if (stops(Reach::ScreenSaver)) return Reach::ScreenSaver;
        break;
      case platform::Session::Disconnected:
        if (stops(Reach::SessionDisconnected)) return Reach::SessionDisconnected;
        break;
    }
  }
  const platform::PaneWindowState window = peer.window_state();
  if (!window.shown && stops(Reach::WindowHidden)) return Reach::WindowHidden;
  if (window.minimised && stops(Reach::WindowMinimised)) return Reach::WindowMinimised;
  if (!window.takes_input && stops(Reach::WindowDisabled)) return Reach::WindowDisabled;
  // An iconified window is drawn nowhere (Windows even moves it off every
  // monitor, to -32000): its laid-out pane is what counts.
  if (!window.minimised && !peer.on_visible_area(screen)) return Reach::OutsidePane;
  if (!window.minimised && !peer.on_monitor(screen)) return Reach::OffScreen;
  if (!stops(Reach::Covered)) return Reach::Reachable;
  switch (peer.uppermost_at(screen)) {
    case platform::Uppermost::Pane: return Reach::Reachable;
    case platform::Uppermost::Nothing: return Reach::OutsidePane;
    case platform::Uppermost::OtherWindow: break;
  }
  return Reach::Covered;
}

}  // namespace

bool Stops(Reach reach, InputMode mode) {
  for (const Row& row : kRule) {
    if (row.reach == reach) return StopsIn(row, mode);
  }
  return false;
}

Reach ReachOf(platform::BrowserPeer* peer, const TRect& pane, int client_width, int client_height, TPoint client,
              int64_t screen_x, int64_t screen_y, InputMode mode) {
  if (!OnLaidOutPane(pane, client_width, client_height, client)) return Reach::OutsidePane;
  if (!FitsInt(screen_x) || !FitsInt(screen_y)) return Reach::OffScreen;
  if (!peer) return Reach::WindowHidden;
  return ReachOfPeer(*peer, {static_cast<int>(screen_x), static_cast<int>(screen_y)}, mode);
}

}  // namespace rediv::ui
