// The arena cycle: open the arena page, click the nick and the attack button,
// open the inbox and announce the next fight ten minutes on.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;

const std::string kInbox = std::string(kSite) + "/Game/Messages/ListMessages/?box=inbox&w=pl-world3";
const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true";
constexpr const char* kNextFight = "Następna walka za 10 minut";

class CycleArenaTest : public ProgramTest {
 protected:
  // The arena cycle alone in the pointer log: no readout samples.
  void Quiet() { Form1->Timer2->SetEnabled(false); }

  void SetPositions(const char* nick_x, const char* nick_y, const char* attack_x, const char* attack_y) {
    C("Edit2").EditText(nick_x);
    C("Edit3").EditText(nick_y);
    C("Edit4").EditText(attack_x);
    C("Edit5").EditText(attack_y);
  }

  std::vector<PointerOp> NavigationsOps() const { return desktop.OpsOf({PointerOp::Navigate}); }

  std::vector<const platform::sim::SimBox*> BoxesOf(platform::sim::SimBox::Kind kind) const {
    std::vector<const platform::sim::SimBox*> out;
    for (const auto& box : desktop.Boxes()) {
      if (box.kind == kind) out.push_back(&box);
    }
    return out;
  }
};

TEST_F(CycleArenaTest, NoCycleActsWhileItsBoxIsClear) {
  Run([&] {
    Quiet();
    desktop.Advance(60000);  // 60 arena ticks, 3 map ticks, 6 lighting ticks
    EXPECT_TRUE(desktop.Ops().empty());
    EXPECT_TRUE(desktop.Navigations().empty());
    EXPECT_EQ(desktop.Boxes().size(), 1u) << "only the welcome notice";
    EXPECT_EQ(Form1->Timer1->Interval(), 1000u);
  });
}

// A run that cannot fight (its click off the pane, here) tries again after
// 20 s, then 40, 80, ... up to the ten-minute beat, instead of loading the
// arena page every second all night; a change to its settings, or ticking
// its box again, tries again at once.
TEST_F(CycleArenaTest, RunsThatDoNotFightTryAgainLaterAndLaterUntilTheSettingsChange) {
  Run([&] {
    Quiet();
    desktop.SetPageLoadTime(200);
    SetPositions("900", "20", "30", "40");  // the nick on the side panel
    Tick("CheckBox1");
    desktop.Advance(2700000);  // 45 minutes
    std::vector<uint64_t> tries;
    for (const auto& op : NavigationsOps()) tries.push_back(op.time);
    // Each run takes its 500 ms after the page before it gives up.
    // At the ten-minute beat the timer is not restarted: every ten minutes on.
    const std::vector<uint64_t> expected = {1000, 21500, 62000, 142500, 303000, 623500, 1224000, 1824000, 2424000};
    EXPECT_EQ(tries, expected);
    EXPECT_EQ(Form1->Timer1->Interval(), 600000u);
    EXPECT_TRUE(desktop.OpsOf({PointerOp::Down}).empty());

    // The user mends the nick position: the next try comes within a second,
    // and fights.
    const uint64_t mended = desktop.Now();
    C("Edit2").EditText("10");
    desktop.Advance(3000);
    const auto presses = desktop.OpsOf({PointerOp::Down});
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_LE(presses[0].time, mended + 1000 + 500 + 200);
    EXPECT_EQ(Form1->Timer1->Interval(), 600000u) << "the ten-minute beat after a fight";
  });
}

TEST_F(CycleArenaTest, ANickClickThePageTookElsewhereIsNoFightAndNoAttackFollows) {
  Run([&] {
    Quiet();
    desktop.SetPageLoadTime(200);
    SetPositions("10", "20", "30", "40");
    desktop.clicks_astray = 1;
    Tick("CheckBox1");
    desktop.MoveUserPointer({100, 100});
    desktop.Advance(5000);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 1u) << "no attack without the opponent chosen";
    EXPECT_EQ(C("Label10").shown.rfind("Chybione (arena): 1", 0), 0u) << C("Label10").shown;
    EXPECT_EQ(Form1->Timer1->Interval(), 20000u);
    EXPECT_EQ(desktop.PointerPos(), (Point{100, 100})) << "the pointer put back";
    for (const auto& box : desktop.Boxes()) EXPECT_NE(box.text, kNextFight);
    desktop.Advance(20000);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 3u) << "the next try fights";
    EXPECT_EQ(Form1->Timer1->Interval(), 600000u);
  });
}

