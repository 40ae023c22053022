// The X/Y readout on a desktop that tells the program of the pointer's
// moves: it reads the pointer when told, at most once a frame, and not at
// all while the pointer is still. (On a desktop that does not tell, the
// readout's 10 ms timer: cycles_pointer_test.cpp.)
#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "cycles/pointer_actions.h"
#include "program_fixture.h"
#include "shell/cycle_state.h"
#include "ui/desktop.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;

constexpr unsigned kFrameMs = 16;

class ReadoutMotionTest : public ProgramTest {
 protected:
  ReadoutMotionTest() { desktop.tells_pointer_moves = true; }
  size_t Queries() const { return desktop.OpsOf({PointerOp::Query}).size(); }
  std::pair<std::string, std::string> Shown() { return {C("Label1").ShownText(), C("Label2").ShownText()}; }
  bool FrameRunning() const {
    const auto intervals = desktop.TimerIntervals();
    return std::count(intervals.begin(), intervals.end(), kFrameMs) > 0;
  }
};

TEST_F(ReadoutMotionTest, ShowsThePointerAtStartAndAfterEachMoveWithinAFrame) {
  struct Case {
    Point origin;
    Point pointer;
    const char* x;
    const char* y;
  };
  const Case cases[] = {
      {{34, 203}, {34, 203}, "0", "0"},      // the client area's top-left corner
      {{34, 203}, {33, 203}, "-1", "0"},     // one pixel left of it
      {{34, 203}, {34, 202}, "0", "-1"},     // one pixel above it
      {{34, 203}, {1193, 851}, "1159", "648"},  // the client area's bottom-right pixel
      {{34, 203}, {1900, 1000}, "1866", "797"}, // off the window, right of and below it
      {{-1200, 5}, {0, 0}, "1200", "-5"},    // a window on a screen left of the main one
  };
  desktop.MoveUserPointer({700, 450});
  Run([&] {
    desktop.Advance(kFrameMs);
    EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{"666", "247"})) << "where the pointer stood at start";
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "pointer " << c.pointer.x << "," << c.pointer.y);
      desktop.Advance(1000);  // still a while: the next move starts a new frame
      desktop.SetClientOrigin(c.origin);
      desktop.MoveUserPointer(c.pointer);
      desktop.Advance(0);
      EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{c.x, c.y})) << "a first move is shown at once";
      EXPECT_EQ(MousePos, c.pointer);
    }
  });
}

TEST_F(ReadoutMotionTest, StillPointerCostsNothing) {
  Run([&] {
    desktop.MoveUserPointer({200, 300});
    desktop.Advance(100);
    const size_t queries = Queries();
    const uint64_t origins = desktop.client_origin_queries;
    const int redraws = C("Label1").label_updates + C("Label2").label_updates;
    EXPECT_FALSE(FrameRunning()) << "no frame timer is left running after the move";
    desktop.Advance(60 * 1000);
    EXPECT_EQ(Queries(), queries) << "no pointer reading in a minute of stillness";
    EXPECT_EQ(desktop.client_origin_queries, origins);
    EXPECT_EQ(C("Label1").label_updates + C("Label2").label_updates, redraws);
    EXPECT_FALSE(FrameRunning());
    EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{"166", "97"}));
  });
}

TEST_F(ReadoutMotionTest, AStreamOfMovesIsReadOnceAFrameAndShownAFrameLateAtMost) {
  Run([&] {
    desktop.Advance(1000);
    const size_t before = Queries();
    // The user drags the mouse for half a second, told a move every millisecond.
    std::deque<std::pair<uint64_t, std::pair<std::string, std::string>>> recent;  // what the labels may show
    constexpr int kMoves = 500;
    for (int i = 1; i <= kMoves; ++i) {
      const Point p{100 + i, 600 - i};
      desktop.MoveUserPointer(p);
      recent.push_back({desktop.Now(), {std::to_string(p.x - 34), std::to_string(p.y - 203)}});
      while (desktop.Now() - recent.front().first > kFrameMs) recent.pop_front();
      desktop.Advance(1);
      const auto shown = Shown();
      ASSERT_TRUE(std::any_of(recent.begin(), recent.end(), [&](const auto& r) { return r.second == shown; }))
          << "at move " << i << " the readout shows " << shown.first << "," << shown.second
          << ", where the pointer was more than a frame ago";
    }
    const size_t reads = Queries() - before;
    EXPECT_LE(reads, kMoves / kFrameMs + 2u) << "one reading a frame, however many moves it is told";
    EXPECT_GE(reads, kMoves / kFrameMs - 1u);
    desktop.Advance(kFrameMs);
    EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{std::to_string(100 + kMoves - 34),
                                                            std::to_string(600 - kMoves - 203)}))
        << "the last move is shown by the end of its frame";
    desktop.Advance(kFrameMs);
    EXPECT_FALSE(FrameRunning()) << "the frames end with the moves";
  });
}

TEST_F(ReadoutMotionTest, TellsTheUsersMovesFromTheProgramsOwn) {
  Run([&] {
    desktop.Advance(1000);
    MovePointer({640, 480});  // the program's own move is told like any other
    desktop.Advance(kFrameMs);
    EXPECT_EQ(MousePos, (Point{640, 480}));
    EXPECT_FALSE(UserMovedWithin(1000)) << "the program's move is not the user's hand";

    desktop.Advance(1000);
    desktop.MoveUserPointer({641, 480});
    desktop.Advance(1);
    EXPECT_TRUE(UserMovedWithin(2)) << "the user's move is seen when it is told";
  });
}

// Nothing wakes the program while the pointer is still, so a turn that
// waits for the user's hand to have been off the mouse for two seconds must
// be woken to see the time has passed: its burst begins then, not at the
// next event (the user's next move, which a user who moves every two
// seconds and a bit always makes first).
TEST_F(ReadoutMotionTest, ATurnWaitingForTheHandBeginsOnceTheTimeHasPassedWithNoEventToWakeIt) {
  Run([&] {
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);  // the page stays as it is
    Form1->WebBrowser1->Navigate(std::string(kSite) + "/Game/Social/Index/friend/?page=1&w=pl-world3&box=inbox&order=od");
    desktop.FinishLoad();
    const uint64_t tick = (desktop.Now() / 10000 + 1) * 10000;  // the pipes' next turn
    desktop.Advance(tick - 500 - desktop.Now());
    const uint64_t moved = desktop.Now();
    desktop.MoveUserPointer({600, 500});
    desktop.ClearOps();
    desktop.Advance(2100);
    const auto moves = desktop.OpsOf({PointerOp::Move});
    ASSERT_FALSE(moves.empty()) << "the burst never began";
    EXPECT_GE(moves.front().time, moved + 2000);
    EXPECT_LE(moves.front().time, moved + 2000 + platform::Backend::kPumpRecheckMs + kFrameMs);
  });
}

}  // namespace
}  // namespace rediv::testing
