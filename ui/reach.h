// Whether a press at a point would reach the browser pane: the one rule,
// decided here from what the desktop tells of the pane's window and the
// point (platform::BrowserPeer's facts), in this order:
//   the point off the pane as the program laid it out, or beyond any screen;
//   the session not the user's (locked, its input elsewhere, disconnected);
//   the window hidden, minimised, taking no input (a box is open);
//   the point off the pane's area as the desktop draws it, or off a monitor;
//   another window uppermost at the point.
// The rule has a column for each way of clicking (platform::InputMode): a
// click made inside the program for the pane does not go through the window
// stack, so another window over the point does not stop it (see the table in
// reach.cpp). A fact whose row stops no click in the mode is not asked.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "ui/control.h"

namespace rediv::ui {

// Whether the fact behind `reach` stops a click made in this mode.
bool Stops(platform::Reach reach, platform::InputMode mode);

// peer: the pane's (null when the desktop has none); pane: its bounds in the
// client area of client_width x client_height; client: the point there, and
// screen_x, screen_y its screen point, computed wide (a setting may push it
// past the int range).
platform::Reach ReachOf(platform::BrowserPeer* peer, const TRect& pane, int client_width, int client_height,
                        TPoint client, int64_t screen_x, int64_t screen_y,
                        platform::InputMode mode = platform::InputMode::RealPointer);

}  // namespace rediv::ui
