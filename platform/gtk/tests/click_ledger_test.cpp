// What the page made of the clicks sent: landed where aimed, taken
// elsewhere, or never taken.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gtk/click_ledger.h"

namespace rediv::platform::gtk {
namespace {

using Button = ClickLedger::Button;
constexpr Point kRow{311, 390};
constexpr Point kLight{311, 609};
constexpr Point kRest{1200, 900};

struct Taken {
  Button button;
  Point at;
};

TEST(ClickLedger, AClickLandsOnlyWhenThePageTookEachPressAndReleaseWhereItWasAimed) {
  struct Case {
    const char* name;
    int count;                 // presses and releases of the click
    std::vector<Taken> taken;  // what the page reported
    InputReceipt receipt;      // once the wait has run out
  };
  const Case cases[] = {
      {"a click", 1, {{Button::Press, kRow}, {Button::Release, kRow}}, {1, 0}},
      {"a double click", 2,
       {{Button::Press, kRow}, {Button::Release, kRow}, {Button::Press, kRow}, {Button::Release, kRow}}, {1, 0}},
      // A window manager held the release back and the put-back move overtook it.
      {"the release where the pointer went next", 1, {{Button::Press, kRow}, {Button::Release, kRest}}, {0, 1}},
      {"the second press of a double click elsewhere", 2,
       {{Button::Press, kRow}, {Button::Release, kRow}, {Button::Press, kRest}}, {0, 1}},
      {"half a double click, then nothing", 2, {{Button::Press, kRow}, {Button::Release, kRow}}, {0, 1}},
      {"nothing", 1, {}, {0, 1}},
      // A release with no press of ours before it is not this click's.
      {"a stray release first", 1, {{Button::Release, kRow}, {Button::Press, kRow}, {Button::Release, kRow}}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickLedger ledger;
    ledger.sent(kRow, c.count);
    for (const Taken& t : c.taken) ledger.taken(t.button, t.at);
    ledger.give_up(ledger.sent_count());
    EXPECT_EQ(ledger.settled_count(), 1u);
    EXPECT_EQ(ledger.receipt(1, 1), c.receipt);
  }
}

TEST(ClickLedger, APressOfTheNextClickSettlesTheOneBeforeAsMissed) {
  ClickLedger ledger;
  ledger.sent(kRow, 2);
  ledger.sent(kLight, 2);
  ledger.taken(Button::Press, kRow);  // the row's click: its release never came
  for (int i = 0; i < 2; ++i) {
    ledger.taken(Button::Press, kLight);
    ledger.taken(Button::Release, kLight);
  }
  EXPECT_EQ(ledger.settled_count(), 2u);
  EXPECT_EQ(ledger.receipt(1, 1), (InputReceipt{0, 1}));
  EXPECT_EQ(ledger.receipt(2, 2), (InputReceipt{1, 0}));
  EXPECT_EQ(ledger.receipt(1, 2), (InputReceipt{1, 1}));
  EXPECT_EQ(ledger.releases_sent(), 4u);
  ledger.forget(2);
  EXPECT_EQ(ledger.receipt(2, 2), (InputReceipt{1, 0})) << "the clicks not forgotten are still known";

  // Input the user makes while no click of ours is open changes nothing.
  ledger.taken(Button::Press, kRest);
  ledger.taken(Button::Release, kRest);
  EXPECT_EQ(ledger.settled_count(), 2u);
}

// The pane's window is handed the user's releases as well as the program's:
// only a release where the program's oldest waiting click was aimed is one
// of the program's. A user who logged in by hand before the turn, or clicks
// elsewhere while it waits, answers no wait.
TEST(ClickLedger, OnlyTheReleasesOfTheProgramsOwnClicksAreHanded) {
  ClickLedger ledger;
  ledger.handed(kRow);  // the user's, before anything was sent
  ledger.handed(kRest);
  EXPECT_EQ(ledger.releases_handed(), 0u);
  ledger.sent(kRow, 2);
  ledger.handed(kRest);  // the user's, while the double click waits
  EXPECT_EQ(ledger.releases_handed(), 0u);
  ledger.handed(kRow);
  EXPECT_EQ(ledger.releases_handed(), 1u) << "half the double click";
  ledger.sent(kLight, 1);
  ledger.handed(kLight);  // not yet: the row's second release comes first
  EXPECT_EQ(ledger.releases_handed(), 1u);
  ledger.handed({kRow.x + 1, kRow.y - 1});  // a toolkit's rounding of the same point
  ledger.handed(kLight);
  EXPECT_EQ(ledger.releases_handed(), ledger.releases_sent());
  ledger.handed(kLight);  // the user's again: nothing is waited for
  EXPECT_EQ(ledger.releases_handed(), ledger.releases_sent());

  ledger.sent(kRow, 1);
  ledger.give_up_handing();  // the release went to another window
  EXPECT_EQ(ledger.releases_handed(), ledger.releases_sent());
  ledger.sent(kLight, 1);
  ledger.handed(kRow);  // the lost click's point answers nothing after
  EXPECT_EQ(ledger.releases_handed() + 1, ledger.releases_sent());
}

// Clicks made inside the program: the view is told, as each press and
// release is handed to it, whether the program made it. The user's own,
// before, between or at the same point as the program's, neither count for
// nor settle the program's open click.
TEST(ClickLedger, InsideTheProgramTheUsersOwnPressesAnswerNothing) {
  struct Handed {
    Button button;
    Point at;
    bool ours;
    bool reported;  // the page's script saw it (not in a frame)
  };
  struct Case {
    const char* name;
    std::vector<Handed> handed;  // in the order the view was handed them, each reported in turn
    bool settled;                // by what the page reported, before the wait ran out
    InputReceipt receipt;        // of the one click sent, once the wait has run out
  };
  const Handed press{Button::Press, kRow, true, true}, release{Button::Release, kRow, true, true};
  const Handed user_press{Button::Press, kRest, false, true}, user_release{Button::Release, kRest, false, true};
  const Case cases[] = {
      {"the program's click alone", {press, release}, true, {1, 0}},
      {"the user's click elsewhere before it", {user_press, user_release, press, release}, true, {1, 0}},
      {"the user's press between the program's press and release", {press, user_press, user_release, release}, true, {1, 0}},
      {"the user's click at the program's point first",
       {{Button::Press, kRow, false, true}, {Button::Release, kRow, false, true}, press, release},
       true,
       {1, 0}},
      {"the user's click at the program's point after its press",
       {press, {Button::Press, kRow, false, true}, {Button::Release, kRow, false, true}, release},
       true,
       {1, 0}},
      {"a user's press in a frame the page did not report", {{Button::Press, kLight, false, false}, press, release},
       true,
       {1, 0}},
      {"only the user's presses", {user_press, user_release, user_press}, false, {0, 1}},
      {"the program's click in a frame, the user's elsewhere after it",
       {{Button::Press, kRow, true, false}, {Button::Release, kRow, true, false}, user_press, user_release},
       false,
       {0, 1}},
      {"the program's release taken elsewhere", {press, {Button::Release, kRest, true, true}}, true, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickLedger ledger;
    ledger.sent(kRow, 1);
    for (const Handed& h : c.handed) ledger.handed_to_view(h.button, h.at, h.ours);
    for (const Handed& h : c.handed) {
      if (h.reported) ledger.taken(h.button, h.at);
    }
    EXPECT_EQ(ledger.settled_count() == 1, c.settled);
    ledger.give_up(ledger.sent_count());
    EXPECT_EQ(ledger.receipt(1, 1), c.receipt);
  }

  // A page report with nothing handed for it (the page's own script) is no click of ours.
  ClickLedger ledger;
  ledger.handed_to_view(Button::Press, kRest, false);
  ledger.sent(kRow, 1);
  ledger.taken(Button::Press, kRow);
  ledger.taken(Button::Release, kRow);
  EXPECT_EQ(ledger.settled_count(), 0u);
}

}  // namespace
}  // namespace rediv::platform::gtk
