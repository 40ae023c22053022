// The program asked to end in the middle of a turn (a signal, the session
// ending, the main window closed): the turn presses nothing more, lets the
// clicks it made reach the page, puts the pointer back where the user left
// it, and its log line says how many clicks it made and that it was
// stopped; the repeats are summed up and the program ends with code 0.
#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cycles/game_pages.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;
using platform::sim::SimDesktop;

const std::string kHarbor = std::string(kSite) + "/Game/Fight/Index/HARBOR/?w=pl-world3";
const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true";
const std::string kStopped = "; przerwano zamknięciem programu";
// The map fights, with no place chosen, skip at 20 s and 40 s: a repeat
// the log has not summed up yet when the stop comes.
const std::string kRepeatSummary = "pominięto: nie wybrano miejsca na mapie ×2 od ";
constexpr uint64_t kActivityTicked = 45000;

// Signal: told from the loop, while the turn waits; SignalNoted: noted the
// moment the program's last click went, and told from the loop later.
enum class Stop { Signal, SignalNoted, SessionEnds, WindowClosed };

struct TurnCase {
  const char* name;
  std::function<void(SimDesktop&)> tick;  // at kActivityTicked
  std::string column;                     // the activity as logged
  std::function<std::string()> page;      // the turn's page: its first navigation, as logged
  int clicks;                             // in a whole turn
  int presses_per_click;
};

const std::vector<TurnCase>& TurnCases() {
  static const std::vector<TurnCase> cases = {
      {"a pipe burst",
       [](SimDesktop& d) {
         d.Control("CheckBox3").Click();
         Form1->Timer5->SetEnabled(false);  // the burst opens page 1 itself at 50 s
       },
       LogColumn("fajki"), [] { return FriendsPage(1); }, 30, 2},
      {"an arena run",
       [](SimDesktop& d) {
         d.Control("Edit1").EditText(kArena);
         d.Control("Edit2").EditText("200");
         d.Control("Edit3").EditText("123");
         d.Control("Edit4").EditText("460");
         d.Control("Edit5").EditText("312");
         d.Control("CheckBox1").Click();
       },
       LogColumn("arena"), [] { return kArena; }, 2, 1},
      {"a map fight", [](SimDesktop& d) { d.Control("ComboBox1").ChooseItem(3); }, LogColumn("mapa"),
       [] { return kHarbor; }, 1, 1},
  };
  return cases;
}

struct Result {
  int code = -1;
  std::string log;
  std::vector<PointerOp> ops;  // from the activity's tick on
  Point pointer;
  uint64_t stopped_at = 0;  // 0: the stop never came
  size_t ops_before_the_stop = 0;
  bool quit = false;        // the program ended by itself after the stop
  // With the session ending, as it stood when the program's answer returned.
  std::string log_then;
  Point pointer_then;
};

