// The window's commands and the browser pane's handlers.
#include "program_fixture.h"
#include "ui_cases.h"

namespace rediv::testing {
namespace {

TEST_F(ProgramTest, UruchomShowsItsNoticeThenOpensTheStartPage) {
  Run([&] {
    std::vector<std::string> navigations_while_open;
    int readouts_while_open = 0;
    desktop.on_box = [&](platform::sim::SimBox& box) {
      if (box.text == "Uruchomiony") {
        // The readout has been ticking since the notice at start-up, so only the difference
        // counts: 500 ms / 10 ms = 50.
        const size_t before = desktop.OpsOf({platform::sim::PointerOp::Query}).size();
        desktop.Advance(500);
        readouts_while_open = static_cast<int>(desktop.OpsOf({platform::sim::PointerOp::Query}).size() - before);
        navigations_while_open = desktop.Navigations();
      }
      box.Ok();
    };
    C("Button1").Click();
    // The welcome notice is box 0, so the one this command shows is at index 1.
    ASSERT_EQ(desktop.Boxes().size(), 2u);
    EXPECT_EQ(desktop.Boxes()[1].caption, "Rediv Bot");
    EXPECT_TRUE(navigations_while_open.empty()) << "the start page opens only after OK";
    EXPECT_EQ(readouts_while_open, 50) << "timers keep ticking while the notice is open";
    EXPECT_EQ(desktop.Navigations(), std::vector<std::string>{kSite}) << "the site's scheme, host and port";
  });
}

TEST_F(ProgramTest, UruchomOpensAnHttpsSiteOverHttps) {
  // Run is given a site of its own here; both the https scheme and the port 8443 must reach the
  // pane.
  Run([&] {
    C("Button1").Click();
    EXPECT_EQ(desktop.Navigations(), std::vector<std::string>{"https://gra.example:8443"});
  }, "https://gra.example:8443");
}

TEST_F(ProgramTest, ArrowButtonOpensTheArenaAddressAsTyped) {
  Run([&] {
    const struct {
      std::string typed, loaded;
    } cases[] = {{"http://127.0.0.1:8000/arena?x=1&y=2", "http://127.0.0.1:8000/arena?x=1&y=2"},
                 {"", "about:blank"},  // the empty address is the empty page
                 {"127.0.0.1:8000/arena", "http://127.0.0.1:8000/arena"}};
    for (const auto& c : cases) {
      C("Edit1").EditText(c.typed);
      C("SpeedButton1").Click();
      EXPECT_EQ(desktop.Navigations().back(), c.loaded);
      // The clock is not moved after the click, so the pane has to report the new address at once,
      // before the load has ended.
      EXPECT_EQ(Form1->WebBrowser1->LocationURL(), c.loaded);
    }
    // The empty address counts as well: each of the three clicks is a navigation.
    EXPECT_EQ(desktop.Navigations().size(), 3u);
  });
}

TEST_F(ProgramTest, ForumOpensInTheDesktopBrowserAndFailureIsNotReported) {
  Run([&] {
    // Set before the click, so the open itself fails. The address is still recorded as handed
    // over, but no error box may follow.
    desktop.desktop_browser_fails = true;
    C("Button2").Click();
    EXPECT_EQ(desktop.desktop_browser_opens, std::vector<std::string>{ForumAddress()});
    EXPECT_TRUE(desktop.Navigations().empty()) << "the pane is not touched";
    EXPECT_EQ(desktop.Boxes().size(), 1u) << "only the welcome notice";
  });
}

// The engine's reports as the pane shapes them, while a load is under way and
// after it has ended; each case starts from an empty bar of 100.
TEST_F(ProgramTest, ProgressReportsDriveTheBar) {
  // Loading is a load begun through the pane's Navigate, PagesOwnLoad one the page starts without
  // it, and Ended the state after a load with no new one begun.
  enum Load { Loading, PagesOwnLoad, Ended };
  struct Case {
    Load load;
    int32_t progress, max;
    int want_pos, want_max;
  };
  // Some rows traced: while loading, 150 of 100 is cut to 99 of 100 and -1 becomes 0. After the
  // end, a report above 0 such as 5 of 0 changes neither value, so the bar stays at 0 of 100,
  // while -1 of 1000000 passes and sets the new maximum.
  const Case cases[] = {
      // While loading, the values as they came, but below a positive maximum.
      {Loading, 30, 100, 30, 100}, {Loading, -1, 100, 0, 100}, {Loading, 30, 0, 0, 0}, {Loading, 5, 10, 5, 10},
      {Loading, 99, 100, 99, 100}, {Loading, 100, 100, 99, 100}, {Loading, 150, 100, 99, 100},
      {Loading, 1, 1000000, 1, 1000000},  // a share under 0.5 % is still a load in progress
      {Loading, 10000, 10000, 9999, 10000}, {Loading, 25000, 10000, 9999, 10000},
      {Loading, 0, 0, 0, 0}, {Loading, 5, 0, 0, 0}, {Loading, -1, 1000000, 0, 1000000},
      {PagesOwnLoad, 30, 100, 30, 100}, {PagesOwnLoad, 100, 100, 99, 100},
      // Once it has ended, reports of progress still to come leave the bar
      // empty; the end of a load and an empty one still go through.
      {Ended, 100, 10000, 0, 100}, {Ended, 10000, 10000, 0, 100}, {Ended, 30, 100, 0, 100}, {Ended, 5, 0, 0, 100},
      {Ended, -1, 1000000, 0, 1000000}, {Ended, 0, 0, 0, 0}, {Ended, 0, 10000, 0, 10000},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.progress << " of " << c.max << " in state " << c.load);
      // A complete load before each case brings the bar back to 0 of 100, whatever the previous
      // case left, and puts the pane in the ended state.
      Form1->WebBrowser1->Navigate(kSite);
      desktop.FinishLoad();
      ASSERT_EQ(Form1->ProgressBar1->Position(), 0);
      ASSERT_EQ(Form1->ProgressBar1->Max(), 100) << "the end of a load is reported as -1 of 100";
      // Ended needs no step of its own, since the load above has just finished.
      if (c.load == Loading) Form1->WebBrowser1->Navigate(kSite);
      if (c.load == PagesOwnLoad) desktop.StartPageLoad();
      desktop.RaiseProgress(c.progress, c.max);
      EXPECT_EQ(Form1->ProgressBar1->Position(), c.want_pos);
      EXPECT_EQ(Form1->ProgressBar1->Max(), c.want_max);
      EXPECT_EQ(C("ProgressBar1").progress_pos, c.want_pos) << "the native bar follows";
    }
    // The one box is the welcome notice: no report in the table, not even one with a maximum of 0,
    // may raise an error.
    EXPECT_EQ(desktop.Boxes().size(), 1u);
  });
}