struct FullCycleCase {
  const char* name;
  const char* positions[4];  // nick x, nick y, attack x, attack y
  Point origin;
  Point nick;                 // client points the settings read as
  Point attack;
  std::optional<Point> origin_between_clicks;  // the window moves after the nick click
};
void PrintTo(const FullCycleCase& c, std::ostream* os) { *os << c.name; }

class CycleArenaFullTest : public CycleArenaTest, public ::testing::WithParamInterface<FullCycleCase> {};

TEST_P(CycleArenaFullTest, ClicksNickThenAttackThenOpensTheInboxAndAnnouncesTheNextFight) {
  const FullCycleCase& c = GetParam();
  Run([&] {
    Quiet();
    desktop.SetClientOrigin(c.origin);
    const Point user{700, 300};
    desktop.MoveUserPointer(user);
    C("Edit1").EditText(kArena);
    SetPositions(c.positions[0], c.positions[1], c.positions[2], c.positions[3]);
    Tick("CheckBox1");
    Point attack_origin = c.origin;
    if (c.origin_between_clicks) {
      attack_origin = *c.origin_between_clicks;
      desktop.After(16050, [&] { desktop.SetClientOrigin(attack_origin); });
    }
    desktop.SetPageLoadTime(15000);
    int modal_depth_at_notice = -1;
    desktop.on_box = [&](platform::sim::SimBox& box) {
      if (box.text == kNextFight) {
        modal_depth_at_notice = desktop.ModalDepth();
        return;  // nobody answers it
      }
      box.Ok();
    };
    desktop.Advance(32000);

    const Point nick{c.origin.x + c.nick.x, c.origin.y + c.nick.y};
    const Point attack{attack_origin.x + c.attack.x, attack_origin.y + c.attack.y};
    struct Op {
      PointerOp::Kind kind;
      Point at;
      uint64_t time;
      std::string address;
    };
    // The arena page takes all of the 15 s bound to load; the clicks land on it.
    const std::vector<Op> want = {
        {PointerOp::Navigate, user, 1000, kArena},  {PointerOp::Query, user, 16000, ""},
        {PointerOp::Move, nick, 16000, ""},         {PointerOp::Down, nick, 16000, kArena},
        {PointerOp::Up, nick, 16000, kArena},       {PointerOp::Move, attack, 16100, ""},
        {PointerOp::Down, attack, 16100, kArena},   {PointerOp::Up, attack, 16100, kArena},
        {PointerOp::Move, user, 16100, ""},         {PointerOp::Navigate, user, 16600, kInbox},
    };
    const auto& ops = desktop.Ops();
    ASSERT_EQ(ops.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "operation " << i);
      EXPECT_EQ(ops[i].kind, want[i].kind);
      EXPECT_EQ(ops[i].at, want[i].at);
      EXPECT_EQ(ops[i].time, want[i].time);
      EXPECT_EQ(ops[i].address, want[i].address);
    }

    const auto notices = BoxesOf(platform::sim::SimBox::Notice);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1]->caption, "Rediv Bot");
    EXPECT_EQ(notices[1]->text, kNextFight);
    // The inbox takes 15 s too; the turn waits for it, then lets the clicks settle.
    EXPECT_EQ(notices[1]->opened_at, 16600u + 15000u + 150u) << "after the inbox had its time to load";
    EXPECT_TRUE(notices[1]->modeless);
    EXPECT_TRUE(notices[1]->open) << "nobody answered it";
    EXPECT_EQ(modal_depth_at_notice, 0) << "the notice disables nothing";
    EXPECT_TRUE(C("Form1").Interactive()) << "the main window still takes input";
    EXPECT_TRUE(BoxesOf(platform::sim::SimBox::Error).empty());
    EXPECT_EQ(Form1->Timer1->Interval(), 600000u) << "switched without waiting for the notice";
  });
}

