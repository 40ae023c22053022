// Pipe lighting: the walker pages through the friends list every 20 s and
// the lighting tick double-clicks down the fifteen rows every 10 s.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/cycle_state.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;

std::string FriendsPage(int page) {
  return std::string(kSite) + "/Game/Social/Index/friend/?page=" + std::to_string(page) +
         "&w=pl-world3&box=inbox&order=od";
}

class CyclePipeTest : public ProgramTest {
 protected:
  // The friends-list pages opened, with the time of each.
  std::vector<std::pair<std::string, uint64_t>> Pages() const {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const auto& op : desktop.OpsOf({PointerOp::Navigate})) out.emplace_back(op.address, op.time);
    return out;
  }
};

struct WalkerCase {
  const char* name;
  const char* typed;              // into LabeledEdit1; nullptr: left at "20"
  const char* kept;               // what the box keeps
  std::optional<int32_t> start;   // the walker's next page, set after the tick of CheckBox3
  std::vector<int> pages;         // one per walker tick
  int32_t next_after;
};
void PrintTo(const WalkerCase& c, std::ostream* os) { *os << c.name; }

class CyclePipeWalkerTest : public CyclePipeTest, public ::testing::WithParamInterface<WalkerCase> {};

TEST_P(CyclePipeWalkerTest, WalkerOpensTheNextPageEveryTwentySecondsAndWrapsPastTheLast) {
  const WalkerCase& c = GetParam();
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    EXPECT_FALSE(Form1->Timer5->Enabled());
    if (c.typed) C("LabeledEdit1").EditText(c.typed);
    EXPECT_EQ(Form1->LabeledEdit1->Text(), c.kept);
    Form1->Timer4->SetEnabled(false);  // no lighting: the walker alone opens pages
    Tick("CheckBox3");
    EXPECT_TRUE(Form1->Timer5->Enabled());
    EXPECT_EQ(Form1->Timer5->Interval(), 20000u);
    EXPECT_EQ(szlugstron, 1);
    if (c.start) szlugstron = *c.start;
    desktop.Advance(20000 * c.pages.size());

    std::vector<std::pair<std::string, uint64_t>> want;
    for (size_t i = 0; i < c.pages.size(); ++i) want.emplace_back(FriendsPage(c.pages[i]), 20000 * (i + 1));
    EXPECT_EQ(Pages(), want);
    EXPECT_EQ(szlugstron, c.next_after);
    EXPECT_EQ(desktop.Boxes().size(), 1u) << "no error";
  });
}

INSTANTIATE_TEST_SUITE_P(
    CyclePipe, CyclePipeWalkerTest,
    ::testing::Values(WalkerCase{"TwentyPages", nullptr, "20", std::nullopt, {1, 2, 3, 4, 5}, 6},
                      WalkerCase{"ThreePages", "3", "3", std::nullopt, {1, 2, 3, 1, 2}, 3},
                      WalkerCase{"OnePage", "1", "1", std::nullopt, {1, 1, 1}, 2},
                      WalkerCase{"ZeroPages", "0", "0", std::nullopt, {1, 1, 1}, 2},
                      WalkerCase{"AtTheLastPage", nullptr, "20", 20, {20, 1}, 2},
                      WalkerCase{"PastTheLastPage", nullptr, "20", 21, {1, 2}, 3},
                      WalkerCase{"TwoCharactersAtMost", "123", "12", 13, {1}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CyclePipeTest, EachChangeOfTheBoxSendsTheWalkerBackToPageOneWithoutRestartingItAndAClearBoxStopsIt) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    Tick("CheckBox3");
    desktop.Advance(45000);
    C("CheckBox3").Click();  // cleared at 45 000
    EXPECT_FALSE(C("CheckBox3").checked);
    desktop.Advance(25000);
    C("CheckBox3").Click();  // ticked again at 70 000
    desktop.Advance(11000);

    // At 10 000 the pane shows no friends page yet: the lighting tick opens
    // page 1 itself. A lighting tick that falls due while the walker's page
    // loads waits for it (300 ms) and lights that page.
    EXPECT_EQ(Pages(), (std::vector<std::pair<std::string, uint64_t>>{
                           {FriendsPage(1), 10000},
                           {FriendsPage(1), 20000},
                           {FriendsPage(2), 40000},
                           {FriendsPage(1), 80000}}))
        << "no page while the box is clear; the same 20 s beat after";
    std::vector<uint64_t> lit_at;
    size_t presses = 0;
    for (const auto& op : desktop.OpsOf({PointerOp::Down})) {
      ++presses;
      if (lit_at.empty() || lit_at.back() != op.time) lit_at.push_back(op.time);
    }
    EXPECT_EQ(lit_at, (std::vector<uint64_t>{10300, 20300, 30000, 40300, 80300})) << "no lighting while clear";
    EXPECT_EQ(presses, 5u * 60u);
  });
}