TEST_F(ProgramTest, NegativeProgressMaximumShowsOneErrorAndKeepsThePosition) {
  Run([&] {
    Form1->WebBrowser1->Navigate(kSite);
    // Gives the bar a known state, 40 of 100, which the bad reports below must leave alone.
    desktop.RaiseProgress(40, 100);
    int reports_while_open = 0;
    // Raises a second bad report from inside the first one's box. If that opened a box too, this
    // handler would be entered again, and from there again without end.
    desktop.on_box = [&](platform::sim::SimBox& box) {
      // The engine goes on reporting while the box is open.
      desktop.RaiseProgress(50, -5);
      ++reports_while_open;
      box.Ok();
    };
    // Nothing of a refused report reaches the bar: the 70 is not taken as a position either.
    desktop.RaiseProgress(70, -1);
    ASSERT_EQ(desktop.Boxes().size(), 2u) << "one box, however many bad reports arrive while it is open";
    EXPECT_EQ(reports_while_open, 1);
    EXPECT_EQ(desktop.Boxes()[1].kind, platform::sim::SimBox::Error);
    EXPECT_EQ(desktop.Boxes()[1].caption, "Rediv Bot");
    EXPECT_EQ(desktop.Boxes()[1].text, "TProgressBar property out of range.");
    EXPECT_EQ(Form1->ProgressBar1->Position(), 40);
    EXPECT_EQ(Form1->ProgressBar1->Max(), 100);

    // The handler above would send a further bad report with each box, so it is replaced by one
    // that just closes it.
    desktop.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    desktop.FinishLoad();
    // With a maximum of 0 or more, a progress of 3 would be ignored after the end of a load; the
    // negative maximum is what lets this report through to the error.
    desktop.RaiseProgress(3, -1);
    ASSERT_EQ(desktop.Boxes().size(), 3u) << "after the load a negative maximum still reaches the bar";
    EXPECT_EQ(desktop.Boxes()[2].text, "TProgressBar property out of range.");
  });
}

