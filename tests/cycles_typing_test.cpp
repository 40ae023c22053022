// The keyboard is the user's too: a turn that would open a page or click
// waits while the user has typed into the program's window lately (the
// pane's page or a box of the panel), for at most its period, and then is
// skipped; a key typed during a turn ends it before its next page or click.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::sim::PointerOp;

constexpr uint64_t kTypingPause = 8000;  // how old the user's last key must be

enum class Activity { Map, Lighting, Walker, Arena };

struct TypingCase {
  const char* name;
  Activity activity;
  const char* into;             // the control the user types into
  uint64_t from, until;         // a key every 500 ms from `from`, before `until`
  uint64_t first_page;          // when the activity's first page opens (0: none within the run)
  bool skipped;                 // a turn gave up first: "ktoś pisze"
};
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class TypingTest : public ProgramTest, public ::testing::WithParamInterface<TypingCase> {
 protected:
  std::vector<uint64_t> keys;

  void TypeEvery500(const char* control, uint64_t from, uint64_t until) {
    for (uint64_t t = from; t < until; t += 500) {
      keys.push_back(t);
      desktop.After(t, [this, control] { C(control).Key(); });
    }
  }
  // No page opened and no button pressed while the user's last key was
  // younger than the pause.
  void ExpectNothingOverTheTyping() {
    for (const PointerOp& op : desktop.OpsOf({PointerOp::Navigate, PointerOp::Down, PointerOp::PaneDown})) {
      const auto typed = std::find_if(keys.begin(), keys.end(),
                                      [&](uint64_t k) { return k <= op.time && op.time - k < kTypingPause; });
      if (typed != keys.end()) {
        ADD_FAILURE() << (op.kind == PointerOp::Navigate ? "opened " + op.address : std::string("pressed")) << " at "
                      << op.time << ", " << op.time - *typed << " ms after a key";
        return;
      }
    }
  }
};

