#include "ui/reach.h"

#include <algorithm>
#include <limits>

namespace rediv::ui {
namespace {

using platform::Reach;

// The pane's bounds inside the form's client area.
bool OnLaidOutPane(const TRect& pane, int client_width, int client_height, TPoint p) {
  const int left = std::max(pane.left, 0), top = std::max(pane.top, 0);
  const int right = std::min(pane.left + pane.width, client_width);
  const int bottom = std::min(pane.top + pane.height, client_height);
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

bool FitsInt(int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

Reach ReachOfPeer(platform::BrowserPeer& peer, platform::Point screen) {
  switch (peer.session()) {
    case platform::Session::Own: break;
    case platform::Session::Locked: return Reach::SessionLocked;
    case platform::Session::ScreenSaver: return Reach::ScreenSaver;
    case platform::Session::Disconnected: return Reach::SessionDisconnected;
  }
  const platform::PaneWindowState window = peer.window_state();
  if (!window.shown) return Reach::WindowHidden;
  if (window.minimised) return Reach::WindowMinimised;
  if (!window.takes_input) return Reach::WindowDisabled;
  if (!peer.on_visible_area(screen)) return Reach::OutsidePane;
  if (!peer.on_monitor(screen)) return Reach::OffScreen;
  switch (peer.uppermost_at(screen)) {
    case platform::Uppermost::Pane: return Reach::Reachable;
    case platform::Uppermost::Nothing: return Reach::OutsidePane;
    case platform::Uppermost::OtherWindow: break;
  }
  return Reach::Covered;
}

}  // namespace

Reach ReachOf(platform::BrowserPeer* peer, const TRect& pane, int client_width, int client_height, TPoint client,
              int64_t screen_x, int64_t screen_y) {
  if (!OnLaidOutPane(pane, client_width, client_height, client)) return Reach::OutsidePane;
  if (!FitsInt(screen_x) || !FitsInt(screen_y)) return Reach::OffScreen;
  if (!peer) return Reach::WindowHidden;
  return ReachOfPeer(*peer, {static_cast<int>(screen_x), static_cast<int>(screen_y)});
}

}  // namespace rediv::ui
