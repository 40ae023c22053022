// The cycles' pointer actions and the X/Y readout of the pointer.
#include <functional>
#include <string>
#include <vector>

#include "shell/cycle_state.h"
#include "cycles/pointer_actions.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;

// Checks the pointer helpers, the client-to-screen conversion and the live coordinate labels
// against a simulated desktop that records pointer operations with kind, position and time. Each
// test runs its body inside Run and moves the simulated clock itself, so operation counts and
// times can be compared exactly. The action and conversion tests switch Timer2 off first, while
// the readout tests leave it running and advance the clock to get samples. CurrentPos and MousePos
// are program state that the tests read back after the actions or samples.
class CyclePointerTest : public ProgramTest {};

// Drops position and time but keeps order and repeats, so a double click compares as Move, Down,
// Up, Down, Up.
std::vector<PointerOp::Kind> KindsOf(const std::vector<PointerOp>& ops) {
  std::vector<PointerOp::Kind> kinds;
  for (const auto& op : ops) kinds.push_back(op.kind);
  return kinds;
}

TEST_F(CyclePointerTest, EachActionMakesItsPointerOperationsAtOnce) {
  struct Case {
    const char* name;
    std::function<void()> action;
    std::vector<PointerOp::Kind> kinds;
    Point pointer_after;
  };
  const Point user{500, 400};
  const Point target{40, 70};
  const std::vector<Case> cases = {
      {"click", [&] { ClickAt(target); }, {PointerOp::Move, PointerOp::Down, PointerOp::Up}, target},
      {"double click",
       [&] { DoubleClickAt(target); },
       {PointerOp::Move, PointerOp::Down, PointerOp::Up, PointerOp::Down, PointerOp::Up},
       target},
      {"save", [&] { SavePointer(); }, {PointerOp::Query}, user},
      {"save, move away, put back",
       [&] {
         // The save has to come before the move: the put-back returns to the saved position, so
         // saving afterwards would bring the pointer back to the target instead of the user's
         // 500,400.
         SavePointer();
         MovePointer(target);
         PutPointerBack();
       },
       {PointerOp::Query, PointerOp::Move, PointerOp::Move},
       user},
  };
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      desktop.MoveUserPointer(user);
      LeavePointerToUser();  // each action as the first of a turn
      // Clearing after the setup move leaves only the action's own operations in the list compared
      // below.
      desktop.ClearOps();
      const uint64_t start = desktop.Now();
      c.action();
      EXPECT_EQ(KindsOf(desktop.Ops()), c.kinds);
      for (const auto& op : desktop.Ops()) {
        EXPECT_EQ(op.time, start) << "no action waits";
        if (op.kind == PointerOp::Down || op.kind == PointerOp::Up) {
          EXPECT_EQ(op.at, target);
        }
      }
      EXPECT_EQ(desktop.PointerPos(), c.pointer_after);
    }
    EXPECT_EQ(CurrentPos, user) << "the save kept the user's position";
  });
}

// The y callback moves the window, which makes the order visible in the result: y is 200 + 7 = 207
// from the first origin, x is 1000 + 5 = 1005 from the second.
TEST_F(CyclePointerTest, ScreenPointAsksTheOriginAnewForEachCoordinateYFirst) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetClientOrigin({100, 200});
    std::vector<std::string> reads;
    const int before = desktop.client_origin_queries;
    const TPoint p = ScreenPoint(
        *Form1,
        [&] {
          reads.push_back("x after " + std::to_string(desktop.client_origin_queries - before) + " origin queries");
          return 5;
        },
        [&] {
          reads.push_back("y after " + std::to_string(desktop.client_origin_queries - before) + " origin queries");
          desktop.SetClientOrigin({1000, 2000});  // the window moves between the two coordinates
          return 7;
        });
    EXPECT_EQ(reads, (std::vector<std::string>{"y after 1 origin queries", "x after 2 origin queries"}));
    EXPECT_EQ(p, (TPoint{1005, 207})) << "x is taken against the origin asked after y was read";
    // The origin is still 1000,2000 here, so a negative client x gives 1000 - 3 = 997, left of the
    // client area.
    EXPECT_EQ(ScreenPoint(*Form1, TPoint{-3, 0}), (TPoint{997, 2000}));
  });
}

TEST_F(CyclePointerTest, ReadoutShowsThePointerAsAClientPointEveryTenMilliseconds) {
  struct Case {
    Point origin;
    Point pointer;
    const char* x;
    const char* y;
  };
  const Case cases[] = {
      {{34, 203}, {34, 203}, "0", "0"},       // the client area's top-left corner
      {{34, 203}, {33, 203}, "-1", "0"},      // one pixel left of it
      {{34, 203}, {34, 202}, "0", "-1"},      // one pixel above it
      {{34, 203}, {534, 703}, "500", "500"},
      {{-1200, 5}, {0, 0}, "1200", "-5"},     // a window on a screen left of the main one
  };
  Run([&] {
    // Nothing ticked: the readout runs whatever the check boxes say.
    desktop.ClearOps();
    desktop.Advance(1000);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Query}).size(), 100u) << "one sample every 10 ms from the start";
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "pointer " << c.pointer.x << "," << c.pointer.y);
      desktop.SetClientOrigin(c.origin);
      desktop.MoveUserPointer(c.pointer);
      // One sample period is enough for both labels to follow the new origin and pointer.
      desktop.Advance(10);
      EXPECT_EQ(C("Label1").ShownText(), c.x);
      EXPECT_EQ(C("Label2").ShownText(), c.y);
      // MousePos keeps the raw screen position; only the labels subtract the client origin, as in
      // 534 - 34 = 500.
      EXPECT_EQ(MousePos, c.pointer);
    }
  });
}

TEST_F(CyclePointerTest, StillPointerCausesNoRedraw) {
  Run([&] {
    desktop.MoveUserPointer({200, 300});
    // This lets the labels take on the new position before the counts are read, so the following
    // 500 ms of samples start from text that is already current.
    desktop.Advance(10);
    const int x_updates = C("Label1").label_updates;
    const int y_updates = C("Label2").label_updates;
    desktop.Advance(500);
    EXPECT_EQ(C("Label1").label_updates, x_updates);
    EXPECT_EQ(C("Label2").label_updates, y_updates);

    desktop.MoveUserPointer({201, 300});  // only x changes
    desktop.Advance(500);
    EXPECT_EQ(C("Label1").label_updates, x_updates + 1);
    EXPECT_EQ(C("Label2").label_updates, y_updates);
    // 201 less the client origin's x of 34.
    EXPECT_EQ(C("Label1").ShownText(), "167");
  });
}

}  // namespace
}  // namespace rediv::testing