// The walker steps only while its box is ticked, a step held up by another
// turn included: a player who clears the box has a still page.
struct WalkerStepCase {
  const char* name;
  uint64_t load_ms;
  bool lighting;                       // the lighting's timer runs too
  std::vector<uint64_t> clicks;        // the user clicks the box (ticked at 0) at these times
  std::vector<std::pair<int, uint64_t>> pages;  // the friends pages opened and when, over 70 s
};
void PrintTo(const WalkerStepCase& c, std::ostream* os) { *os << c.name; }

class CyclePipeWalkerStepTest : public CyclePipeTest, public ::testing::WithParamInterface<WalkerStepCase> {};

TEST_P(CyclePipeWalkerStepTest, AClearedBoxStopsTheWalker) {
  const WalkerStepCase& c = GetParam();
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(c.load_ms);
    if (!c.lighting) Form1->Timer4->SetEnabled(false);
    Tick("CheckBox3");
    for (uint64_t t : c.clicks) desktop.After(t, [this] { C("CheckBox3").Click(); });
    desktop.Advance(70000);
    std::vector<std::pair<std::string, uint64_t>> want;
    for (const auto& [page, at] : c.pages) want.emplace_back(FriendsPage(page), at);
    EXPECT_EQ(Pages(), want);
  });
}

INSTANTIATE_TEST_SUITE_P(
    CyclePipe, CyclePipeWalkerStepTest,
    ::testing::Values(WalkerStepCase{"LeftTicked", 300, false, {}, {{1, 20000}, {2, 40000}, {3, 60000}}},
                      WalkerStepCase{"ClearedBetweenSteps", 300, false, {30000}, {{1, 20000}}},
                      // Cleared while its own page loads: that step ends, no other comes.
                      WalkerStepCase{"ClearedDuringItsStep", 6000, false, {23000}, {{1, 20000}}},
                      // The lighting's page loads from 10 000 to 24 000 and holds
                      // the step of 20 000; the box cleared meanwhile is handled first.
                      WalkerStepCase{"ClearedWhileAnotherTurnHoldsTheStep", 14000, true, {15000}, {{1, 10000}}},
                      // Ticked again: page 1 at the next step of the same beat.
                      WalkerStepCase{"TickedAgain", 300, false, {30000, 50000}, {{1, 20000}, {1, 60000}}}),
    [](const auto& p) { return std::string(p.param.name); });

// All three boxes cleared: nothing opens a page or touches the pointer.
TEST_F(CyclePipeTest, APlayerWhoClearsEveryBoxHasAStillPage) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"}) Tick(box);
    desktop.Advance(65000);
    ASSERT_FALSE(desktop.Navigations().empty());
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"}) C(box).Click();
    desktop.Advance(15000);  // what was held when they were cleared
    desktop.ClearOps();
    desktop.Advance(10 * 60 * 1000);
    EXPECT_TRUE(desktop.OpsOf({PointerOp::Navigate, PointerOp::Move, PointerOp::Down}).empty())
        << desktop.OpsOf({PointerOp::Navigate, PointerOp::Move, PointerOp::Down}).front().address;
  });
}

TEST_F(CyclePipeTest, PageCountThatDoesNotConvertShowsAnErrorAndOpensNoPage) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    C("LabeledEdit1").EditText("x");
    Form1->Timer4->SetEnabled(false);  // no lighting: the walker alone opens pages
    Tick("CheckBox3");
    desktop.Advance(40000);
    ASSERT_EQ(desktop.Boxes().size(), 3u) << "one error for each of the two ticks";
    for (size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(desktop.Boxes()[i].kind, platform::sim::SimBox::Error);
      EXPECT_EQ(desktop.Boxes()[i].caption, "Rediv Bot");
      EXPECT_EQ(desktop.Boxes()[i].text, "'x' is not a valid integer value.");
    }
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(szlugstron, 1);

    C("LabeledEdit1").EditText("2");
    desktop.Advance(20000);
    EXPECT_EQ(Pages(), (std::vector<std::pair<std::string, uint64_t>>{{FriendsPage(1), 60000}}));
    EXPECT_EQ(szlugstron, 2);
  });
}