INSTANTIATE_TEST_SUITE_P(
    CycleArena, CycleArenaFullTest,
    ::testing::Values(FullCycleCase{"AllZero", {"0", "0", "0", "0"}, {34, 203}, {0, 0}, {0, 0}, std::nullopt},
                      FullCycleCase{"Converted",
                                    {" 12", "$10", "+5", "x7"},
                                    {50, 60},
                                    {12, 16},
                                    {5, 7},
                                    std::nullopt},
                      FullCycleCase{"WindowMovedBetweenClicks",
                                    {"100", "200", "300", "400"},
                                    {34, 203},
                                    {100, 200},
                                    {300, 400},
                                    Point{10, 20}}),
    [](const auto& p) { return std::string(p.param.name); });

struct LoadCase {
  const char* name;
  std::optional<uint64_t> load_ms;  // none: the arena page never finishes
  std::optional<uint64_t> nick_click_at;  // none: a page still loading is not clicked
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class CycleArenaLoadTest : public CycleArenaTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CycleArenaLoadTest, ClicksWaitForTheArenaPageWithinHalfASecondToFifteenSeconds) {
  const LoadCase& c = GetParam();
  Run([&] {
    Quiet();
    desktop.SetPageLoadTime(c.load_ms);
    SetPositions("10", "20", "30", "40");
    Tick("CheckBox1");
    // The pane as it is right after the name's click.
    size_t presses_then = 0;
    bool loading_then = true;
    if (c.nick_click_at) {
      desktop.After(*c.nick_click_at + 1 - desktop.Now(), [&] {
        presses_then = desktop.OpsOf({PointerOp::Down}).size();
        loading_then = Form1->WebBrowser1->Busy();
      });
    }
    desktop.Advance(1000);  // the cycle runs inside the tick at 1000
    const auto navigations = NavigationsOps();
    ASSERT_GE(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].time, 1000u);
    const auto presses = desktop.OpsOf({PointerOp::Down});
    if (!c.nick_click_at) {
      EXPECT_TRUE(presses.empty());
      EXPECT_EQ(navigations.size(), 1u) << "no inbox";
      // A page that does not load in 15 s: the site is away, and the status line says so.
      EXPECT_EQ(C("Label10").shown,
                "Strona nie działa (otwarto /Game/Ranking/Character/, wciąż się wczytuje): czynności czekają i "
                "wrócą same, gdy strona wróci");
      EXPECT_NE(log.str().find("pominięto: strona areny się nie wczytała"), std::string::npos) << log.str();
      EXPECT_EQ(Form1->Timer1->Interval(), 20000u) << "the next try after 20 s";
      return;
    }
    ASSERT_EQ(navigations.size(), 2u);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].time, *c.nick_click_at);
    EXPECT_EQ(presses[0].at, Screen(10, 20));
    EXPECT_EQ(presses_then, 1u);
    EXPECT_FALSE(loading_then) << "the name is clicked once the arena page has finished";
    EXPECT_GE(presses[0].time, 1000 + *c.load_ms) << "not before the arena page has finished";
    EXPECT_EQ(presses[1].time, *c.nick_click_at + 100);
    EXPECT_EQ(presses[1].at, Screen(30, 40));
    EXPECT_EQ(navigations[1].address, kInbox);
    EXPECT_EQ(navigations[1].time, *c.nick_click_at + 600);
  });
}

