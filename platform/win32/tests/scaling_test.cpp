// The pointer checks on a window Windows scales (the program is not
// DPI-aware): a position read back through the scaling, truncating or
// rounding, still stands at every point the activities click, at 100 % to
// 200 % and on the second of two monitors of different scale; a pointer the
// user moved a little further is still told apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win32/absolute_move.h"
#include "platform/win32/scaling.h"

namespace rediv::platform::win32 {
namespace {

enum class Mapping { Truncates, Rounds };

// v * num / den, truncated or rounded half up (v >= 0).
int64_t Map(int64_t v, int64_t num, int64_t den, Mapping m) {
  return m == Mapping::Truncates ? v * num / den : (2 * v * num + den) / (2 * den);
}

// A monitor as the program sees it and as it is.
struct Monitor {
  int left, top, width, height;  // the program's points
  int pixel_left, pixel_top;     // where its pixels begin
  int percent;                   // the scale
  int pixel_width() const { return width * percent / 100; }
  int pixel_height() const { return height * percent / 100; }
};

// Where the pointer ends up on the screen for a point, and what Windows
// reports back for that pixel. A position set directly lands on the pixel
// the point maps to; the program's absolute move is a normalised coordinate
// (absolute_move.h) over the monitor's points, which Windows maps onto its
// pixels.
int64_t ToPixel(int p, int origin, int extent, int pixel_origin, int percent, Mapping m, bool absolute_move) {
  if (!absolute_move) return pixel_origin + Map(p - origin, percent, 100, m);
  const int32_t n = normalised_coordinate(p, origin, extent);
  return pixel_origin + Map(n, static_cast<int64_t>(extent) * percent / 100, 65536, m);
}
int64_t Back(int64_t pixel, int origin, int pixel_origin, int percent, Mapping m) {
  return origin + Map(pixel - pixel_origin, 100, percent, m);
}
Point RoundTrip(Point p, const Monitor& s, Mapping m, bool absolute_move) {
  return {static_cast<int>(Back(ToPixel(p.x, s.left, s.width, s.pixel_left, s.percent, m, absolute_move), s.left,
                                s.pixel_left, s.percent, m)),
          static_cast<int>(Back(ToPixel(p.y, s.top, s.height, s.pixel_top, s.percent, m, absolute_move), s.top,
                                s.pixel_top, s.percent, m))};
}

Slack SlackOf(const Monitor& s) { return scaling_slack(s.width, s.height, s.pixel_width(), s.pixel_height()); }

// The pane's part of the client area: every point the activities click lies
// in it (the pipe rows, the light and fight buttons, and any arena position typed).
constexpr int kPaneWidth = 857, kPaneHeight = 649;

struct Screen {
  const char* story;
  Monitor window_on;
  // The absolute move is a normalised coordinate over the whole virtual
  // desktop; with monitors of different scale Windows' way of mapping that
  // for a program that is not DPI-aware is not modelled here (a move it
  // lands elsewhere is refused before anything is pressed).
  bool absolute_move_modelled = true;
};

std::vector<Screen> Screens() {
  std::vector<Screen> screens;
  // One monitor at each scale: 1920 x 1080 pixels, and 3840 x 2160 at the
  // scales that would leave the window too little room on that.
  for (int percent : {100, 125, 150, 175, 200}) {
    const int w = percent > 150 ? 3840 : 1920, h = percent > 150 ? 2160 : 1080;
    screens.push_back({"one monitor", {0, 0, w * 100 / percent, h * 100 / percent, 0, 0, percent}});
  }
  // Beside a 1920 x 1080 primary monitor at 100 %, a second one at its own
  // scale (2400 x 1350 pixels at 150 %, 2800 x 1575 at 175 %), the window on it.
  screens.push_back({"the second of two monitors", {1920, 0, 1600, 900, 1920, 0, 150}, false});
  screens.push_back({"the second of two monitors", {1920, 0, 1600, 900, 1920, 0, 175}, false});
  return screens;
}

TEST(Scaling, EveryClickPointPassesTheChecksAtEveryScale) {
  for (const Screen& setup : Screens()) {
    const Monitor& s = setup.window_on;
    const Slack slack = SlackOf(s);
    EXPECT_EQ(slack, (s.percent == 100 ? Slack{0, 0} : Slack{1, 1})) << s.percent;
    const Point client{s.left + 34, s.top + 30};  // the client area's corner on that monitor
    for (Mapping m : {Mapping::Truncates, Mapping::Rounds}) {
      for (bool absolute_move : {false, true}) {
        if (absolute_move && !setup.absolute_move_modelled) continue;
        int refused = 0, off = 0;
        for (int y = 0; y < kPaneHeight; ++y) {
          for (int x = 0; x < kPaneWidth; ++x) {
            const Point aim{client.x + x, client.y + y};
            const Point read = RoundTrip(aim, s, m, absolute_move);
            off += !(read == aim);
            refused += !stands_at(aim, read, slack);
          }
        }
        EXPECT_EQ(refused, 0) << setup.story << " at " << s.percent << " %, "
                              << (m == Mapping::Truncates ? "truncating" : "rounding")
                              << (absolute_move ? ", the absolute move" : ", the position set") << "; " << off
                              << " read back off";
      }
    }
  }
}

TEST(Scaling, WithoutTheSlackAScaledWindowRefusesPointsOnTarget) {
  // What the exact check did at 125 %, truncating: points one off all night.
  const Monitor s{0, 0, 1536, 864, 0, 0, 125};
  int off = 0;
  for (int x = 0; x < kPaneWidth; ++x) off += RoundTrip({x, 300}, s, Mapping::Truncates, false).x != x;
  EXPECT_GT(off, kPaneWidth / 10);
}

TEST(Scaling, APointerTheUserMovedIsStillToldApart) {
  for (const Screen& setup : Screens()) {
    const Monitor& s = setup.window_on;
    const Slack slack = SlackOf(s);
    const Point aim{s.left + 34 + 280, s.top + 30 + 424};  // the light button
    // A few pixels of the user's hand, past the slack in either direction,
    // as Windows reports them back.
    for (int by : {slack.x + 1, slack.x + 3, -(slack.x + 1), -(slack.x + 3)}) {
      for (Mapping m : {Mapping::Truncates, Mapping::Rounds}) {
        EXPECT_FALSE(stands_at(aim, RoundTrip({aim.x + by, aim.y}, s, m, false), slack) &&
                     stands_at(aim, RoundTrip({aim.x, aim.y + by}, s, m, false), slack))
            << s.percent << " %, by " << by;
      }
    }
  }
  EXPECT_FALSE(stands_at({100, 100}, {101, 100}, scaling_slack(1920, 1080, 1920, 1080))) << "at 100 % a pixel counts";
}

}  // namespace
}  // namespace rediv::platform::win32
