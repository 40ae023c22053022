/*
 * Checks the order of start-up on the simulated desktop: the box handler samples the program while
 * the welcome notice is open, the callback given to Run samples it later, and the expectations
 * then compare the two.
 */
#include "program_fixture.h"

namespace rediv::testing {
namespace {

TEST_F(ProgramTest, StartsWithTheWelcomeNoticeBeforeTheWindowWhileTimersTick) {
  int readouts_during_notice = 0;
  // Starts as true, so the check below fails if the notice never comes up.
  bool window_shown_during_notice = true;
  desktop.on_box = [&](platform::sim::SimBox& box) {
    if (box.text == kWelcomeText) {
      window_shown_during_notice = C("Form1").shown_on_screen;
      // Dropping earlier operations makes the count cover this second alone: 1000 ms / 10 ms =
      // 100.
      desktop.ClearOps();
      desktop.Advance(1000);
      readouts_during_notice = static_cast<int>(desktop.OpsOf({platform::sim::PointerOp::Query}).size());
    }
    box.Ok();
  };
  bool shown_in_loop = false;
  Run([&] { shown_in_loop = C("Form1").shown_on_screen; });

  EXPECT_EQ(desktop.title, "Rediv Bot");
  ASSERT_GE(desktop.Boxes().size(), 1u);
  EXPECT_EQ(desktop.Boxes()[0].kind, platform::sim::SimBox::Notice);
  EXPECT_EQ(desktop.Boxes()[0].caption, "Rediv Bot");
  EXPECT_EQ(desktop.Boxes()[0].text, kWelcomeText);
  EXPECT_FALSE(window_shown_during_notice);
  EXPECT_EQ(readouts_during_notice, 100) << "the readout ticks every 10 ms while the notice is open";
  EXPECT_TRUE(shown_in_loop);
  EXPECT_FALSE(C("Form2").shown_on_screen);
  EXPECT_EQ(C("Form2").show_count, 0);
}

}  // namespace
}  // namespace rediv::testing
