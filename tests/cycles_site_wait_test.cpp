// A night with the site logged out or away: every activity waits together,
// one page is tried now and then at the arena's back-off pace, nothing is
// pressed, and every activity goes on at once when a page of theirs opens as
// itself. A page a turn's click opened is clicked only on the turn's site and
// never on the login page.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cycles/game_pages.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::PaneDocument;
using platform::sim::PointerOp;

constexpr uint64_t kNight = 8ull * 3600 * 1000;
const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true";
const std::string kLogin = std::string(kSite) + "/Login?ReturnUrl=%2FGame";

enum class Trouble { LoggedOut, Refused, ServerError, Hanging };

// Which activities are ticked.
struct Ticked {
  bool arena, map, pipes, walker;
};
constexpr Ticked kAll{true, true, true, true};

class SiteWaitTest : public ProgramTest {
 protected:
  void TickActivities(Ticked t) {
    Form1->Timer2->SetEnabled(false);  // nobody at the mouse, unless a test says so
    desktop.SetPageLoadTime(300);
    C("Edit1").EditText(kArena);
    C("Edit2").EditText("200");
    C("Edit3").EditText("123");
    C("Edit4").EditText("460");
    C("Edit5").EditText("312");
    C("ComboBox1").ChooseItem(3);  // Porty
    if (t.arena) Tick("CheckBox1");
    if (t.map) Tick("CheckBox2");
    if (t.pipes || t.walker) Tick("CheckBox3");
    if (!t.pipes) Form1->Timer4->SetEnabled(false);
    if (!t.walker) Form1->Timer5->SetEnabled(false);
  }
  void Begin(Trouble trouble) {
    switch (trouble) {
      case Trouble::LoggedOut:
        desktop.serve = [](const std::string&) { return PaneDocument{kLogin, 200, false}; };
        break;
      case Trouble::Refused: desktop.serve = [](const std::string& a) { return PaneDocument{a, 0, true}; }; break;
      case Trouble::ServerError:
        desktop.serve = [](const std::string& a) { return PaneDocument{a, 503, false}; };
        break;
      case Trouble::Hanging: desktop.SetPageLoadTime(std::nullopt); break;
    }
  }
  void End() {
    desktop.serve = nullptr;
    desktop.SetPageLoadTime(300);
  }
  size_t Presses() const { return desktop.OpsOf({PointerOp::Down}).size(); }
  std::vector<uint64_t> Loads() const {
    std::vector<uint64_t> at;
    for (const auto& op : desktop.OpsOf({PointerOp::Navigate})) at.push_back(op.time);
    return at;
  }
  // Runs action as soon as the program has made `presses` presses in all.
  void WhenPressed(size_t presses, std::function<void()> action) {
    desktop.After(5, [this, presses, action] {
      if (Presses() >= presses) {
        action();
      } else {
        WhenPressed(presses, action);
      }
    });
  }
};

struct NightCase {
  const char* name;
  Trouble trouble;
  Ticked ticked;
};
void PrintTo(const NightCase& c, std::ostream* os) { *os << c.name; }

class SiteWaitNightTest : public SiteWaitTest, public ::testing::WithParamInterface<NightCase> {};

