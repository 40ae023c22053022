// A player's night: the site logs the user out or goes away for a while, and
// now and then the user takes the mouse. A turn clicks only on the page it
// opened, and the pointer ends where the user last put it.
#include <functional>
#include <string>
#include <vector>

#include "cycles/game_pages.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::PaneDocument;
using platform::Point;
using platform::sim::PointerOp;

const std::string kHarbor = std::string(kSite) + "/Game/Fight/Index/HARBOR/?w=pl-world3";
const std::string kLogin = std::string(kSite) + "/Login?ReturnUrl=%2FGame%2FFight%2FIndex%2FHARBOR%2F";
const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true";

class NightTest : public ProgramTest {
 protected:
  void FightAtHarbor() {
    desktop.SetPageLoadTime(300);
    C("ComboBox1").ChooseItem(3);  // Porty
    Tick("CheckBox2");
  }
  size_t Presses() const { return desktop.OpsOf({PointerOp::Down}).size(); }
};

// What the site may answer, and what the turn then says. Nothing is pressed
// and the pointer is not moved; the activities wait for the site, saying so
// once, and the fights go on once a try finds the site back.
TEST_F(NightTest, AFightPageTheSiteDidNotShowIsNotClickedAndTheFightsResumeWhenItIsBack) {
  struct Case {
    const char* name;
    std::function<PaneDocument(const std::string&)> serve;
    std::string why;
    std::string site;  // what the program says of the site
  };
  const std::string waits = "czynności czekają i wrócą same, gdy strona wróci";
  const std::vector<Case> cases = {
      {"logged out", [](const std::string&) { return PaneDocument{kLogin, 200, false}; },
       "to nie ta strona: otwarto /Game/Fight/Index/HARBOR/, jest /Login",
       "Strona prosi o zalogowanie (otwarto /Game/Fight/Index/HARBOR/, jest /Login): czynności czekają, aż "
       "zalogujesz się w oknie bota, i wrócą same"},
      {"connection refused", [](const std::string& a) { return PaneDocument{a, 0, true}; },
       "strona się nie wczytała: otwarto /Game/Fight/Index/HARBOR/, jest strona błędu przeglądarki",
       "Strona nie działa (strona się nie wczytała: otwarto /Game/Fight/Index/HARBOR/, jest strona błędu "
       "przeglądarki): " + waits},
      {"server error", [](const std::string& a) { return PaneDocument{a, 500, false}; },
       "strona odpowiedziała błędem HTTP 500: otwarto /Game/Fight/Index/HARBOR/, jest /Game/Fight/Index/HARBOR/",
       "Strona nie działa (strona odpowiedziała błędem HTTP 500: otwarto /Game/Fight/Index/HARBOR/, jest "
       "/Game/Fight/Index/HARBOR/): " + waits},
      {"moved to https", [](const std::string&) {
         return PaneDocument{"https://127.0.0.1:8000/game/fight/index/harbor?w=pl-world3&s=1", 200, false};
       }, "", ""},
  };
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    FightAtHarbor();
    const Point user{1500, 900};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      desktop.serve = c.serve;
      desktop.MoveUserPointer(user);
      desktop.ClearOps();
      log.str("");
      desktop.Advance(20000);
      ASSERT_EQ(desktop.OpsOf({PointerOp::Navigate}).size(), 1u);
      if (c.why.empty()) {
        EXPECT_EQ(Presses(), 1u);
        EXPECT_NE(log.str().find("kliknięć: 1"), std::string::npos) << log.str();
      } else {
        EXPECT_EQ(Presses(), 0u);
        EXPECT_TRUE(desktop.OpsOf({PointerOp::Move}).empty()) << "a turn that did not move the pointer leaves it";
        EXPECT_NE(log.str().find(kHarbor + " — kliknięć: 0; pominięto: " + c.why), std::string::npos) << log.str();
        EXPECT_EQ(LoggedTimes(log.str(), LogColumn("strona") + " — " + c.site), 1u) << log.str();
        EXPECT_EQ(C("Label10").shown, c.site);
      }
      EXPECT_EQ(desktop.PointerPos(), user);

      desktop.serve = nullptr;  // the site is back
      desktop.ClearOps();
      log.str("");
      desktop.Advance(c.why.empty() ? 20000 : 40000);
      // Waiting, the tick at 20 s opens nothing; the one at 40 s tries and fights.
      EXPECT_EQ(desktop.OpsOf({PointerOp::Navigate}).size(), 1u);
      EXPECT_EQ(Presses(), 1u) << "the next fight clicks, with nobody's help";
      EXPECT_EQ(desktop.PointerPos(), user);
      if (!c.why.empty()) {
        EXPECT_NE(log.str().find("Strony czynności znów się otwierają: wznowiono je po 40 s czekania"),
                  std::string::npos)
            << log.str();
      }
    }
  });
}

