// The run log: what a user who left the program running reads in the
// morning, one line per turn of an activity and per error box.
#include <cstdio>
#include <functional>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "ui/run_log.h"

namespace rediv::testing {
namespace {

// Forty characters, so the log should keep the first six and cut the rest. The arena test searches
// its output for the first twelve, which finds a longer leak but not the allowed "012345…".
const std::string kToken = "0123456789abcdef0123456789abcdef01234567";
const std::string kArena = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&token=" + kToken + "&arena=true";
// What kArena must look like in the log. Only the token's value changes, and the parameters before
// and after it stay as they were.
const std::string kArenaShown = std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&token=012345…&arena=true";
const std::string kFriends1 = std::string(kSite) + "/Game/Social/Index/friend/?page=1&w=pl-world3&box=inbox&order=od";

// The cases pin down one rule: half of the value is kept, rounded down, but never more than six
// characters. Sixteen characters keep 6, ten keep 5, four keep 2 and one keeps none. An empty
// value gets no ellipsis. The value ends at & or #, upper case in the name does not matter, and
// the name must match whole, so mytoken is left alone.
TEST(RunLogTokenTest, TokenValuesAreCutToAFewCharacters) {
  struct Case {
    const char* address;
    const char* shown;
  };
  const Case cases[] = {
      {"http://h/a?w=1&token=0123456789abcdef&u=x#", "http://h/a?w=1&token=012345…&u=x#"},
      {"http://h/a?token=0123456789abcdef", "http://h/a?token=012345…"},
      {"http://h/a?token=0123456789abcdef#top", "http://h/a?token=012345…#top"},
      {"http://h/a#token=0123456789abcdef", "http://h/a#token=012345…"},
      {"http://h/a?TOKEN=0123456789abcdef", "http://h/a?TOKEN=012345…"},
      {"http://h/a?token=abcd", "http://h/a?token=ab…"},  // a short one keeps half
      {"http://h/a?token=a", "http://h/a?token=…"},
      {"http://h/a?token=&x=1", "http://h/a?token=&x=1"},
      {"http://h/a?a=1&token=0123456789&token=9876543210", "http://h/a?a=1&token=01234…&token=98765…"},
      {"http://h/a?mytoken=0123456789abcdef", "http://h/a?mytoken=0123456789abcdef"},
      {"http://h/Game/Fight/Index/HARBOR/?w=pl-world3", "http://h/Game/Fight/Index/HARBOR/?w=pl-world3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::run_log::ShortenToken(c.address), c.shown) << c.address;
  }
}

class RunLogTest : public ProgramTest {
 protected:
  std::ostringstream out, err;

  // Runs after the base constructor, so these streams replace the log and skipped streams set
  // there. The stamp is "@" and the virtual milliseconds, with no blank inside, because Untimed
  // cuts each line at its first blank.
  RunLogTest() {
    ui::run_log::SetOutput(&out);
    ui::run_log::SetErrorOutput(&err);
    ui::run_log::SetClock([this] { return "@" + std::to_string(desktop.Now()); });
    desktop.SetPageLoadTime(300);
  }
  ~RunLogTest() override {
    ui::run_log::SetOutput(&std::cout);
    ui::run_log::SetErrorOutput(&std::cerr);
    // The clock's lambda holds this fixture's address, so it has to be gone before the fixture is.
    ui::run_log::SetClock(nullptr);
  }

  // The pipe lighting ticks, the walker does not: the lighting's turns alone.
  void LightingAlone() {
    // Ticking the box is what sets Timer5 going, so the timer is switched off after the tick and
    // not before.
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
  }

  // Splits a copy of the text, so the stream keeps its contents and can be read again as it grows.
  static std::vector<std::string> Lines(const std::ostringstream& s) {
    std::vector<std::string> lines;
    std::istringstream in(s.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The lines without their time stamps, which must each be the virtual time
  // at some point of the run.
  std::vector<std::string> Untimed(const std::ostringstream& s) const {
    std::vector<std::string> lines;
    // For "@1500 mapa …" the blank is at 5, the digits 1500 are compared with the clock, and "mapa
    // …" is kept. This works only with the fixture's own clock; a test that sets another one has
    // to cut the lines from Lines itself.
    for (const std::string& line : Lines(s)) {
      const size_t blank = line.find(' ');
      EXPECT_EQ(line[0], '@') << line;
      EXPECT_LE(std::stoull(line.substr(1, blank - 1)), desktop.Now()) << line;
      lines.push_back(line.substr(blank + 1));
    }
    return lines;
  }
  // At least n, so that it can serve as the condition of AdvanceUntil, which then stops when the
  // nth line appears.
  bool LineCount(size_t n) const { return Lines(out).size() >= n; }
};

TEST_F(RunLogTest, AnArenaRunGivesOneLineWithItsClicksAndTheTokenShortened) {
  Run([&] {
    C("Edit1").EditText(kArena);
    C("Edit2").EditText("300");
    C("Edit3").EditText("200");
    C("Edit4").EditText("400");
    C("Edit5").EditText("250");
    Tick("CheckBox1");
    ASSERT_TRUE(desktop.AdvanceUntil(60000, [&] { return LineCount(1); }));
    // Five more seconds would bring out a surplus second line; the comparison below wants exactly
    // one.
    desktop.Advance(5000);
    EXPECT_EQ(Untimed(out), std::vector<std::string>{LogColumn("arena") + " " + kArenaShown + " — kliknięć: 2"});
    EXPECT_EQ(out.str().find(kToken.substr(0, 12)), std::string::npos);
    EXPECT_EQ(err.str(), "");
  });
}

TEST_F(RunLogTest, EachMapFightGivesALineWithItsPageAndClick) {
  Run([&] {
    C("ComboBox1").ChooseItem(3);  // Porty
    Tick("CheckBox2");
    // Fights come every 20 s, so 45 s has room for two. Both lines are written in full: turns that
    // clicked are not folded into a count as repeated skips are.
    ASSERT_TRUE(desktop.AdvanceUntil(45000, [&] { return LineCount(2); }));
    const std::string line =
        LogColumn("mapa") + " " + std::string(kSite) + "/Game/Fight/Index/HARBOR/?w=pl-world3 — kliknięć: 1";
    EXPECT_EQ(Untimed(out), (std::vector<std::string>{line, line}));
  });
}

struct SkipCase {
  const char* name;
  std::function<void(platform::sim::SimDesktop&)> arrange;
  std::string why;
  std::string site = "";  // what is said first of the site, when it is away
};
// GoogleTest finds this by the argument's namespace and prints the name in place of the struct's
// raw bytes.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class RunLogSkipTest : public RunLogTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(RunLogSkipTest, ASkippedPipeTurnSaysWhy) {
  const SkipCase& c = GetParam();
  Run([&] {
    c.arrange(desktop);
    LightingAlone();
    // Index of the skip's line in both streams: 1 when a line about the site comes before it,
    // otherwise 0.
    const size_t first = c.site.empty() ? 0 : 1;
    ASSERT_TRUE(desktop.AdvanceUntil(40000, [&] { return LineCount(first + 1); }));
    if (!c.site.empty()) {
      EXPECT_EQ(Untimed(out)[0], LogColumn("strona") + " — " + c.site);
      EXPECT_EQ(Untimed(err)[0], c.site);
    }
    EXPECT_EQ(Untimed(out)[first], LogColumn("fajki") + " " + kFriends1 + " — kliknięć: 0; pominięto: " + c.why);
    // Stops the test here if standard error is short, since the next line indexes into it.
    ASSERT_GT(Lines(err).size(), first);
    EXPECT_EQ(Untimed(err)[first], "Pominięto (fajki): " + c.why);
  });
}

// The first case's load time equals the test's whole 40 s wait, so the page cannot arrive in time.
// In the second, (280, 205) is the first row of the friends page, the burst's first click.
INSTANTIATE_TEST_SUITE_P(
    RunLog, RunLogSkipTest,
    ::testing::Values(SkipCase{"StillLoading", [](platform::sim::SimDesktop& d) { d.SetPageLoadTime(40000); },
                               "strona znajomych wciąż się wczytuje",
                               "Strona nie działa (otwarto /Game/Social/Index/friend/, wciąż się wczytuje): czynności "
                               "czekają i wrócą same, gdy strona wróci"},
                      SkipCase{"Covered", [](platform::sim::SimDesktop& d) { d.covering.push_back({0, 0, 1920, 1080}); },
                               "kliknięcie w (280, 205) pominięte: punkt zasłania inne okno"}),
    [](const auto& p) { return std::string(p.param.name); });

// A click the page took elsewhere, or never, or that the desktop would not
// make, is a miss: the burst goes on, and its line counts only the clicks
// that landed.
struct MissCase {
  const char* name;
  std::function<void(platform::sim::SimDesktop&)> arrange;
  std::string why;
  // A burst is 30 clicks of two presses each. A click that goes astray is still pressed, which
  // leaves 60; one that the desktop refuses is not, which leaves 29 × 2 = 58.
  size_t presses;  // of the burst's 60
};
void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }

class RunLogMissTest : public RunLogTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(RunLogMissTest, MissedClicksAreCountedApartFromTheClicksThatLanded) {
  const MissCase& c = GetParam();
  Run([&] {
    c.arrange(desktop);
    LightingAlone();
    ASSERT_TRUE(desktop.AdvanceUntil(60000, [&] { return LineCount(1); }));
    EXPECT_EQ(Untimed(out)[0],
              LogColumn("fajki") + " " + kFriends1 + " — kliknięć: 29, chybione: 1 (" + c.why + ")");
    EXPECT_EQ(Untimed(err), std::vector<std::string>{"Chybione (fajki): 1 — " + c.why});
    // The window's label shows the same words as standard error, without the time stamp.
    EXPECT_EQ(C("Label10").shown, "Chybione (fajki): 1 — " + c.why);
    EXPECT_EQ(desktop.OpsOf({platform::sim::PointerOp::Down}).size(), c.presses) << "the rest of the burst";
  });
}

const char kNotOnThePage[] = "kliknięcie nie dotarło do strony w punkt, w który celowano";

INSTANTIATE_TEST_SUITE_P(
    RunLog, RunLogMissTest,
    ::testing::Values(MissCase{"TakenElsewhere", [](platform::sim::SimDesktop& d) { d.clicks_astray = 1; },
                               kNotOnThePage, 60},
                      MissCase{"NeverTaken",
                               [](platform::sim::SimDesktop& d) {
                                 // One click only, so the other 29 of the burst land. A click lost
                                 // altogether is reported in the same words as one taken
                                 // elsewhere.
                                 d.clicks_astray = 1;
                                 d.astray_clicks_lost = true;
                               },
                               kNotOnThePage, 60},
                      MissCase{"PointerStoppedShort",
                               [](platform::sim::SimDesktop& d) { d.clicks_refused = 1; },
                               "wskaźnik nie stanął w punkcie, w który celowano; nic nie naciśnięto", 58},
                      MissCase{"InputRefused",
                               [](platform::sim::SimDesktop& d) {
                                 d.clicks_refused = 1;
                                 // Overrides the simulator's default refusal, which the case above
                                 // reports as the pointer stopping short.
                                 d.click_refusal = platform::ClickSent::Refused;
                               },
                               "system nie przyjął kliknięcia", 58}),
    [](const auto& p) { return std::string(p.param.name); });

// The same skip turn after turn is one line, and then one with its count and
// the time of the first, once the activity does something else.
TEST_F(RunLogTest, ASkipThatComesAgainAndAgainIsWrittenOnceWithACount) {
  Run([&] {
    // The repeat line quotes hours and minutes from the stamp, so this test needs a real-looking
    // one in place of "@" and a number. Virtual time 0 reads 03:00:00, and 125 s reads 03:02:05.
    ui::run_log::SetClock([this] {
      const uint64_t s = desktop.Now() / 1000;
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "2026-12-21 %02u:%02u:%02u", static_cast<unsigned>(3 + s / 3600),
                    static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60));
      return std::string(stamp);
    });
    desktop.covering.push_back({0, 0, 1920, 1080});
    LightingAlone();
    // Turns fall on each full 10 s, so 10 s to 120 s gives twelve. Stopping at 125 s clears the
    // cover between two turns, and the one at 130 s lights.
    desktop.Advance(125000);  // twelve lightings, all skipped
    desktop.covering.clear();
    desktop.Advance(10000);   // one that lights
    const std::string skip = LogColumn("fajki") + " " + kFriends1 +
                             " — kliknięć: 0; pominięto: kliknięcie w (280, 205) pominięte: punkt zasłania inne okno";
    const std::string lit = LogColumn("fajki") + " " + kFriends1 + " — kliknięć: 30";
    std::vector<std::string> lines;
    // Drops the ten-character date and its blank. What remains starts with "03:00:10 ", so
    // substr(9) is the text and substr(0, 5) the hour and minute that "od" must repeat.
    for (const std::string& line : Lines(out)) lines.push_back(line.substr(11));
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0].substr(9), skip);
    // The count takes in the first skip, which already has its own line: ×12 stands for twelve
    // turns, not thirteen.
    EXPECT_EQ(lines[1].substr(9), skip + " ×12 od " + lines[0].substr(0, 5));
    EXPECT_EQ(lines[2].substr(9), lit);
    const std::string err_text = err.str();
    EXPECT_EQ(LoggedTimes(err_text, "punkt zasłania inne okno"), 1u) << "standard error: not yet summed up";
    // The turn that lit wrote nothing to standard error, so the repeats there are still held back
    // until the flush. LoggedTimes then finds 1 for the first line and 12 − 1 for the counted one.
    ui::run_log::Flush();
    EXPECT_EQ(LoggedTimes(err.str(), "punkt zasłania inne okno"), 12u) << err.str();
  });
}

TEST_F(RunLogTest, AnErrorStopsTheTurnAndItsBoxGetsALine) {
  Run([&] {
    C("Edit1").EditText(kArena);
    // Fails to convert to a number, which stops the cycle before its first press; hence the 0
    // clicks.
    C("Edit2").EditText("12x");
    Tick("CheckBox1");
    // The turn's own line comes first and the box's second. Waiting ends there, before a later
    // cycle can add lines of its own.
    ASSERT_TRUE(desktop.AdvanceUntil(60000, [&] { return LineCount(2); }));
    EXPECT_EQ(Untimed(out),
              (std::vector<std::string>{LogColumn("arena") + " " + kArenaShown + " — kliknięć: 0; przerwano błędem",
                                        LogColumn("błąd") + " — '12x' is not a valid integer value."}));
  });
}

}  // namespace
}  // namespace rediv::testing
