// Clicks in the background (--background-clicks): the choice between the two
// ways of clicking, what each does with the pointer, and the reach rule's
// column for clicks made inside the program.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cycles/game_pages.h"
#include "program_fixture.h"
#include "shell/cycle_state.h"
#include "ui/reach.h"

namespace rediv::testing {
namespace {

using platform::InputMode;
using platform::Point;
using platform::Reach;
using platform::sim::PointerOp;

// Typed into Edit1 as the arena's address; the two points below are client coordinates, typed into
// Edit2 to Edit5.
const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true";
constexpr Point kNick{500, 100};
constexpr Point kAttack{600, 150};

class BackgroundClicksTest : public ProgramTest {
 protected:
  // The points of one burst in click order, as screen points: each of the 15 rows (y from 205 to
  // 555 in steps of 25) is followed by the same point at y 424. That makes 30 points, and the
  // burst test expects a double click on each.
  std::vector<Point> PipePoints() const {
    std::vector<Point> points;
    for (int row = 1; row <= 15; ++row) {
      points.push_back(Screen(280, 180 + 25 * row));
      points.push_back(Screen(280, 424));
    }
    return points;
  }
};

// --- The choice ------------------------------------------------------------

TEST_F(BackgroundClicksTest, TheOptionChoosesTheWayOfClickingTheWindowAndTheWelcome) {
  // One way of clicking and what must follow from it: the input mode, whether the window stays on
  // top, and which welcome text opens.
  struct Case {
    bool background;
    InputMode mode;
    bool on_top;
    const char* welcome;
  };
  for (const Case& c : {Case{false, InputMode::RealPointer, true, kWelcomeText},
                        Case{true, InputMode::InPane, false, kBackgroundWelcomeText}}) {
    SCOPED_TRACE(c.background ? "--background-clicks" : "no option");
    platform::sim::SimDesktop d;
    // Answers each box with OK as it opens, so that no notice is left waiting for a user.
    d.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    // Checked from inside the main loop, while Form1 exists and the chosen mode is in force.
    d.on_main_loop = [&] {
      EXPECT_EQ(d.input_mode, c.mode);
      EXPECT_EQ(d.Control("Form1").desc.topmost, c.on_top);
      EXPECT_EQ(d.Control("Form1").topmost_now, c.on_top);
    };
    StartOptions chosen;
    chosen.background_clicks = c.background;
    EXPECT_EQ(RedivBot(d, kSite, chosen), 0);
    // An assertion that ends the test, since front() on an empty list is undefined.
    ASSERT_FALSE(d.Boxes().empty());
    EXPECT_EQ(d.Boxes().front().text, c.welcome);
  }
}

// The refusal comes before the window is built: exit code 1, no main loop, no Form1, and one fatal
// message that names the option. The input mode stays at RealPointer, so there is no silent switch
// to the other way of clicking.
TEST_F(BackgroundClicksTest, ADesktopThatCannotClickInTheBackgroundSaysSoAndOpensNoWindow) {
  desktop.clicks_in_pane_available = false;
  options.background_clicks = true;
  // Set only by the main loop's hook, so a false value afterwards shows that the loop was not
  // entered.
  bool ran = false;
  desktop.on_main_loop = [&] { ran = true; };
  EXPECT_EQ(RedivBot(desktop, kSite, options), 1);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(desktop.HasControl("Form1"));
  ASSERT_EQ(desktop.fatal_messages.size(), 1u);
  EXPECT_NE(desktop.fatal_messages[0].find("--background-clicks"), std::string::npos);
  EXPECT_EQ(desktop.input_mode, InputMode::RealPointer);
}

// --- The pointer -----------------------------------------------------------

// A burst with the readout off: the turn asks nothing of the pointer and
// moves nothing; every double click goes to the pane at its point, in order.
TEST_F(BackgroundClicksTest, ABurstNeitherReadsNorMovesThePointer) {
  options.background_clicks = true;
  Run([&] {
    // Timer2 drives the readout, which samples the pointer; left on, its Query operations would
    // break the expectation that there are none.
    Form1->Timer2->SetEnabled(false);
    Tick("CheckBox3");
    // With Timer5 stopped, the friends page opened by hand below stays the one the burst works on.
    Form1->Timer5->SetEnabled(false);
    Form1->WebBrowser1->Navigate(FriendsPage(1));
    desktop.FinishLoad();
    const Point user{600, 500};  // over the pane
    desktop.MoveUserPointer(user);
    // A window over the whole screen, which would stop a click made with the real pointer.
    desktop.covering = {{0, 0, 1920, 1080}};
    // Setting up has already logged operations, the user's move and the page load among them; only
    // what the burst does may count.
    desktop.ClearOps();
    // Just past one ten-second beat, so exactly one burst falls into the log.
    desktop.Advance(10500);
    EXPECT_TRUE(desktop.OpsOf({PointerOp::Query, PointerOp::Move, PointerOp::Down, PointerOp::Up}).empty());
    std::vector<Point> pressed;
    for (const PointerOp& op : desktop.OpsOf({PointerOp::PaneDown})) pressed.push_back(op.at);
    std::vector<Point> want;
    // A double click is two presses at one point: 30 points give 60 presses, in the order of
    // PipePoints.
    for (const Point p : PipePoints()) want.insert(want.end(), {p, p});
    EXPECT_EQ(pressed, want);
    EXPECT_EQ(desktop.OpsOf({PointerOp::PaneUp}).size(), want.size());
    EXPECT_EQ(desktop.PointerPos(), user);
    // The log counts double clicks, not presses, hence 30 and not 60.
    EXPECT_NE(log.str().find("kliknięć: 30\n"), std::string::npos) << log.str();
  });
}

// A minute and a bit of all three activities with another program's window
// over the whole screen and the user at the mouse, the readout on: in the
// background every click lands; with the real pointer, as ever, none is made.
TEST_F(BackgroundClicksTest, ACoveringWindowAndTheUsersMovesStopNoClickInTheBackground) {
  // Each way of clicking gets a desktop and log streams of its own, so nothing from the first run
  // can satisfy the second.
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "background" : "real pointer");
    platform::sim::SimDesktop d;
    std::ostringstream out, err;
    ui::run_log::SetOutput(&out);
    ui::run_log::SetErrorOutput(&err);
    d.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    d.on_main_loop = [&] {
      d.SetPageLoadTime(300);
      d.Control("Edit1").EditText(kArena);
      d.Control("Edit2").EditText(std::to_string(kNick.x));
      d.Control("Edit3").EditText(std::to_string(kNick.y));
      d.Control("Edit4").EditText(std::to_string(kAttack.x));
      d.Control("Edit5").EditText(std::to_string(kAttack.y));
      d.covering = {{0, 0, 1920, 1080}};
      // Moves the pointer every 700 ms up to 64400, 92 times in all. The x runs through 1500 to
      // 1539 and wraps, so each move really changes the position: t = 1400 gives 1502. The lambda
      // copies t, because it runs long after the loop has moved on.
      for (uint64_t t = 700; t < 65000; t += 700) {
        d.After(t, [&d, t] { d.MoveUserPointer({1500 + static_cast<int>(t / 700 % 40), 950}); });
      }
      for (const char* box : {"CheckBox2", "CheckBox3", "CheckBox1"}) d.Control(box).Click();
      d.Advance(65000);
      // Closing the main window ends the loop; RedivBot then returns 0 and the checks below can
      // read the finished log.
      d.Control("Form1").RequestClose();
    };
    StartOptions o;
    o.background_clicks = background;
    EXPECT_EQ(RedivBot(d, kSite, o), 0);
    // Turns a client point into the screen point that the pointer log records.
    const auto at = [&d](int x, int y) { return Point{d.ClientOrigin().x + x, d.ClientOrigin().y + y}; };
    // Counts presses of both kinds, so the same helper serves either way of clicking.
    const auto presses_at = [&d](Point p) {
      const auto ops = d.OpsOf({PointerOp::Down, PointerOp::PaneDown});
      return std::count_if(ops.begin(), ops.end(), [p](const PointerOp& op) { return op.at == p; });
    };
    if (background) {
      EXPECT_TRUE(d.OpsOf({PointerOp::Move, PointerOp::Down, PointerOp::Up}).empty()) << "the pointer is the user's";
      EXPECT_EQ(out.str().find("pominięto"), std::string::npos) << out.str();
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(presses_at(at(127, 452)), 3) << "the fights at 20, 40 and 60 s";
      // One press each on nick and attack: after a fight the arena waits ten minutes, far beyond
      // the 65 s of this run.
      EXPECT_EQ(presses_at(at(kNick.x, kNick.y)), 1);
      EXPECT_EQ(presses_at(at(kAttack.x, kAttack.y)), 1);
      // The point at y 205 belongs to the first row alone, so each burst presses it exactly twice;
      // 2 * 4 therefore means at least four bursts.
      EXPECT_GE(presses_at(at(280, 205)), 2 * 4) << "a burst every ten seconds once the walker opened its page";
      // Halving the presses gives the number of bursts, and each must have logged its full 30
      // double clicks.
      EXPECT_EQ(LoggedTimes(out.str(), "kliknięć: 30"), static_cast<size_t>(presses_at(at(280, 205)) / 2));
    } else {
      // With the real pointer no click of either kind may be made, and the log must give the
      // covering window as the reason.
      EXPECT_TRUE(d.OpsOf({PointerOp::Down, PointerOp::PaneDown}).empty());
      EXPECT_NE(out.str().find("punkt zasłania inne okno"), std::string::npos) << out.str();
    }
    // The run log keeps pointers to out and err, which die at the end of this pass; it has to go
    // back to the fixture's streams first.
    ui::run_log::SetOutput(&log);
    ui::run_log::SetErrorOutput(&skipped);
  }
}

