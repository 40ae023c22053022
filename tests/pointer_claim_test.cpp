// Several programs on one display: one at a time clicks with the real
// pointer, the next one started so says so and does not start, and clicks
// in the background need no claim. Each SimDesktop is one program's
// process; desktops that share a SimDisplay run on one display, and a
// program's claim lasts as long as its process (its desktop) does.
#include <iostream>
#include <memory>
#include <sstream>

#include "program_fixture.h"
#include "shell/pointer_taken.h"

namespace rediv::testing {
namespace {

using platform::sim::SimDesktop;
using platform::sim::SimDisplay;

// What became of one program's start.
struct Started {
  int code = -1;
  bool reached_loop = false;
  bool held_claim_in_loop = false;
  std::string err;  // its standard error
};

class PointerClaimTest : public ProgramTest {
 protected:
  std::shared_ptr<SimDisplay> display = std::make_shared<SimDisplay>();

  std::unique_ptr<SimDesktop> Program() {
    auto d = std::make_unique<SimDesktop>();
    d->display = display;
    d->on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    return d;
  }

  // Runs a program to its end; while it runs, the user ticks map fights
  // and lets a minute pass, so that a program that starts clicks.
  Started Start(SimDesktop& d, bool background) {
    Started s;
    d.on_main_loop = [&] {
      s.reached_loop = true;
      s.held_claim_in_loop = d.HoldsPointerClaim();
      d.SetPageLoadTime(300);
      d.Control("CheckBox2").Click();
      d.Advance(60000);
    };
    StartOptions o;
    o.background_clicks = background;
    std::ostringstream err;
    std::streambuf* was = std::cerr.rdbuf(err.rdbuf());
    try {
      s.code = RedivBot(d, kSite, o);
    } catch (const platform::sim::SimStall& stall) {
      ADD_FAILURE() << "simulation stalled: " << stall.what;
    }
    std::cerr.rdbuf(was);
    s.err = err.str();
    return s;
  }
};

TEST_F(PointerClaimTest, TheFirstProgramWithThePointerHoldsTheClaimForItsLifetime) {
  auto first = Program();
  const Started s = Start(*first, false);
  EXPECT_EQ(s.code, 0);
  EXPECT_TRUE(s.held_claim_in_loop);
  EXPECT_FALSE(first->OpsOf({platform::sim::PointerOp::Down}).empty()) << "it clicked";
  EXPECT_EQ(first->Boxes().front().text, kWelcomeText);
  EXPECT_TRUE(first->HoldsPointerClaim()) << "its process still runs";
}

TEST_F(PointerClaimTest, ASecondProgramWithThePointerSaysSoOffersBackgroundClicksAndDoesNotStart) {
  auto first = Program();
  ASSERT_EQ(Start(*first, false).code, 0);

  auto second = Program();
  const Started s = Start(*second, false);
  EXPECT_EQ(s.code, 1);
  EXPECT_FALSE(s.reached_loop);
  EXPECT_FALSE(second->HasControl("Form1"));
  EXPECT_EQ(second->LiveTimers(), 0u);
  EXPECT_TRUE(second->Ops().empty()) << "it neither read nor moved the pointer";
  EXPECT_TRUE(second->Navigations().empty());
  ASSERT_EQ(second->Boxes().size(), 1u) << "the notice stands in for the welcome notice";
  EXPECT_EQ(second->Boxes()[0].kind, platform::sim::SimBox::Notice);
  EXPECT_EQ(second->Boxes()[0].caption, "Rediv Bot");
  EXPECT_EQ(second->Boxes()[0].text, kPointerTakenText);
  EXPECT_NE(second->Boxes()[0].text.find("-b"), std::string::npos);
  EXPECT_EQ(s.err,
            "Witaj drogi użytkowniku Rediv Bot!\n"
            "Na tym pulpicie inny Rediv Bot już klika\n"
            "kursorem myszy. Dwa boty zabierałyby sobie\n"
            "nawzajem kursor, więc ten się nie uruchomi.\n"
            "Uruchom go z opcją -b, a będzie klikał w tle,\n"
            "we własnym oknie, obok tamtego.\n"
            "\n"
            "~Zuvadi\n");
  EXPECT_TRUE(first->HoldsPointerClaim()) << "the refused one took nothing from the first";
}

// Background programs, any number of them, beside one with the pointer or
// before it; and a program on another display is not held back.
TEST_F(PointerClaimTest, BackgroundProgramsTakeNoClaimAndRunBesideOneWithThePointer) {
  auto background_before = Program();
  const Started b0 = Start(*background_before, true);
  auto pointer = Program();
  const Started p = Start(*pointer, false);
  auto background_after = Program();
  const Started b1 = Start(*background_after, true);
  auto background_third = Program();
  const Started b2 = Start(*background_third, true);

  for (const Started* s : {&b0, &p, &b1, &b2}) {
    EXPECT_EQ(s->code, 0);
    EXPECT_TRUE(s->reached_loop);
  }
  EXPECT_TRUE(p.held_claim_in_loop) << "a background program before it did not hold it back";
  for (SimDesktop* d : {background_before.get(), background_after.get(), background_third.get()}) {
    EXPECT_EQ(d->pointer_claims_asked, 0);
    EXPECT_FALSE(d->Boxes().empty());
    EXPECT_EQ(d->Boxes().front().text, kBackgroundWelcomeText);
    EXPECT_FALSE(d->OpsOf({platform::sim::PointerOp::PaneDown}).empty()) << "it clicked in its pane";
  }
  EXPECT_TRUE(pointer->HoldsPointerClaim());

  SimDesktop elsewhere;  // a display of its own
  elsewhere.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
  EXPECT_EQ(Start(elsewhere, false).code, 0);
  EXPECT_TRUE(elsewhere.HoldsPointerClaim());
}

TEST_F(PointerClaimTest, TheClaimIsFreeAgainOnceTheProgramThatHeldItHasEnded) {
  auto first = Program();
  ASSERT_EQ(Start(*first, false).code, 0);
  auto refused = Program();
  ASSERT_EQ(Start(*refused, false).code, 1);
  refused.reset();
  EXPECT_NE(display->pointer_claimed_by, nullptr) << "a refused program's end frees nothing";

  first.reset();
  auto next = Program();
  const Started s = Start(*next, false);
  EXPECT_EQ(s.code, 0);
  EXPECT_TRUE(s.held_claim_in_loop);
  EXPECT_EQ(next->Boxes().front().text, kWelcomeText);
  EXPECT_FALSE(next->OpsOf({platform::sim::PointerOp::Down}).empty());
}

}  // namespace
}  // namespace rediv::testing