// Runs the program, ticks the activity and stops it `after_clicks` clicks
// into its turn (0: while the turn's first page loads). When user_moves_to
// is given, the user takes the mouse there as the stop comes. in_pane: the
// clicks are made inside the program (--background-clicks).
Result RunAndStop(const TurnCase& activity, Stop stop, int after_clicks, std::optional<Point> user_moves_to,
                  bool in_pane) {
  SimDesktop d;
  std::ostringstream out, err;
  ui::run_log::SetOutput(&out);
  ui::run_log::SetErrorOutput(&err);
  d.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
  d.SetPageLoadTime(300);
  d.window_delivery_ms = 20;  // each click waits for the pane's window
  d.input_delivery_ms = 40;   // and the page takes it later still
  const Point user{1500, 900};
  d.MoveUserPointer(user);
  Result result;
  const auto stop_now = [&] {
    result.stopped_at = d.Now();
    result.ops_before_the_stop = d.Ops().size();
    if (user_moves_to) d.MoveUserPointer(*user_moves_to);
    switch (stop) {
      case Stop::Signal: d.AskToEnd(false); break;
      case Stop::SignalNoted: d.SignalToEnd(); break;
      case Stop::SessionEnds:
        d.AskToEnd(true);
        result.log_then = out.str();
        result.pointer_then = d.PointerPos();
        break;
      case Stop::WindowClosed: d.Control("Form1").RequestClose(); break;
    }
  };
  d.on_main_loop = [&] {
    d.Control("ComboBox1").Backspace();  // no place chosen
    d.Control("CheckBox2").Click();
    d.Advance(kActivityTicked);
    d.ClearOps();
    int presses = 0;
    d.on_op = [&](const PointerOp& op) {
      if (result.stopped_at) return;
      const bool now = after_clicks == 0 ? op.kind == PointerOp::Navigate && op.address == activity.page()
                                         : op.kind == (in_pane ? PointerOp::PaneUp : PointerOp::Up) &&
                                               ++presses == after_clicks * activity.presses_per_click;
      if (!now) return;
      if (stop == Stop::SignalNoted) {
        stop_now();
      } else {
        // From the loop, while the turn waits for the page or for its click's window.
        d.After(after_clicks == 0 ? 100 : 5, stop_now);
      }
    };
    activity.tick(d);
    result.quit = d.AdvanceUntil(60000, [&] { return d.Quitting(); });
    d.on_op = nullptr;
  };
  try {
    StartOptions options;
    options.background_clicks = in_pane;
    result.code = RedivBot(d, kSite, options);
  } catch (const platform::sim::SimStall& stall) {
    ADD_FAILURE() << "simulation stalled: " << stall.what;
  }
  result.log = out.str();
  result.ops = d.Ops();
  result.pointer = d.PointerPos();
  ui::run_log::SetOutput(nullptr);
  ui::run_log::SetErrorOutput(nullptr);
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ExpectStoppedTurn(const TurnCase& activity, Stop stop, int after_clicks, std::optional<Point> user_moves_to,
                       bool in_pane = false) {
  const Result r = RunAndStop(activity, stop, after_clicks, user_moves_to, in_pane);
  const PointerOp::Kind down = in_pane ? PointerOp::PaneDown : PointerOp::Down;
  const PointerOp::Kind up = in_pane ? PointerOp::PaneUp : PointerOp::Up;
  ASSERT_GT(r.stopped_at, 0u) << "the turn never came that far\n" << r.log;
  EXPECT_TRUE(r.quit) << "the program did not end after the stop";
  EXPECT_EQ(r.code, 0) << "exit code";

  int presses = 0;
  for (size_t i = 0; i < r.ops.size(); ++i) {
    const PointerOp& op = r.ops[i];
    if (op.kind != down) continue;
    ++presses;
    EXPECT_LT(i, r.ops_before_the_stop) << "a press after the stop";
    ASSERT_LT(i + 1, r.ops.size());
    EXPECT_EQ(r.ops[i + 1].kind, up) << "a press not released at once";
    EXPECT_EQ(r.ops[i + 1].at, op.at) << "released off its press";
  }
  EXPECT_EQ(presses, after_clicks * activity.presses_per_click);
  const Point home = user_moves_to.value_or(Point{1500, 900});
  EXPECT_EQ(r.pointer, home) << "the pointer is not where the user left it";

  // Its last click made or not, the turn was under way when the stop came.
  const std::string line = activity.column + " " + activity.page() + " — kliknięć: " + std::to_string(after_clicks) + kStopped;
  const std::vector<std::string> lines = Lines(r.log);
  size_t turn_line = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() >= line.size() && lines[i].compare(lines[i].size() - line.size(), line.size(), line) == 0) {
      turn_line = i;
    }
  }
  ASSERT_LT(turn_line, lines.size()) << "no line ending \"" << line << "\"\n" << r.log;
  for (size_t i = turn_line + 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(" ×"), std::string::npos) << "a turn after the stopped one: " << lines[i];
  }
  EXPECT_NE(r.log.find(kRepeatSummary), std::string::npos) << "the repeats not summed up\n" << r.log;
  if (stop == Stop::SessionEnds) {
    // Nothing may be left for later: the process is gone.
    EXPECT_EQ(r.log_then, r.log);
    EXPECT_EQ(r.pointer_then, home);
  }
}

