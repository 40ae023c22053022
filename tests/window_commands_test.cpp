// The window's commands and the browser pane's handlers.
#include "program_fixture.h"
#include "ui_cases.h"

namespace rediv::testing {
namespace {

TEST_F(ProgramTest, UruchomShowsItsNoticeThenOpensTheStartPage) {
  Run([&] {
    std::vector<std::string> navigations_while_open;
    int readouts_while_open = 0;
    desktop.on_box = [&](sim::SimBox& box) {
      if (box.text == "Uruchomiony") {
        const size_t before = desktop.OpsOf({sim::PointerOp::Query}).size();
        desktop.Advance(500);
        readouts_while_open = static_cast<int>(desktop.OpsOf({sim::PointerOp::Query}).size() - before);
        navigations_while_open = desktop.Navigations();
      }
      box.Ok();
    };
    C("Button1").Click();
    ASSERT_EQ(desktop.Boxes().size(), 2u);
    EXPECT_EQ(desktop.Boxes()[1].caption, "Rediv Bot");
    EXPECT_TRUE(navigations_while_open.empty()) << "the start page opens only after OK";
    EXPECT_EQ(readouts_while_open, 50) << "timers keep ticking while the notice is open";
    EXPECT_EQ(desktop.Navigations(), std::vector<std::string>{"127.0.0.1:8000"});
  });
}

TEST_F(ProgramTest, ArrowButtonOpensTheArenaAddressAsTyped) {
  Run([&] {
    for (const std::string& address : {std::string("http://127.0.0.1:8000/arena?x=1&y=2"), std::string()}) {
      C("Edit1").EditText(address);
      C("SpeedButton1").Click();
      EXPECT_EQ(desktop.Navigations().back(), address);
    }
    EXPECT_EQ(desktop.Navigations().size(), 2u);
  });
}

TEST_F(ProgramTest, ForumOpensInTheDesktopBrowserAndFailureIsNotReported) {
  Run([&] {
    desktop.desktop_browser_fails = true;
    C("Button2").Click();
    EXPECT_EQ(desktop.desktop_browser_opens, std::vector<std::string>{ForumAddress()});
    EXPECT_TRUE(desktop.Navigations().empty()) << "the pane is not touched";
    EXPECT_EQ(desktop.Boxes().size(), 1u) << "only the welcome notice";
  });
}

TEST_F(ProgramTest, ProgressReportsDriveTheBar) {
  Run([&] {
    for (const ProgressCase& c : kProgressCases) {
      SCOPED_TRACE(::testing::Message() << c.position << " of " << c.max);
      desktop.RaiseProgress(c.position, c.max);
      EXPECT_EQ(Form1->ProgressBar1->Position(), c.want_position);
      EXPECT_EQ(Form1->ProgressBar1->Max(), c.max);
      EXPECT_EQ(C("ProgressBar1").progress_pos, c.want_position) << "the native bar follows";
    }
    EXPECT_EQ(desktop.Boxes().size(), 1u);
  });
}

TEST_F(ProgramTest, NegativeProgressMaximumShowsOneErrorAndKeepsThePosition) {
  Run([&] {
    desktop.RaiseProgress(40, 100);
    int reports_while_open = 0;
    desktop.on_box = [&](sim::SimBox& box) {
      // The engine goes on reporting while the box is open.
      desktop.RaiseProgress(50, -5);
      ++reports_while_open;
      box.Ok();
    };
    desktop.RaiseProgress(70, -1);
    ASSERT_EQ(desktop.Boxes().size(), 2u) << "one box, however many bad reports arrive while it is open";
    EXPECT_EQ(reports_while_open, 1);
    EXPECT_EQ(desktop.Boxes()[1].kind, sim::SimBox::Error);
    EXPECT_EQ(desktop.Boxes()[1].caption, "Rediv Bot");
    EXPECT_EQ(desktop.Boxes()[1].text, "TProgressBar property out of range.");
    EXPECT_EQ(Form1->ProgressBar1->Position(), 40);
    EXPECT_EQ(Form1->ProgressBar1->Max(), 100);
  });
}

TEST_F(ProgramTest, StatusTextBecomesTheStatusLine) {
  Run([&] {
    for (const AcceleratorCase& c : kAcceleratorCases) {
      SCOPED_TRACE(c.caption);
      desktop.RaiseStatusText(c.caption);
      EXPECT_EQ(Form1->Label10->Caption(), c.caption);
      EXPECT_EQ(C("Label10").shown, c.shown);
      EXPECT_EQ(C("Label10").underline, c.underline);
    }
    const int redraws = C("Label10").label_updates;
    desktop.RaiseStatusText(std::end(kAcceleratorCases)[-1].caption);
    EXPECT_EQ(C("Label10").label_updates, redraws) << "the same text again is not redrawn";
  });
}

TEST_F(ProgramTest, PaneEventsComeFromTheLoopNotFromNavigate) {
  Run([&] {
    desktop.SetPageLoadTime(1000);
    desktop.RaiseProgress(-1, 100);
    C("SpeedButton1").Click();
    EXPECT_EQ(Form1->ProgressBar1->Position(), 0) << "straight after Navigate the bar shows the last load";
    EXPECT_TRUE(Form1->WebBrowser1->Busy());
    desktop.Advance(1);
    EXPECT_EQ(Form1->ProgressBar1->Position(), 10);
    desktop.Advance(1000);
    EXPECT_EQ(Form1->ProgressBar1->Position(), 0);
    EXPECT_FALSE(Form1->WebBrowser1->Busy());
  });
}

TEST_F(ProgramTest, RefusedNavigationIsAnErrorAndTheProgramGoesOn) {
  Run([&] {
    desktop.refuse_navigation = true;
    C("SpeedButton1").Click();
    ASSERT_EQ(desktop.Boxes().size(), 2u);
    EXPECT_EQ(desktop.Boxes()[1].kind, sim::SimBox::Error);
    desktop.refuse_navigation = false;
    C("SpeedButton1").Click();
    EXPECT_EQ(desktop.Navigations().size(), 1u);
  });
}

}  // namespace
}  // namespace rediv::testing
