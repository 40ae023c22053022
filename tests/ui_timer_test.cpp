// Timers and the central error box of the widget layer, on a bare form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/desktop.h"
#include "ui/vcl.h"

namespace rediv::ui {
namespace {

// One enabled timer of 1000 ms whose handler notes the simulated time of each tick, so a test can
// compare exact moments and not just counts.
class TimerTest : public ::testing::Test {
 protected:
  platform::sim::SimDesktop desktop;
  TApplication app{desktop};
  TForm* form = nullptr;
  TTimer* timer = nullptr;
  std::vector<uint64_t> ticks;

  TimerTest() {
    app.SetTitle("Rediv Bot");
    desktop.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    app.CreateForm(form);
    timer = form->Make<TTimer>(form, "Timer", 1000u, true);
    timer->SetOnTimer([this] { ticks.push_back(desktop.Now()); });
    // Loaded is where the system timer is taken, so the handler is set first and the first
    // interval runs from time 0.
    timer->Loaded();
  }
};

TEST_F(TimerTest, TicksEveryIntervalWhileEnabled) {
  desktop.Advance(3500);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 2000, 3000}));
  timer->SetEnabled(false);
  desktop.Advance(5000);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, ChangingASettingRestartsItButTheSameValueDoesNot) {
  // At 600 a restart would show: it would move the tick to 1600, beyond the 1100 reached below,
  // and the list would be empty.
  desktop.Advance(600);
  timer->SetInterval(1000);  // unchanged: the tick at 1000 stands
  timer->SetEnabled(true);
  desktop.Advance(500);
  ASSERT_EQ(ticks, (std::vector<uint64_t>{1000}));
  timer->SetInterval(300);  // at 1100: next tick one full interval later
  desktop.Advance(700);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 1400, 1700}));
}

TEST_F(TimerTest, DoesNotTickWithoutIntervalOrHandler) {
  timer->SetInterval(0);
  desktop.Advance(5000);
  EXPECT_TRUE(ticks.empty());
  timer->SetInterval(1000);
  timer->SetOnTimer(nullptr);
  desktop.Advance(5000);
  EXPECT_TRUE(ticks.empty());
  // Nothing here disables the timer; the missing handler alone keeps it from running, as the
  // interval of 0 did before.
  EXPECT_FALSE(timer->Running());
}

TEST_F(TimerTest, NoSystemTimerLeftIsAnError) {
  // Caps the desktop at the timers in use now, so one more cannot be had unless another is given
  // up.
  desktop.timer_limit = desktop.LiveTimers();
  timer->SetEnabled(false);
  timer->SetEnabled(true);  // the timer it gave up is free again
  EXPECT_TRUE(timer->Running());
  auto* other = form->Make<TTimer>(form, "Other", 500u, true);
  other->SetOnTimer([] {});
  // Caught by hand because the message is checked as well as the type.
  try {
    other->Loaded();
    FAIL() << "expected an error";
  } catch (const EOutOfResources& e) {
    EXPECT_STREQ(e.what(), "Not enough timers available");
  }
}

TEST_F(TimerTest, FailingHandlerShowsOneBoxAtATimeAndStaysEnabled) {
  int runs = 0;
  timer->SetOnTimer([&] {
    ++runs;
    throw EConvertError("'x' is not a valid integer value");
  });
  desktop.on_box = [&](platform::sim::SimBox& box) {
    // Nested inside the tick at 1000, this takes the clock to 6500. The ticks from 2000 to 6000
    // fall due while the handler is still waiting for its box, and none of them may enter it.
    desktop.Advance(5500);  // the user reads it for a while; the timer goes on ticking
    box.Ok();
  };
  desktop.Advance(1000);
  EXPECT_EQ(runs, 1) << "not entered again while its box is open";
  ASSERT_EQ(desktop.Boxes().size(), 1u);
  EXPECT_EQ(desktop.Boxes()[0].kind, platform::sim::SimBox::Error);
  EXPECT_EQ(desktop.Boxes()[0].caption, "Rediv Bot");
  EXPECT_EQ(desktop.Boxes()[0].text, "'x' is not a valid integer value.");
  EXPECT_TRUE(timer->Enabled());
  desktop.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
  // The box no longer moves the clock, so this second runs from 6500 to 7500 and contains just the
  // tick at 7000.
  desktop.Advance(1000);
  EXPECT_EQ(runs, 2) << "the next tick after the box closed runs again";
}

TEST_F(TimerTest, HeldTicksRunOnceAfterTheHold) {
  {
    // The hold lasts as long as this object, so the closing brace decides when held ticks may run.
    EventHold hold(app.Held());
    app.ProcessEvents(3500, [] { return false; });
    EXPECT_TRUE(ticks.empty());
  }
  // Moves no time; it gives the held tick its chance to run, which is why that tick notes 3500 and
  // not the moment it fell due.
  desktop.Advance(0);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{3500})) << "three ticks fell due; one runs, once the hold ends";
  desktop.Advance(1000);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(TimerTest, HeldInputGoesFirstAndATickThatRanMeanwhileIsNotRepeated) {
  std::vector<std::string> order;
  timer->SetOnTimer([&] { order.push_back("tick " + std::to_string(desktop.Now())); });
  {
    EventHold hold(app.Held());
    // Handed over at time 0 but held, so it runs only after the 1500 ms below, and then ahead of
    // the tick held at 1000.
    app.DeliverInput([&] {
      order.push_back("input " + std::to_string(desktop.Now()));
      // Takes the clock from 1500 to 3000 inside the input, so the ticks at 2000 and 3000 run
      // before it returns.
      app.ProcessEvents(1500, [] { return false; });  // as a box does: the timers run meanwhile
    });
    app.ProcessEvents(1500, [] { return false; });
  }
  desktop.Advance(0);
  EXPECT_EQ(order, (std::vector<std::string>{"input 1500", "tick 2000", "tick 3000"}))
      << "the tick held at 1000 ran again at 2000, while the input's box was open";
}

TEST(ErrorBoxText, AddsAFullStopUnlessTheMessageEndsAtOrBelowOne) {
  // The last character's code decides: "!", ")", "," and "-" lie below the full stop and stay as
  // they are, while "/" lies just above it and gets one. The ć must count as above too, which a
  // comparison of signed bytes would miss.
  const std::pair<const char*, const char*> cases[] = {
      {"Boom", "Boom."},     {"Done.", "Done."}, {"Wow!", "Wow!"}, {"(a)", "(a)"}, {"a,", "a,"},
      {"a-", "a-"},         {"a ", "a "},       {"", ""},         {"1", "1."},   {"zażółć", "zażółć."},
      {"a/", "a/."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(TApplication::ErrorBoxText(message), shown) << message;
}

TEST(FormCreate, AnErrorInTheCreationHandlerGoesToTheErrorBox) {
  platform::sim::SimDesktop desktop;
  desktop.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
  TApplication app{desktop};
  app.SetTitle("Rediv Bot");
  // The handler is set in the constructor because CreateForm makes the form itself and leaves no
  // moment in between to attach one.
  struct Failing : TForm {
    Failing() : TForm("Failing") {
      OnCreate = [] { throw Exception("Nie da się"); };
    }
  };
  Failing* form = nullptr;
  app.CreateForm(form);
  ASSERT_EQ(desktop.Boxes().size(), 1u);
  EXPECT_EQ(desktop.Boxes()[0].kind, platform::sim::SimBox::Error);
  EXPECT_EQ(desktop.Boxes()[0].text, "Nie da się.");
  EXPECT_EQ(app.MainForm(), form) << "the program carries on with the window";
}

}  // namespace
}  // namespace rediv::ui
