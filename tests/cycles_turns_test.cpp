// The activities take turns on the pane: each click lands on a loaded page of
// its own activity, whatever the phases of the timers and the lengths of the
// loads; a click that would not reach the pane is skipped, and so is a turn
// while the user has the mouse in hand.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/cycle_state.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;

const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true";
const std::string kHarborFight = std::string(kSite) + "/Game/Fight/Index/HARBOR/?w=pl-world3";
const std::string kFriendsPrefix = std::string(kSite) + "/Game/Social/Index/friend/?page=";
constexpr Point kNick{500, 100};
constexpr Point kAttack{600, 150};

class TurnsTest : public ProgramTest {
 public:
  // For the cases' set-up functions.
  platform::sim::SimDesktop& Desk() { return desktop; }
  platform::sim::SimControl& Ctl(const std::string& name) { return C(name); }
  Point At(int x, int y) const { return Screen(x, y); }

 protected:
  void ArenaSettings() {
    C("Edit1").EditText(kArena);
    C("Edit2").EditText(std::to_string(kNick.x));
    C("Edit3").EditText(std::to_string(kNick.y));
    C("Edit4").EditText(std::to_string(kAttack.x));
    C("Edit5").EditText(std::to_string(kAttack.y));
  }
  bool IsPipePoint(Point p) const {
    if (p == Screen(280, 424)) return true;
    for (int row = 1; row <= 15; ++row) {
      if (p == Screen(280, 180 + 25 * row)) return true;
    }
    return false;
  }
};

// --- Colliding ticks -------------------------------------------------------

struct CollisionCase {
  const char* name;
  uint64_t load_ms;
  uint64_t arena_at, map_at, pipe_at;  // when the user ticks each box
  bool keeps_up;                       // loads short enough for every due fight and page
  uint64_t delivery_ms = 0;            // how long the page takes to receive a click
};
void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

class CollidingTicksTest : public TurnsTest, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(CollidingTicksTest, EveryClickLandsOnALoadedPageOfItsOwnActivity) {
  const CollisionCase& c = GetParam();
  constexpr uint64_t kRun = 5 * 60 * 1000;
  desktop.on_box = [](platform::sim::SimBox& box) {
    if (box.modeless) return;  // nobody answers the next-fight notice
    box.Ok();
  };
  Run([&] {
    desktop.SetPageLoadTime(c.load_ms);
    desktop.input_delivery_ms = c.delivery_ms;
    ArenaSettings();
    C("ComboBox1").ChooseItem(3);  // "Porty"
    const Point user{1500, 900};
    desktop.MoveUserPointer(user);
    struct Start {
      uint64_t at;
      const char* box;
    };
    std::vector<Start> starts = {{c.arena_at, "CheckBox1"}, {c.map_at, "CheckBox2"}, {c.pipe_at, "CheckBox3"}};
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at < b.at; });
    for (const Start& s : starts) {
      if (desktop.Now() < s.at) desktop.Advance(s.at - desktop.Now());
      Tick(s.box);
    }
    desktop.Advance(kRun - desktop.Now());