TEST_F(ProgramTest, StatusTextBecomesTheStatusLine) {
  Run([&] {
    for (const AcceleratorCase& c : kAcceleratorCases) {
      SCOPED_TRACE(c.caption);
      desktop.RaiseStatusText(c.caption);
      // The caption keeps its ampersands; only the native label gets the stripped text and the
      // place of the underline.
      EXPECT_EQ(Form1->Label10->Caption(), c.caption);
      EXPECT_EQ(C("Label10").shown, c.shown);
      EXPECT_EQ(C("Label10").underline, c.underline);
    }
    const int redraws = C("Label10").label_updates;
    // Indexing back from the end gives the last case, whose text the label already has after the
    // loop.
    desktop.RaiseStatusText(std::end(kAcceleratorCases)[-1].caption);
    EXPECT_EQ(C("Label10").label_updates, redraws) << "the same text again is not redrawn";
  });
}

TEST_F(ProgramTest, PaneEventsComeFromTheLoopNotFromNavigate) {
  Run([&] {
    desktop.SetPageLoadTime(1000);
    // Sends the report that ends a load, so the bar is known to be empty before the click.
    desktop.RaiseProgress(-1, 100);
    C("SpeedButton1").Click();
    EXPECT_EQ(Form1->ProgressBar1->Position(), 0) << "straight after Navigate the bar shows the last load";
    // Busy changes at once, unlike the bar, which waits for an event from the loop.
    EXPECT_TRUE(Form1->WebBrowser1->Busy());
    // One millisecond is enough for the first report to arrive; the load of 1000 ms then ends
    // within the next step.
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
    EXPECT_EQ(desktop.Boxes()[1].kind, platform::sim::SimBox::Error);
    desktop.refuse_navigation = false;
    C("SpeedButton1").Click();
    // The refused attempt is not recorded, so only the second click counts.
    EXPECT_EQ(desktop.Navigations().size(), 1u);
  });
}

// A desktop may realise some controls not at all, answering with null or with
// stubs: the program runs as before, keeps their state, and a pane without a
// peer refuses to load.
TEST_F(ProgramTest, ControlsTheDesktopDoesNotRealiseKeepTheirState) {
  for (const bool stubs : {false, true}) {
    SCOPED_TRACE(stubs ? "stubs" : "null");
    // Each pass needs its own desktop, because what it leaves unrealised must be settled before
    // the program creates its controls. That is why RedivBot is called directly here and not
    // through Run.
    platform::sim::SimDesktop d;
    d.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
    d.unrealised = {"WebBrowser1", "Panel1", "ProgressBar1", "Label10"};
    d.unrealised_as_stubs = stubs;
    // These checks run from inside RedivBot, while Form1 and its controls are in use; after it
    // returns only the exit code is looked at.
    d.on_main_loop = [&] {
      EXPECT_FALSE(d.HasControl("Memo1")) << "the panel's children are not realised either";
      EXPECT_FALSE(d.HasControl("Label1"));
      d.Advance(100);  // the readout writes to the panel's labels
      // Read from the control itself, as there is no native label to hold the text.
      EXPECT_EQ(Form1->Label1->Caption(), "466");
      d.Control("SpeedButton1").Click();
      ASSERT_EQ(d.Boxes().size(), 2u);
      EXPECT_EQ(d.Boxes()[1].kind, platform::sim::SimBox::Error) << "the pane refuses";
      EXPECT_TRUE(d.Navigations().empty());
      // This box is not in the unrealised list, so typing into it must still reach its control.
      d.Control("Edit2").EditText("7");
      EXPECT_EQ(Form1->Edit2->Text(), "7");
    };
    EXPECT_EQ(RedivBot(d, kSite), 0);
  }
}

}  // namespace
}  // namespace rediv::testing