// The walker's friends page turned into the login page under the burst (the
// session ended): the burst opens the page again rather than light what is
// shown, skips while the site says no, and lights once it says yes.
TEST_F(NightTest, APipeBurstOpensTheFriendsPageAgainWhenThePaneShowsAnotherPage) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
    const std::string friends = FriendsPage(1);
    desktop.Advance(10000);
    ASSERT_EQ(Presses(), 60u) << "the first burst lights";
    bool logged_out = true;
    desktop.serve = [&](const std::string& a) {
      return logged_out ? PaneDocument{std::string(kSite) + "/Login", 200, false} : PaneDocument{a, 200, false};
    };
    Form1->WebBrowser1->Navigate(friends);  // the page reloads itself, say, and the site sends it to the login
    desktop.Advance(1000);
    desktop.ClearOps();
    log.str("");
    desktop.Advance(10000);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Navigate}).size(), 1u) << "opened again";
    EXPECT_EQ(Presses(), 0u);
    EXPECT_NE(log.str().find("pominięto: to nie ta strona: otwarto /Game/Social/Index/friend/, jest /Login"),
              std::string::npos)
        << log.str();
    logged_out = false;  // the session is back
    desktop.ClearOps();
    // Every activity waits for the site: the bursts at 10 and 20 s open
    // nothing; the one at 30 s tries the page and lights.
    desktop.Advance(20000);
    EXPECT_TRUE(desktop.OpsOf({PointerOp::Navigate}).empty());
    desktop.Advance(10000);
    EXPECT_EQ(desktop.OpsOf({PointerOp::Navigate}).size(), 1u);
    EXPECT_EQ(Presses(), 60u);
  });
}

// The user takes the mouse in the middle of a burst: the burst lets go of
// the pointer at once, leaves it where the user put it, and says why.
TEST_F(NightTest, AUserWhoTakesTheMouseDuringABurstKeepsItWhereTheyPutIt) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    desktop.window_delivery_ms = 20;  // each click waits for its window: the loop runs in between
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
    const Point user{1500, 900}, moved_to{1400, 20};
    desktop.MoveUserPointer(user);
    desktop.Advance(9000);  // the burst at 10 s: nobody has touched the mouse for long
    desktop.ClearOps();
    uint64_t moved_at = 0;
    // The burst opens the friends page at 10 s, clicks from 10.3 s, 20 ms a click.
    desktop.After(1000 + 500, [&] {
      moved_at = desktop.Now();
      desktop.MoveUserPointer(moved_to);
    });
    log.str("");
    desktop.Advance(2000);
    ASSERT_GT(moved_at, 0u);
    const auto presses = desktop.OpsOf({PointerOp::Down});
    ASSERT_FALSE(presses.empty()) << "the burst began before the user came";
    EXPECT_LT(presses.size(), 60u) << "and stopped";
    for (const auto& op : desktop.OpsOf({PointerOp::Move, PointerOp::Down, PointerOp::Up})) {
      EXPECT_LT(op.time, moved_at) << "nothing moved or pressed after the user took the mouse";
    }
    EXPECT_EQ(desktop.PointerPos(), moved_to);
    EXPECT_NE(log.str().find("pominięto: ktoś używa myszy"), std::string::npos) << log.str();
  });
}