    size_t fights = 0, arena_presses = 0, wrong = 0;
    std::string first_wrong;
    std::vector<std::pair<uint64_t, std::string>> bursts;
    std::vector<size_t> burst_sizes;
    for (const PointerOp& op : desktop.OpsOf({PointerOp::Down})) {
      bool right = false;
      if (op.at == Screen(127, 452)) {
        right = op.address == kHarborFight;
        ++fights;
      } else if (op.at == Screen(kNick.x, kNick.y) || op.at == Screen(kAttack.x, kAttack.y)) {
        right = op.address == kArena;
        ++arena_presses;
      } else if (IsPipePoint(op.at)) {
        if (bursts.empty() || bursts.back().first != op.time) {
          bursts.emplace_back(op.time, op.address);
          burst_sizes.push_back(0);
        }
        ++burst_sizes.back();
        right = op.address.rfind(kFriendsPrefix, 0) == 0 && op.address == bursts.back().second;
      }
      if (!right && wrong++ == 0) {
        first_wrong = "press at " + std::to_string(op.at.x) + "," + std::to_string(op.at.y) + " at " +
                      std::to_string(op.time) + " on \"" + op.address + "\"";
      }
    }
    EXPECT_EQ(wrong, 0u) << first_wrong;
    // Nothing navigates while a click is still on its way to the page.
    const auto navigations = desktop.OpsOf({PointerOp::Navigate});
    for (const PointerOp& down : desktop.OpsOf({PointerOp::Down})) {
      const auto early = std::find_if(navigations.begin(), navigations.end(), [&](const PointerOp& n) {
        return n.time > down.time && n.time < down.time + c.delivery_ms;
      });
      if (early != navigations.end()) {
        ADD_FAILURE() << "navigated at " << early->time << " to " << early->address << ", before the press at "
                      << down.time << " reached the page";
        break;
      }
    }
    for (size_t n : burst_sizes) EXPECT_EQ(n, 60u) << "a burst was cut short";
    EXPECT_EQ(arena_presses % 2, 0u);
    EXPECT_EQ(desktop.PointerPos(), user);
    EXPECT_EQ(CurrentPos, user);