// Map fights tick at 20 000 and every 20 s; the lighting at 10 000 and every
// 10 s (the walker off); the walker 20 s after its box is ticked (the
// lighting off); the arena a second after its box, every second until a run
// backs it off to 20 s.
TEST_P(TypingTest, ATurnWaitsForTheTypingToPauseAtMostItsPeriod) {
  const TypingCase& c = GetParam();
  Run([&] {
    desktop.SetPageLoadTime(300);
    switch (c.activity) {
      case Activity::Map:
        Tick("CheckBox2");
        break;
      case Activity::Lighting:
        Tick("CheckBox3");
        Form1->Timer5->SetEnabled(false);
        break;
      case Activity::Walker:
        Form1->Timer4->SetEnabled(false);
        Tick("CheckBox3");
        break;
      case Activity::Arena:
        Tick("CheckBox1");
        break;
    }
    TypeEvery500(c.into, c.from, c.until);
    desktop.Advance(c.first_page ? c.first_page + 1000 : 60000);

    ExpectNothingOverTheTyping();
    const auto pages = desktop.OpsOf({PointerOp::Navigate});
    if (c.first_page) {
      ASSERT_FALSE(pages.empty()) << "the turn went on once the typing paused\n" << log.str();
      EXPECT_EQ(pages[0].time, c.first_page) << log.str();
    } else {
      EXPECT_TRUE(pages.empty()) << "opened " << pages[0].address << " at " << pages[0].time;
    }
    const std::string skip = "ktoś pisze";
    EXPECT_EQ(skipped.str().find(skip) != std::string::npos, c.skipped) << skipped.str();
    if (c.skipped) {
      EXPECT_NE(log.str().find("— kliknięć: 0; pominięto: " + skip), std::string::npos) << log.str();
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Typing, TypingTest,
    ::testing::Values(
        // The last key at 10 500, 9.5 s before the fight: nothing waits.
        TypingCase{"MapTypedLongAgo", Activity::Map, "WebBrowser1", 5000, 11000, 20000, false},
        // The last key at 16 500: the fight opens its page 8 s later.
        TypingCase{"MapTypedInThePane", Activity::Map, "WebBrowser1", 15000, 17000, 24500, false},
        TypingCase{"MapTypedInAPanelBox", Activity::Map, "Edit2", 15000, 17000, 24500, false},
        TypingCase{"MapTypedInTheLocationBox", Activity::Map, "ComboBox1", 15000, 17000, 24500, false},
        // The last key at 29 500: the pause comes before the period is out.
        TypingCase{"MapTypingStopsWithinThePeriod", Activity::Map, "WebBrowser1", 15000, 30000, 37500, false},
        // Typing from 15 s to 45 s: the fight of 20 000 gives up at 40 000
        // (a timer does not tick in its own handler), and the next tick is
        // at 60 000, long after the last key.
        TypingCase{"MapTypingGoesOnPastThePeriod", Activity::Map, "WebBrowser1", 15000, 45000, 60000, true},
        TypingCase{"LightingTypedInThePane", Activity::Lighting, "WebBrowser1", 5000, 7000, 14500, false},
        TypingCase{"LightingTypedInAPanelBox", Activity::Lighting, "LabeledEdit1", 5000, 7000, 14500, false},
        // The burst of 10 000 gives up at 20 000; the next, at 30 000, waits
        // until 32 500, 8 s after the last key.
        TypingCase{"LightingTypingGoesOnPastThePeriod", Activity::Lighting, "WebBrowser1", 5000, 25000, 32500, true},
        TypingCase{"WalkerTypedLongAgo", Activity::Walker, "WebBrowser1", 1000, 11000, 20000, false},
        TypingCase{"WalkerTypedInThePane", Activity::Walker, "WebBrowser1", 15000, 17000, 24500, false},
        TypingCase{"WalkerTypingGoesOnPastThePeriod", Activity::Walker, "WebBrowser1", 15000, 45000, 60000, true},
        // The run of 1 000 waits its one-second period and is skipped; the
        // next comes a second later, with no back-off for the typing, until
        // the typing has paused.
        TypingCase{"ArenaTypedInThePane", Activity::Arena, "WebBrowser1", 0, 3000, 11000, true},
        TypingCase{"ArenaTypedInAPanelBox", Activity::Arena, "Edit1", 0, 3000, 11000, true}),
    [](const auto& p) { return std::string(p.param.name); });

// A key typed during a turn, once it has begun clicking, ends it: a click
// would take the keyboard from the field typed into, and a page opened next
// would take the field itself.
TEST_F(TypingTest, AKeyTypedDuringABurstEndsItThere) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    desktop.window_delivery_ms = 20;  // each click waits for its window: the loop runs in between
    Tick("CheckBox3");
    Form1->Timer5->SetEnabled(false);
    const platform::Point user{1500, 900};
    desktop.MoveUserPointer(user);
    uint64_t typed_at = 0;
    // The burst opens the friends page at 10 000 and clicks from 10 300, 20 ms a click.
    desktop.After(10500, [&] {
      typed_at = desktop.Now();
      keys.push_back(typed_at);
      C("WebBrowser1").Key();
    });
    desktop.Advance(12000);
    ASSERT_GT(typed_at, 0u);
    const auto presses = desktop.OpsOf({PointerOp::Down});
    ASSERT_FALSE(presses.empty()) << "the burst began before the key";
    EXPECT_LT(presses.size(), 60u) << "and stopped";
    ExpectNothingOverTheTyping();
    EXPECT_EQ(desktop.PointerPos(), user) << "the pointer put back";
    EXPECT_NE(log.str().find("pominięto: ktoś pisze"), std::string::npos) << log.str();
    desktop.Advance(10000);  // the burst of 20 000, 9.5 s after the key
    EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), presses.size() + 60) << "the bursts go on after the pause";
  });
}

// The arena opens its inbox after the attack: not over a key typed since the run began.
TEST_F(TypingTest, AnArenaRunOpensNoInboxOverTheTyping) {
  Run([&] {
    desktop.SetPageLoadTime(300);
    desktop.on_box = [](platform::sim::SimBox& box) {
      if (!box.modeless) box.Ok();
    };
    C("Edit1").EditText(std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&arena=true");
    Tick("CheckBox1");
    // The run at 1 000 opens the arena page at least 500 ms, clicks the
    // name, waits 100 ms, clicks the attack and waits 500 ms more.
    desktop.After(1900, [&] {
      keys.push_back(desktop.Now());
      C("WebBrowser1").Key();
    });
    desktop.Advance(3000);
    ASSERT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 2u) << "the name and the attack, before the key";
    const auto pages = desktop.OpsOf({PointerOp::Navigate});
    ASSERT_EQ(pages.size(), 1u) << "no inbox: " << pages.back().address;
    ExpectNothingOverTheTyping();
    EXPECT_NE(log.str().find("kliknięć: 2; pominięto: ktoś pisze"), std::string::npos) << log.str();
  });
}

}  // namespace
}  // namespace rediv::testing