INSTANTIATE_TEST_SUITE_P(CycleArena, CycleArenaLoadTest,
                         ::testing::Values(LoadCase{"FastPageStillWaitsHalfASecond", 200, 1500},
                                           LoadCase{"LoadsInTwoSeconds", 2000, 3000},
                                           LoadCase{"LoadsJustWithinTheBound", 15000, 16000},
                                           LoadCase{"LoadsPastTheBound", 20000, std::nullopt},
                                           LoadCase{"NeverFinishes", std::nullopt, std::nullopt}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CycleArenaTest, LaterCyclesKeepTheTenMinuteBeatAndPutThePointerBackWhereTheUserLeftIt) {
  Run([&] {
    Quiet();
    desktop.SetPageLoadTime(200);
    SetPositions("10", "20", "30", "40");
    size_t most_open = 0;
    desktop.on_box = [&](platform::sim::SimBox& box) {
      // Nobody is at the desk: the announcements stay open.
      if (box.text != kNextFight) box.Ok();
      size_t open = 0;
      for (const auto* notice : BoxesOf(platform::sim::SimBox::Notice)) open += notice->open && notice->text == kNextFight;
      most_open = std::max(most_open, open);
    };
    Tick("CheckBox1");
    desktop.MoveUserPointer({100, 100});
    desktop.Advance(20000);
    EXPECT_EQ(Form1->Timer1->Interval(), 600000u);
    desktop.MoveUserPointer({200, 222});
    desktop.Advance(620000);
    desktop.MoveUserPointer({333, 300});
    desktop.Advance(620000);

    // Arena page at 1000, clicks from 1500, inbox at 2100 and loaded by
    // 2300, the clicks' settle: the notice opens and the timer switches at
    // 2450. The later cycles find it so and leave the timer running.
    std::vector<uint64_t> arena_times;
    for (const auto& op : NavigationsOps()) {
      if (op.address != kInbox) arena_times.push_back(op.time);
    }
    EXPECT_EQ(arena_times, (std::vector<uint64_t>{1000, 602450, 1202450}));
    const auto put_backs = desktop.OpsOf({PointerOp::Move});
    ASSERT_EQ(put_backs.size(), 9u);
    EXPECT_EQ(put_backs[2].at, (Point{100, 100}));
    EXPECT_EQ(put_backs[5].at, (Point{200, 222}));
    EXPECT_EQ(put_backs[8].at, (Point{333, 300}));
    const auto notices = BoxesOf(platform::sim::SimBox::Notice);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[1]->closed_at, 602450u) << "the next cycle closes the notice left open";
    EXPECT_EQ(notices[2]->closed_at, 1202450u);
    EXPECT_TRUE(notices[3]->open);
    EXPECT_EQ(most_open, 1u) << "never two";
    EXPECT_EQ(Form1->Timer1->Interval(), 600000u);
  });
}

TEST_F(CycleArenaTest, OtherHandlersWaitForTheTurnAndEachDueTimerTicksOnce) {
  Run([&] {
    const std::string fight = std::string(kSite) + "/Game/Fight/Index/OASIS_OF_SOUTH_WIND/?w=pl-world3";
    const std::string friends1 = std::string(kSite) + "/Game/Social/Index/friend/?page=1&w=pl-world3&box=inbox&order=od";
    const std::string typed = std::string(kSite) + "/typed-by-the-user";
    C("Edit1").EditText(kArena);
    SetPositions("10", "20", "30", "40");
    desktop.on_box = [](platform::sim::SimBox& box) {
      if (box.text != kNextFight) box.Ok();
    };
    Tick("CheckBox1");  // the arena turn runs from 1000
    Tick("CheckBox2");  // map fight every 20 s
    Tick("CheckBox3");  // walker every 20 s, lighting every 10 s
    // The arena page and the inbox take 14 s each: the turn clicks at 15 000,
    // opens the inbox at 15 600 and ends at 29 750. Then pages load in a second.
    desktop.SetPageLoadTime(14000);
    desktop.After(5000, [&] {
      C("Edit1").EditText(typed);
      C("SpeedButton1").Click();
    });
    desktop.After(29000, [&] { desktop.SetPageLoadTime(1000); });
    desktop.Advance(36000);

    struct Nav {
      std::string address;
      uint64_t time;
    };
    std::vector<Nav> navigations;
    for (const auto& op : NavigationsOps()) navigations.push_back({op.address, op.time});
    // Held back: first the arrow button the user pressed at 5000, then each
    // timer once, in the order they fell due: the lighting tick (due at
    // 10 000, 20 000 and 30 000) reopens the friends page, then the map
    // fight and the walker.
    const std::vector<Nav> want = {{kArena, 1000},    {kInbox, 15600}, {typed, 29750},
                                   {friends1, 29750}, {fight, 30900},  {friends1, 32050}};
    EXPECT_EQ(navigations.size(), want.size());
    for (size_t i = 0; i < std::min(navigations.size(), want.size()); ++i) {
      EXPECT_EQ(navigations[i].address, want[i].address) << i;
      EXPECT_EQ(navigations[i].time, want[i].time) << i;
    }

    std::vector<std::pair<uint64_t, std::string>> presses;
    for (const auto& op : desktop.OpsOf({PointerOp::Down})) {
      if (presses.empty() || presses.back().first != op.time) presses.emplace_back(op.time, op.address);
    }
    const std::vector<std::pair<uint64_t, std::string>> want_presses = {
        {15000, kArena}, {15100, kArena}, {30750, friends1}, {31900, fight}};
    EXPECT_EQ(presses, want_presses) << "the arena's two clicks, one burst on the friends page, one fight click";
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 2u + 60u + 1u);

    size_t samples_during_turn = 0;
    for (const auto& op : desktop.OpsOf({PointerOp::Query})) samples_during_turn += op.time > 1000 && op.time < 29750;
    EXPECT_GT(samples_during_turn, 2800u) << "the readout is never held";
  });
}