// A desktop that reads the pointer back a pixel off where it was put (Windows
// scaling the program's points): within its rounding that is still the
// program's pointer, put back after every click; a move past it is the user's.
TEST_F(NightTest, APointerReadBackWithinTheDesktopsRoundingIsStillTheProgramsToPutBack) {
  struct Case {
    const char* name;
    int slack;
    Point user_moves_by;  // during the burst
    size_t presses;
  };
  const std::vector<Case> cases = {
      {"within the rounding", 1, {0, 0}, 60},
      {"rounding not allowed for", 0, {0, 0}, 4},  // taken for the user's hand at the light button, an odd point
      {"the user's move past it", 1, {3, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::sim::SimDesktop d;
    d.readback_grid = 2;  // the light button and every other row lie at odd points: read back a pixel off
    d.readback_slack = c.slack;
    d.SetPageLoadTime(300);
    d.window_delivery_ms = 20;
    const Point user{1500, 900};  // on the grid
    d.MoveUserPointer(user);
    d.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    d.on_main_loop = [&] {
      Form1->Timer2->SetEnabled(false);
      d.Control("CheckBox3").Click();
      Form1->Timer5->SetEnabled(false);
      if (c.user_moves_by.x) {
        // While the first row's double click waits for its window.
        d.After(10310 - d.Now(), [&] {
          d.MoveUserPointer({d.PointerPos().x + c.user_moves_by.x, d.PointerPos().y + c.user_moves_by.y});
        });
      }
      d.Advance(11500);
      d.Control("Form1").RequestClose();
    };
    RedivBot(d, kSite);
    EXPECT_EQ(d.OpsOf({PointerOp::Down}).size(), c.presses);
    if (c.presses == 60) {
      EXPECT_EQ(d.PointerPos(), user) << "put back after each row";
    }
  }
}

// A game whose first click opens another page (the opponent's card, say):
// the next click is meant for that page. The same page shown before any
// click of the turn is not the turn's.
class OwnClickOpensTest : public NightTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OwnClickOpensTest, ThePageATurnsOwnClickOpenedIsTheTurnsPage) {
  const bool after_first_click = GetParam();
  const std::string card = std::string(kSite) + "/Game/Character/Card/?w=pl-world3";
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    C("Edit1").EditText(kArena);
    C("Edit2").EditText("200");
    C("Edit3").EditText("123");
    C("Edit4").EditText("460");
    C("Edit5").EditText("312");
    Tick("CheckBox1");
    // The arena page is loaded by 1.3 s and waited for until 1.5 s; the name's click follows.
    desktop.After(after_first_click ? 1550 : 1450, [&] { desktop.PageOpens(card); });
    desktop.Advance(3000);
  });
  const auto presses = desktop.OpsOf({PointerOp::Down});
  if (after_first_click) {
    ASSERT_EQ(presses.size(), 2u) << log.str();
    EXPECT_EQ(presses[1].address, card);
  } else {
    EXPECT_TRUE(presses.empty());
    EXPECT_NE(log.str().find("to nie ta strona: otwarto /Game/Ranking/Character/, jest /Game/Character/Card/"),
              std::string::npos)
        << log.str();
  }
}

INSTANTIATE_TEST_SUITE_P(NightTest, OwnClickOpensTest, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "AfterTheFirstClick" : "BeforeAnyClick"); });

// A run that keeps skipping is summed up at least once an hour in the log,
// not only every hundred repeats: the arena, backed off to ten minutes,
// repeats six times an hour.
TEST_F(NightTest, ARepeatedSkipIsSummedUpAtLeastOnceAnHour) {
  std::ostringstream out;
  ui::run_log::SetOutput(&out);
  ui::run_log::SetTicks([this] { return desktop.Now(); });
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    desktop.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    C("Edit1").EditText(kArena);
    desktop.covering.push_back({0, 0, 1920, 1080});
    Tick("CheckBox1");
    desktop.Advance(3ull * 3600 * 1000);
  });
  std::vector<std::string> summaries;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("arena") != std::string::npos && line.find(" ×") != std::string::npos) summaries.push_back(line);
  }
  // The first skip at 1 s, its summaries within each hour after it, the
  // last at the end of the run.
  EXPECT_GE(summaries.size(), 3u) << out.str();
  ui::run_log::SetTicks(nullptr);
  ui::run_log::SetOutput(&log);
}

}  // namespace
}  // namespace rediv::testing