    // The friends pages the walker opened, each lit before the next.
    // A page the lighting reopened (another turn had navigated away) counts
    // with the walker's opening of it.
    std::vector<std::pair<uint64_t, std::string>> visits;
    for (const auto& op : desktop.OpsOf({PointerOp::Navigate})) {
      if (op.address.rfind(kFriendsPrefix, 0) == 0 && (visits.empty() || visits.back().second != op.address)) {
        visits.emplace_back(op.time, op.address);
      }
    }
    size_t lit = 0;
    for (size_t i = 0; i < visits.size(); ++i) {
      const uint64_t until = i + 1 < visits.size() ? visits[i + 1].first : kRun + 1;
      lit += std::any_of(bursts.begin(), bursts.end(), [&](const auto& b) {
        return b.first > visits[i].first && b.first < until && b.second == visits[i].second;
      });
    }
    if (c.keeps_up) {
      EXPECT_GE(arena_presses, 2u) << "the arena fought";
      const size_t fights_due = (kRun - c.map_at) / 20000;
      EXPECT_GE(fights + 1, fights_due) << "every due fight fought";
      EXPECT_GE(lit + 1, visits.size()) << "every friends page lit";
    } else if (c.load_ms <= 15000) {
      EXPECT_GT(fights, 0u);
      EXPECT_GT(lit, 0u);
    } else {
      EXPECT_EQ(fights + arena_presses + bursts.size(), 0u) << "no page ever loads: nothing is clicked";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Turns, CollidingTicksTest,
    ::testing::Values(CollisionCase{"InstantLoadsAllAtOnce", 0, 0, 0, 0, true},
                      CollisionCase{"ShortLoadsStaggered", 300, 9500, 3700, 15000, true},
                      CollisionCase{"TwoSecondLoadsMapFirst", 2000, 41000, 100, 19990, true},
                      CollisionCase{"TwoSecondLoadsArenaAtTheWalkersTick", 2000, 19500, 7000, 0, true},
                      CollisionCase{"SixSecondLoads", 6000, 500, 10000, 2500, false},
                      CollisionCase{"LoadsPastTheBound", 16000, 0, 1000, 2000, false},
                      // A busy machine: the page takes its clicks many seconds late.
                      CollisionCase{"ClicksReachThePageEightSecondsLate", 300, 9500, 3700, 15000, false, 8000}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Skips -----------------------------------------------------------------

struct SkipCase {
  const char* name;
  std::function<void(TurnsTest&)> make;   // sets the condition up
  std::function<void(TurnsTest&)> clear;  // takes it away again
  const char* why;
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipTest : public TurnsTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, AClickThatWouldNotReachThePaneIsSkippedAndSaidSo) {
  const SkipCase& c = GetParam();
  desktop.on_box = [](platform::sim::SimBox& box) {
    if (!box.modeless) box.Ok();
  };
  Run([&] {
    desktop.SetPageLoadTime(300);
    Form1->Timer2->SetEnabled(false);
    const Point user{1500, 900};
    desktop.MoveUserPointer(user);
    Tick("CheckBox2");
    desktop.Advance(19000);
    c.make(*this);
    desktop.Advance(2000);  // the fight at 20 000

    EXPECT_EQ(desktop.Navigations().at(0), std::string(kSite) + "/Game/Fight/Index/OASIS_OF_SOUTH_WIND/?w=pl-world3")
        << "the fight page is still opened";
    EXPECT_TRUE(desktop.OpsOf({PointerOp::Down}).empty()) << "no button pressed";
    EXPECT_EQ(desktop.PointerPos(), user) << "the pointer back where the user left it";
    const std::string text = std::string("Pominięto (mapa): kliknięcie w (127, 452) pominięte: ") + c.why;
    EXPECT_EQ(C("Label10").shown, text) << "shown in the status line";
    EXPECT_NE(skipped.str().find(text), std::string::npos) << "and on standard error";
    EXPECT_NE(log.str().find(LogColumn("mapa") + " " + std::string(kSite) +
                             "/Game/Fight/Index/OASIS_OF_SOUTH_WIND/?w=pl-world3 — kliknięć: 0; pominięto: "
                             "kliknięcie w (127, 452) pominięte: " + c.why),
              std::string::npos)
        << log.str();

    desktop.RaiseStatusText("http://next/");
    EXPECT_EQ(C("Label10").shown, "http://next/") << "until the pane's next status text";
    c.clear(*this);
    desktop.Advance(20000);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 1u) << "the next fight clicks again";
  });
}

// A box of a few lines centred on 1920 x 1080: (780, 465) to (1140, 615).
INSTANTIATE_TEST_SUITE_P(
    Turns, SkipTest,
    ::testing::Values(
        SkipCase{"CoveredByAnotherWindow",
                 [](TurnsTest& f) { f.Desk().covering = {{f.At(100, 400).x, f.At(100, 400).y, 100, 100}}; },
                 [](TurnsTest& f) { f.Desk().covering.clear(); }, "punkt zasłania inne okno"},
        SkipCase{"CoveredByTheNextFightNotice",
                 [](TurnsTest& f) {
                   f.Desk().SetClientOrigin({700, 50});  // the fight button at (827, 502)
                   ui::ShowModelessMessage("Następna walka za 10 minut");
                 },
                 [](TurnsTest&) { ui::CloseModelessMessage(); }, "punkt zasłania inne okno"},
        SkipCase{"Minimised", [](TurnsTest& f) { f.Ctl("Form1").minimised = true; },
                 [](TurnsTest& f) { f.Ctl("Form1").minimised = false; }, "okno programu jest zminimalizowane"},
        // Windows locked after idle, or its secure desktop in front; a
        // remote session whose client went away. The next fight after it clicks.
        SkipCase{"SessionLocked", [](TurnsTest& f) { f.Desk().session_locked = true; },
                 [](TurnsTest& f) { f.Desk().session_locked = false; }, "sesja zablokowana"},
        // A screen saver is not a lock: it has words of its own.
        SkipCase{"ScreenSaver", [](TurnsTest& f) { f.Desk().screen_saver_running = true; },
                 [](TurnsTest& f) { f.Desk().screen_saver_running = false; }, "wygaszacz ekranu włączony"},
        SkipCase{"SessionDisconnected", [](TurnsTest& f) { f.Desk().session_disconnected = true; },
                 [](TurnsTest& f) { f.Desk().session_disconnected = false; }, "sesja rozłączona"},
        SkipCase{"Hidden", [](TurnsTest& f) { f.Ctl("Form1").shown_on_screen = false; },
                 [](TurnsTest& f) { f.Ctl("Form1").shown_on_screen = true; }, "okno programu jest ukryte"},
        SkipCase{"ABoxIsOpen",
                 [](TurnsTest& f) {
                   // "Uruchomiony" stands open from 19 000 to 22 000; the
                   // fight at 20 000 comes meanwhile.
                   f.Desk().on_box = [&f](platform::sim::SimBox& box) {
                     f.Desk().After(3000, [&box] { box.Ok(); });
                   };
                   f.Ctl("Button1").Click();
                 },
                 [](TurnsTest&) {}, "okno programu czeka na zamknięcie komunikatu"},
        SkipCase{"OffTheScreen",
                 [](TurnsTest& f) {
                   f.Desk().screen = {0, 0, 1366, 768};
                   f.Desk().SetClientOrigin({34, 400});  // the fight button at y 852
                 },
                 [](TurnsTest& f) { f.Desk().SetClientOrigin({34, 100}); }, "punkt poza ekranem"}),
    [](const auto& p) { return std::string(p.param.name); });

struct PositionCase {
  const char* name;
  const char* x;
  const char* y;
  bool clicks;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class PositionTest : public TurnsTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, PositionsOffThePaneAreSkippedWithoutOverflow) {
  const PositionCase& c = GetParam();
  Run([&] {
    desktop.SetPageLoadTime(200);
    Form1->Timer2->SetEnabled(false);
    const Point user{1500, 900};
    desktop.MoveUserPointer(user);
    C("Edit1").EditText(kArena);
    C("Edit2").EditText(c.x);
    C("Edit3").EditText(c.y);
    C("Edit4").EditText("600");
    C("Edit5").EditText("150");
    Tick("CheckBox1");
    desktop.Advance(5000);
    const auto presses = desktop.OpsOf({PointerOp::Down});
    EXPECT_EQ(desktop.PointerPos(), user);
    if (c.clicks) {
      ASSERT_EQ(presses.size(), 2u);
      EXPECT_EQ(presses[0].address, kArena);
      return;
    }
    EXPECT_TRUE(presses.empty()) << "neither the nick nor the attack";
    EXPECT_EQ(C("Label10").shown, std::string("Pominięto (arena): kliknięcie w (") + c.x + ", " + c.y +
                                      ") pominięte: punkt poza stroną");
    for (const auto& page : desktop.Navigations()) EXPECT_EQ(page, kArena) << "no inbox: the cycle tries again";
    EXPECT_EQ(Form1->Timer1->Interval(), 20000u) << "after 20 s";
    EXPECT_TRUE(desktop.OpenBoxes().empty()) << "no notice";
  });
}

INSTANTIATE_TEST_SUITE_P(Turns, PositionTest,
                         ::testing::Values(PositionCase{"LastPixelOfThePane", "856", "648", true},
                                           PositionCase{"FirstPixelOfThePane", "0", "0", true},
                                           PositionCase{"SidePanel", "857", "100", false},
                                           PositionCase{"BelowTheWindow", "100", "649", false},
                                           PositionCase{"LeftOfTheWindow", "-1", "100", false},
                                           PositionCase{"AboveTheClientArea", "100", "-1", false},
                                           PositionCase{"LargestX", "2147483647", "100", false},
                                           PositionCase{"LargestY", "100", "2147483647", false},
                                           PositionCase{"SmallestX", "-2147483648", "100", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- The user's input during a turn ---------------------------------------

struct HeldInputCase {
  const char* name;
  bool ticked_at_start;  // the map box
  bool clicked_in_turn;  // the user clicks the map box at 15 000, in the pipe turn
  bool fights;           // a fight page opens before the map's next own tick
};

class HeldInputTest : public TurnsTest, public ::testing::WithParamInterface<HeldInputCase> {};

// The pipe turn's friends page takes 14 s to load: the turn runs from 10 000
// to past 24 000 and holds the map tick due at 20 000. The user's click on the
// map box during the turn is handled before that held tick runs, so the box
// as the user left it decides whether the map fights.
TEST_P(HeldInputTest, AHeldTickSeesTheBoxAsTheUserLeftIt) {
  const HeldInputCase& c = GetParam();
  Run([&] {
    desktop.SetPageLoadTime(14000);
    if (c.ticked_at_start) Tick("CheckBox2");
    Tick("CheckBox3");
    if (c.clicked_in_turn) desktop.After(15000, [this] { C("CheckBox2").Click(); });
    desktop.Advance(39500);  // the map's own next tick is at 40 000
    EXPECT_EQ(C("CheckBox2").checked, c.ticked_at_start != c.clicked_in_turn);
    std::vector<uint64_t> fights;
    for (const auto& op : desktop.OpsOf({PointerOp::Navigate})) {
      if (op.address.rfind(std::string(kSite) + "/Game/Fight/", 0) == 0) fights.push_back(op.time);
    }
    if (c.fights) {
      ASSERT_EQ(fights.size(), 1u);
      EXPECT_GT(fights[0], 24000u) << "held until the pipe turn ended";
    } else {
      EXPECT_EQ(fights, std::vector<uint64_t>{}) << "cleared during the turn: the held tick does nothing";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Turns, HeldInputTest,
                         ::testing::Values(HeldInputCase{"ClearedDuringTheTurn", true, true, false},
                                           HeldInputCase{"TickedDuringTheTurn", false, true, true},
                                           HeldInputCase{"LeftTicked", true, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The backend is told when a turn's clicking begins and when it is over: it
// may wait busily for the pointer's replies in between, and must not after.
TEST_F(TurnsTest, ATurnsClickingIsOneBurstForTheBackendFromItsFirstClickToItsEnd) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    Form1->Timer5->SetEnabled(false);  // the lighting alone
    Tick("CheckBox3");
    desktop.Advance(15000);  // the first lighting, at 10 000
    const auto& calls = desktop.burst_calls;
    ASSERT_EQ(calls.size(), 2u);
    const auto& ops = desktop.Ops();
    const auto first_press = std::find_if(ops.begin(), ops.end(), [](const PointerOp& op) { return op.kind == PointerOp::Down; });
    ASSERT_NE(first_press, ops.end());
    EXPECT_TRUE(calls[0].on);
    EXPECT_LT(calls[0].ops_before, static_cast<size_t>(first_press - ops.begin()) + 1) << "on before the first press";
    EXPECT_FALSE(calls[1].on);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 60u);
    EXPECT_GE(calls[1].ops_before, static_cast<size_t>(std::find_if(ops.rbegin(), ops.rend(), [](const PointerOp& op) {
                                                         return op.kind == PointerOp::Up;
                                                       }).base() - ops.begin()))
        << "off after the last release";

    desktop.covering = {{0, 0, 1920, 1080}};
    desktop.Advance(10000);  // a lighting whose first click is skipped
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[2].on);
    EXPECT_FALSE(calls[3].on) << "over with the skipped turn too";
  });
}

// --- The user's hand -------------------------------------------------------

TEST_F(TurnsTest, ATurnWaitsWhileTheUserMovesThePointerAndSkipsIfTheyNeverStop) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    Tick("CheckBox2");
    // The user moves the mouse every half second from 15 s to 30 s, then
    // from 35 s to 65 s.
    for (uint64_t t = 15000; t <= 30000; t += 500) {
      desktop.After(t, [this, t] { desktop.MoveUserPointer({1200 + static_cast<int>(t / 500 % 50), 800}); });
    }
    for (uint64_t t = 35000; t <= 65000; t += 500) {
      desktop.After(t, [this, t] { desktop.MoveUserPointer({1300 + static_cast<int>(t / 500 % 50), 850}); });
    }
    desktop.Advance(70000);
    const auto presses = desktop.OpsOf({PointerOp::Down});
    ASSERT_EQ(presses.size(), 1u);
    // The fight at 20 000 waits until the hand has rested two seconds.
    EXPECT_GE(presses[0].time, 32000u);
    EXPECT_LT(presses[0].time, 32100u);
    // The fight at 40 000 gives up after its period: skipped, no pointer moved.
    EXPECT_NE(skipped.str().find("Pominięto (mapa): ktoś używa myszy"), std::string::npos);
    for (const auto& op : desktop.OpsOf({PointerOp::Move})) {
      EXPECT_LT(op.time, 40000u) << "the pointer stays in the user's hand";
    }
  });
}

}  // namespace
}  // namespace rediv::testing