struct StopWay {
  const char* name;
  Stop stop;
};
const StopWay kStops[] = {
    {"SIGTERM or SIGINT", Stop::Signal},
    {"SIGTERM noted between two clicks", Stop::SignalNoted},
    {"the session ends", Stop::SessionEnds},
    {"the main window closed", Stop::WindowClosed},
};

TEST(StopTest, AStopAtEveryStepOfATurnPressesNothingMoreAndPutsThePointerBack) {
  for (const bool in_pane : {false, true}) {
    for (const TurnCase& activity : TurnCases()) {
      for (const StopWay& way : kStops) {
        // Clicks made inside the program wait for nothing between them: only
        // a signal can come there.
        if (in_pane && way.stop != Stop::SignalNoted) continue;
        for (int after = 0; after <= activity.clicks; ++after) {
          SCOPED_TRACE(std::string(activity.name) + ", " + way.name + ", after " + std::to_string(after) + " clicks" +
                       (in_pane ? ", clicked in the background" : ""));
          ExpectStoppedTurn(activity, way.stop, after, std::nullopt, in_pane);
        }
      }
    }
  }
}

// The user takes the mouse as the stop comes: the pointer stays where they put it.
TEST(StopTest, AStopLeavesThePointerWhereTheUserPutIt) {
  for (const TurnCase& activity : TurnCases()) {
    for (const StopWay& way : kStops) {
      SCOPED_TRACE(std::string(activity.name) + ", " + way.name);
      ExpectStoppedTurn(activity, way.stop, 1, Point{1400, 20});
    }
  }
}

// A map fight that fell due during the stopped burst waits for it, and then
// does not begin: the program is ending.
class StopFixtureTest : public ProgramTest {};
TEST_F(StopFixtureTest, NoTurnBeginsAfterAStop) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    desktop.window_delivery_ms = 400;  // the burst from 10.3 s to past 22 s
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
    C("ComboBox1").ChooseItem(3);
    Tick("CheckBox2");  // due at 20 s
    desktop.After(21000, [&] { desktop.AskToEnd(false); });
    EXPECT_TRUE(desktop.AdvanceUntil(30000, [&] { return desktop.Quitting(); }));
  });
  EXPECT_EQ(std::count(desktop.Navigations().begin(), desktop.Navigations().end(), kHarbor), 0);
  EXPECT_EQ(log.str().find(LogColumn("mapa")), std::string::npos) << log.str();
  EXPECT_NE(log.str().find(kStopped), std::string::npos) << log.str();
}

// The session ends after the burst's last click, while the page's word on
// it is still to come: the turn's line, with every click, is written before
// the program's answer returns.
TEST_F(StopFixtureTest, ASessionEndWhileTheLastClicksAreOnTheirWayStillLogsThem) {
  std::string log_then;
  Point pointer_then;
  Run([&] {
    desktop.SetPageLoadTime(300);
    desktop.window_delivery_ms = 20;
    desktop.input_delivery_ms = 40;
    const Point user{1500, 900};
    desktop.MoveUserPointer(user);
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
    int releases = 0;
    desktop.on_op = [&](const PointerOp& op) {
      if (op.kind != PointerOp::Up || ++releases != 60) return;
      // The window has the last click at 20 ms, the page at 40 ms.
      desktop.After(30, [&] {
        desktop.AskToEnd(true);
        log_then = log.str();
        pointer_then = desktop.PointerPos();
      });
    };
    EXPECT_TRUE(desktop.AdvanceUntil(20000, [&] { return desktop.Quitting(); }));
    desktop.on_op = nullptr;
    EXPECT_EQ(pointer_then, user);
  });
  EXPECT_NE(log_then.find(FriendsPage(1) + " — kliknięć: 30\n"), std::string::npos) << log_then;
  EXPECT_EQ(log_then, log.str());
}

}  // namespace
}  // namespace rediv::testing