struct ErrorCase {
  const char* name;
  const char* positions[4];
  const char* quoted;
  bool over_nick;  // the pointer stays over the nick point (else where the user left it)
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CycleArenaErrorTest : public CycleArenaTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CycleArenaErrorTest, BadPositionEndsTheCycleAtThatStepAndTheNextTickTriesAgain) {
  const ErrorCase& c = GetParam();
  Run([&] {
    Quiet();
    desktop.SetPageLoadTime(14900);  // the arena page loads at 15 900
    const Point user{640, 480};
    desktop.MoveUserPointer(user);
    C("Edit1").EditText(kArena);
    SetPositions(c.positions[0], c.positions[1], c.positions[2], c.positions[3]);
    Tick("CheckBox1");
    desktop.Advance(1000);

    const auto errors = BoxesOf(platform::sim::SimBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->caption, "Rediv Bot");
    EXPECT_EQ(errors[0]->text, std::string("'") + c.quoted + "' is not a valid integer value.");
    EXPECT_EQ(desktop.Navigations(), std::vector<std::string>{kArena}) << "no inbox";
    EXPECT_EQ(desktop.PointerPos(), c.over_nick ? Screen(10, 20) : user);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), c.over_nick ? 1u : 0u);
    EXPECT_EQ(BoxesOf(platform::sim::SimBox::Notice).size(), 1u) << "only the welcome notice";
    EXPECT_EQ(Form1->Timer1->Interval(), 1000u);

    desktop.Advance(1000);
    const auto navigations = NavigationsOps();
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[1].address, kArena);
    // The box opens at 15 900 (the nick's setting) or 16 000 (the attack's,
    // after the wait between the clicks) and is answered at once.
    EXPECT_EQ(navigations[1].time, c.over_nick ? 17000u : 16000u) << "the next tick after the box, not a leftover one";
  });
}

INSTANTIATE_TEST_SUITE_P(
    CycleArena, CycleArenaErrorTest,
    ::testing::Values(ErrorCase{"NickY", {"10", "abc", "30", "40"}, "abc", false},
                      ErrorCase{"NickX", {"abc", "20", "30", "40"}, "abc", false},
                      ErrorCase{"NickBothQuoteY", {"abc", "xyz", "30", "40"}, "xyz", false},
                      ErrorCase{"AttackY", {"10", "20", "30", "abc"}, "abc", true},
                      ErrorCase{"AttackBothQuoteY", {"10", "20", "abc", "xyz"}, "xyz", true},
                      ErrorCase{"EmptyAttackX", {"10", "20", "", "40"}, "", true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CycleArenaTest, OneErrorBoxAtATimeWhileTheTimerGoesOnTicking) {
  Run([&] {
    Quiet();
    desktop.SetPageLoadTime(15000);
    C("Edit1").EditText(kArena);
    SetPositions("10", "abc", "30", "40");
    size_t most_open = 0;
    desktop.on_box = [&](platform::sim::SimBox& box) {
      most_open = std::max(most_open, desktop.OpenBoxes().size());
      if (box.kind == platform::sim::SimBox::Error && box.opened_at == 16000) desktop.Advance(5000);
      box.Ok();
    };
    Tick("CheckBox1");
    desktop.Advance(1000);
    EXPECT_EQ(desktop.Now(), 21000u);
    const auto errors = BoxesOf(platform::sim::SimBox::Error);
    ASSERT_EQ(errors.size(), 1u) << "the five ticks while it was open start nothing";
    EXPECT_EQ(errors[0]->closed_at, 21000u);
    EXPECT_EQ(most_open, 1u);
    EXPECT_EQ(desktop.Navigations().size(), 1u);

    desktop.Advance(1000);
    const auto navigations = NavigationsOps();
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[1].time, 22000u);
    EXPECT_EQ(BoxesOf(platform::sim::SimBox::Error).size(), 2u) << "the retry meets the same bad setting";
    EXPECT_EQ(most_open, 1u);
  });
}

}  // namespace
}  // namespace rediv::testing