// --- The reach rule's column -------------------------------------------------

// A pane whose facts a case sets, counting what it is asked.
class FactsPane final : public platform::BrowserPeer {
 public:
  // The defaults describe a pane with nothing in the way: own session, window shown, not minimised
  // and taking input, point drawn, on a monitor and uppermost. A case changes just the facts it is
  // about.
  platform::Session session_ = platform::Session::Own;
  platform::PaneWindowState state_{true, false, true};
  bool visible_ = true, monitor_ = true;
  platform::Uppermost uppermost_ = platform::Uppermost::Pane;
  // Lets the test prove that a click inside the program does not even ask about the window stack.
  int uppermost_asked = 0;

  bool navigate(const std::string&) override { return true; }
  platform::Session session() override { return session_; }
  platform::PaneDocument document() override { return {"", 0, false, false}; }
  platform::PaneWindowState window_state() override { return state_; }
  bool on_visible_area(Point) override { return visible_; }
  bool on_monitor(Point) override { return monitor_; }
  platform::Uppermost uppermost_at(Point) override {
    ++uppermost_asked;
    return uppermost_;
  }
  // The callbacks are dropped, since the reach rule is tested here without sending any input.
  void when_input_received(std::function<void(const platform::InputReceipt&)>) override {}
  void when_input_delivered(std::function<void()>) override {}
};