// Eight hours of it make a few dozen loads, not thousands; the program says
// so once, asks for the user only for a login, and when the site is back
// (the player logs in, or a try finds it) every activity works again at once.
TEST_P(SiteWaitNightTest, EightHoursMakeAtMostAboutSixtyLoadsAndTheWorkResumesAtOnce) {
  const NightCase& c = GetParam();
  const bool login = c.trouble == Trouble::LoggedOut;
  const std::string said = login ? "Strona prosi o zalogowanie (" : "Strona nie działa (";
  Run([&] {
    TickActivities(c.ticked);
    desktop.Advance(65000);
    ASSERT_NE(log.str().find("kliknięć"), std::string::npos) << "the activities work before the trouble";
    ASSERT_EQ(log.str().find("pominięto"), std::string::npos) << log.str();
    desktop.ClearOps();
    log.str("");
    skipped.str("");
    Begin(c.trouble);
    desktop.Advance(kNight);

    const std::vector<uint64_t> loads = Loads();
    EXPECT_LE(loads.size(), 60u);
    EXPECT_GE(loads.size(), 40u) << "it keeps trying all night";
    ASSERT_FALSE(loads.empty());
    // A friends page loaded before the trouble may still take a burst (the
    // program cannot tell); nothing is pressed once the trouble is met.
    for (const auto& press : desktop.OpsOf({PointerOp::Down})) EXPECT_LT(press.time, loads[0]);
    for (size_t i = 1; i < loads.size(); ++i) {
      const uint64_t gap = loads[i] - loads[i - 1];
      EXPECT_GE(gap, 20000u) << "load " << i;
      EXPECT_LE(gap, 620000u) << "load " << i << ": ten minutes, and the next tick of the one that tries";
      if (i >= 2) {
        EXPECT_GE(gap + 20000, loads[i - 1] - loads[i - 2]) << "load " << i << ": backing off";
      }
    }
    EXPECT_EQ(LoggedTimes(log.str(), LogColumn("strona") + " — " + said), 1u) << log.str();
    EXPECT_EQ(LoggedTimes(skipped.str(), said), 1u) << skipped.str();
    EXPECT_EQ(desktop.attention_requests.size(), login ? 1u : 0u);
    EXPECT_EQ(desktop.attention_wanted, login);

    desktop.ClearOps();
    log.str("");
    const std::regex resumed(
        "Strony czynności znów się otwierają: wznowiono je po (7 h 5[0-9]|8 h [0-9]{1,2}) min czekania");
    if (login) {
      // The player logs in on the login page, and the site sends them back.
      End();
      desktop.PageOpens(FriendsPage(2));
      desktop.FinishLoad();
      EXPECT_TRUE(std::regex_search(log.str(), resumed)) << "at once: " << log.str();
      EXPECT_FALSE(desktop.attention_wanted);
    } else {
      End();
      EXPECT_TRUE(desktop.AdvanceUntil(620000, [&] { return std::regex_search(log.str(), resumed); })) << log.str();
    }
    desktop.Advance(25000);
    const std::string out = log.str();
    std::vector<std::string> worked;  // within 25 s, each ticked activity
    if (c.ticked.arena) worked.push_back(LogColumn("arena") + " " + kArena + " — kliknięć: 2\n");
    if (c.ticked.map) worked.push_back("/Game/Fight/Index/HARBOR/?w=pl-world3 — kliknięć: 1\n");
    if (c.ticked.pipes) worked.push_back("&order=od — kliknięć: 30\n");
    if (c.ticked.walker) worked.push_back(LogColumn("znajomi") + " " + kSite);
    for (const std::string& line : worked) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // Nothing skipped since, apart from the sum of the tries' repeats.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" ×") == std::string::npos) {
        EXPECT_EQ(line.find("pominięto"), std::string::npos) << line;
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    SiteWait, SiteWaitNightTest,
    ::testing::Values(NightCase{"LoggedOutAllActivities", Trouble::LoggedOut, kAll},
                      NightCase{"LoggedOutArenaRuns", Trouble::LoggedOut, {true, false, false, false}},
                      NightCase{"LoggedOutWalkerSteps", Trouble::LoggedOut, {false, false, false, true}},
                      NightCase{"LoggedOutMapFights", Trouble::LoggedOut, {false, true, false, false}},
                      NightCase{"RefusedAllActivities", Trouble::Refused, kAll},
                      NightCase{"ServerErrorAllActivities", Trouble::ServerError, kAll},
                      NightCase{"HangingAllActivities", Trouble::Hanging, kAll}),
    [](const auto& p) { return std::string(p.param.name); });

// While the user is using the pane (typing a login, the mouse in hand), no
// try takes the page from under them: the try waits until they let go.
TEST_F(SiteWaitTest, NoTryWhileTheUserIsAtThePane) {
  Run([&] {
    TickActivities({false, true, false, false});
    Form1->Timer2->SetEnabled(true);
    desktop.After(25000, [&] { Begin(Trouble::LoggedOut); });
    // The fight at 40 s meets the login page; a try is due from 60.3 s.
    for (uint64_t t = 50000; t <= 150000; t += 500) {
      desktop.After(t, [this, t] { desktop.MoveUserPointer({1500 + static_cast<int>(t / 500 % 2), 900}); });
    }
    desktop.Advance(170000);
    const std::vector<uint64_t> loads = Loads();
    ASSERT_GE(loads.size(), 2u);
    const std::vector<uint64_t> since_meeting(loads.end() - 2, loads.end());
    EXPECT_EQ(since_meeting, (std::vector<uint64_t>{40000, 160000})) << "the first tick after the user let go tries";
  });
}

// A turn's own click answered by another page: the next press goes there
// only if it is of the turn's site and not where the site sent the turn's
// pages in this run (its login page); else it is not made, and the log says why.
struct ClickOpensCase {
  const char* name;
  bool logged_out_before;  // the site has sent a turn's page to its login page in this run
  std::string opened;      // what the opponent's click opened
  std::string why;
};
void PrintTo(const ClickOpensCase& c, std::ostream* os) { *os << c.name; }

class SiteWaitClickOpensTest : public SiteWaitTest, public ::testing::WithParamInterface<ClickOpensCase> {};

TEST_P(SiteWaitClickOpensTest, TheAttackIsNotPressedOnAPageThatIsNotTheGamesOwn) {
  const ClickOpensCase& c = GetParam();
  Run([&] {
    TickActivities({true, false, false, false});
    size_t presses_before = 0;
    if (c.logged_out_before) {
      Begin(Trouble::LoggedOut);
      desktop.Advance(3000);  // the run at 1 s meets the login page
      ASSERT_EQ(Presses(), 0u);
      End();
      desktop.PageOpens(kArena);  // the player logged in
      desktop.FinishLoad();
    }
    log.str("");
    WhenPressed(presses_before + 1, [&] { desktop.PageOpens(c.opened); });
    desktop.Advance(5000);
    EXPECT_EQ(Presses(), presses_before + 1) << "the opponent's name only: " << log.str();
    EXPECT_NE(log.str().find(LogColumn("arena") + " " + kArena + " — kliknięć: 1; pominięto: " + c.why),
              std::string::npos)
        << log.str();
    EXPECT_EQ(LoggedTimes(log.str(), "Strona prosi o zalogowanie"), c.logged_out_before ? 1u : 0u)
        << "the login page the click opened holds every activity up again: " << log.str();
  });
}

INSTANTIATE_TEST_SUITE_P(
    SiteWait, SiteWaitClickOpensTest,
    ::testing::Values(
        ClickOpensCase{"TheLoginPage", true, kLogin,
                       "kliknięcie otworzyło stronę logowania: otwarto /Game/Ranking/Character/, jest /Login"},
        ClickOpensCase{"AnotherSite", false, "http://inna.example/Game/Character/Card/?w=pl-world3",
                       "kliknięcie otworzyło stronę innej witryny: otwarto /Game/Ranking/Character/, jest "
                       "/Game/Character/Card/ innej witryny"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rediv::testing