// A window manager that grabs a press holds the rest of the click back
// until it lets the press through: a move sent meanwhile would carry the
// release along. Each move of a burst waits until the pane's window has the
// click before it.
TEST_F(CyclePipeTest, ABurstMovesOnOnlyOnceThePanesWindowHasEachClick) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.window_delivery_ms = 40;
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
    Form1->WebBrowser1->Navigate(FriendsPage(1));
    desktop.FinishLoad();
    desktop.MoveUserPointer({600, 500});
    desktop.ClearOps();
    desktop.Advance(15000);
    const auto ops = desktop.OpsOf({PointerOp::Move, PointerOp::Up});
    ASSERT_EQ(ops.size(), 30u * 4);  // per double click: a move there, two releases, a move back
    size_t moves_after_a_click = 0;
    for (size_t i = 1; i < ops.size(); ++i) {
      if (ops[i].kind != PointerOp::Move || ops[i - 1].kind != PointerOp::Up) continue;
      ++moves_after_a_click;
      EXPECT_GE(ops[i].time, ops[i - 1].time + 40) << "the move " << i << " went before the window had the click";
    }
    EXPECT_EQ(moves_after_a_click, 30u);
    EXPECT_EQ(desktop.PointerPos(), (Point{600, 500}));
  });
}

TEST_F(CyclePipeTest, LightingDoubleClicksEachRowThenTheLightButtonWhenTheBarIsEmpty) {
  struct Case {
    const char* name;
    std::function<void()> bar;
    bool lights;
  };
  const std::vector<Case> cases = {
      // A load the page began itself: the bar is the only sign of it.
      {"part-way", [&] { desktop.StartPageLoad(), desktop.RaiseProgress(30, 100); }, false},
      {"full", [&] { desktop.StartPageLoad(), desktop.RaiseProgress(100, 100); }, false},
      {"finished", [&] { desktop.FinishLoad(); }, true},
      {"a late report after the finish", [&] { desktop.RaiseProgress(30, 100); }, true},
  };
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);  // the page stays as it is
    Form1->WebBrowser1->Navigate(FriendsPage(3));
    desktop.FinishLoad();
    for (size_t n = 0; n < cases.size(); ++n) {
      const Case& c = cases[n];
      SCOPED_TRACE(c.name);
      c.bar();
      const Point user{600 + static_cast<int>(n), 500};
      desktop.MoveUserPointer(user);
      desktop.ClearOps();
      const int32_t row_before = szlugpos;
      const uint64_t tick = (desktop.Now() / 10000 + 1) * 10000;  // Timer4's next tick
      desktop.Advance(tick - desktop.Now());
      const auto ops = desktop.OpsOf({PointerOp::Query, PointerOp::Move, PointerOp::Down, PointerOp::Up});
      if (!c.lights) {
        EXPECT_TRUE(ops.empty());
        EXPECT_EQ(szlugpos, row_before);
        continue;
      }
      struct Want {
        PointerOp::Kind kind;
        Point at;
      };
      std::vector<Want> want;
      auto double_click = [&](Point p) {
        want.push_back({PointerOp::Move, p});
        for (int i = 0; i < 2; ++i) {
          want.push_back({PointerOp::Down, p});
          want.push_back({PointerOp::Up, p});
        }
        want.push_back({PointerOp::Move, user});
      };
      for (int row = 1; row <= 15; ++row) {
        want.push_back({PointerOp::Query, user});
        double_click(Screen(280, 180 + 25 * row));
        double_click(Screen(280, 424));
      }
      ASSERT_EQ(ops.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "operation " << i);
        EXPECT_EQ(ops[i].kind, want[i].kind);
        EXPECT_EQ(ops[i].at, want[i].at);
        EXPECT_EQ(ops[i].time, tick) << "no wait between the rows";
      }
      EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 60u);
      EXPECT_EQ(desktop.OpsOf({PointerOp::Up}).size(), 60u);
      EXPECT_EQ(szlugpos, 16);
      EXPECT_EQ(desktop.PointerPos(), user);
      EXPECT_EQ(desktop.Navigations().size(), 1u) << "the friends page shown is the one lit";
    }
  });
}

}  // namespace
}  // namespace rediv::testing