// Runs each set of facts through both columns. The in-pane column differs in the stack cases and
// the minimised ones; a disabled or hidden window, a session that is not the user's own and a
// point off the pane or the monitors stop both.
TEST(ReachColumnTest, ClicksInsideTheProgramIgnoreOnlyTheWindowStackAndTheIconifiedState) {
  struct Case {
    const char* name;
    std::function<void(FactsPane&)> set;
    Reach real_pointer, in_pane;
  };
  const Case cases[] = {
      {"nothing in the way", [](FactsPane&) {}, Reach::Reachable, Reach::Reachable},
      {"another window over the point", [](FactsPane& p) { p.uppermost_ = platform::Uppermost::OtherWindow; },
       Reach::Covered, Reach::Reachable},
      {"no window at the point", [](FactsPane& p) { p.uppermost_ = platform::Uppermost::Nothing; },
       Reach::OutsidePane, Reach::Reachable},
      {"minimised, drawn nowhere",
       [](FactsPane& p) {
         // A minimised window is drawn nowhere, so both facts change together. In the pane this
         // still counts as reachable, whereas the same visible_ = false without minimised gives
         // OutsidePane further down.
         p.state_.minimised = true;
         p.visible_ = false;
       },
       Reach::WindowMinimised, Reach::Reachable},
      {"minimised, moved off every monitor",
       [](FactsPane& p) {
         // The monitor fact, too, is disregarded in the pane only while the window is minimised;
         // "off every monitor" below stops both ways.
         p.state_.minimised = true;
         p.visible_ = false;
         p.monitor_ = false;
       },
       Reach::WindowMinimised, Reach::Reachable},
      {"a box open", [](FactsPane& p) { p.state_.takes_input = false; }, Reach::WindowDisabled, Reach::WindowDisabled},
      {"hidden", [](FactsPane& p) { p.state_.shown = false; }, Reach::WindowHidden, Reach::WindowHidden},
      {"locked", [](FactsPane& p) { p.session_ = platform::Session::Locked; }, Reach::SessionLocked,
       Reach::SessionLocked},
      {"a screen saver running", [](FactsPane& p) { p.session_ = platform::Session::ScreenSaver; },
       Reach::ScreenSaver, Reach::ScreenSaver},
      {"disconnected", [](FactsPane& p) { p.session_ = platform::Session::Disconnected; },
       Reach::SessionDisconnected, Reach::SessionDisconnected},
      {"off the drawn pane", [](FactsPane& p) { p.visible_ = false; }, Reach::OutsidePane, Reach::OutsidePane},
      {"off every monitor", [](FactsPane& p) { p.monitor_ = false; }, Reach::OffScreen, Reach::OffScreen},
  };
  // The first two numbers of the calls below go with client point (127, 452) and screen point
  // (158, 629), which puts the client origin at (31, 177). The same offset turns the later x of
  // 900 into 931.
  const ui::TRect pane{0, -8, 857, 657};
  for (const Case& c : cases) {
    for (const InputMode mode : {InputMode::RealPointer, InputMode::InPane}) {
      SCOPED_TRACE(std::string(c.name) + (mode == InputMode::InPane ? ", in the pane" : ", real pointer"));
      FactsPane peer;
      c.set(peer);
      const Reach want = mode == InputMode::InPane ? c.in_pane : c.real_pointer;
      EXPECT_EQ(ui::ReachOf(&peer, pane, 1160, 649, {127, 452}, 158, 629, mode), want);
      // Each answer but Reachable must stop a click, in either mode.
      EXPECT_EQ(ui::Stops(want, mode), want != Reach::Reachable);
      if (mode == InputMode::InPane) {
        EXPECT_EQ(peer.uppermost_asked, 0) << "the window stack is not asked";
      }
    }
  }
  // The laid-out pane and the int range decide before any fact, in both columns.
  for (const InputMode mode : {InputMode::RealPointer, InputMode::InPane}) {
    // The default facts would all allow the click, so each refusal here comes from the arguments:
    // x 900 lies right of the pane's 857, 2^40 does not fit an int, and without a peer the window
    // counts as hidden.
    FactsPane peer;
    EXPECT_EQ(ui::ReachOf(&peer, pane, 1160, 649, {900, 452}, 931, 629, mode), Reach::OutsidePane);
    EXPECT_EQ(ui::ReachOf(&peer, pane, 1160, 649, {127, 452}, int64_t{1} << 40, 629, mode), Reach::OffScreen);
    EXPECT_EQ(ui::ReachOf(nullptr, pane, 1160, 649, {127, 452}, 158, 629, mode), Reach::WindowHidden);
  }
}

}  // namespace
}  // namespace rediv::testing
