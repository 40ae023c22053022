// The map fight: every 20 s open the chosen location's fight page and click
// its fight button while the pane is not loading.
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/cycle_state.h"
#include "program_fixture.h"
#include "ui_cases.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::sim::PointerOp;

// The id goes into the path unchanged, so "HARBOR" gives kSite followed by
// /Game/Fight/Index/HARBOR/?w=pl-world3. The tests compare whole addresses with this, query part
// included.
std::string Fight(const std::string& id) { return std::string(kSite) + "/Game/Fight/Index/" + id + "/?w=pl-world3"; }

// The location box's items, in its order, and their fight pages.
const std::vector<MapLocation> kLocations = ReadMapLocations();

class CycleMapTest : public ProgramTest {
 protected:
  // Reduces the recorded operations to their kinds, in order, so that a test can compare a whole
  // turn at once and notice an extra or swapped step.
  std::vector<PointerOp::Kind> Kinds() const {
    std::vector<PointerOp::Kind> kinds;
    for (const auto& op : desktop.Ops()) kinds.push_back(op.kind);
    return kinds;
  }

  // Save, click the fight button on the page, put the pointer back at user.
  void ExpectFightClick(Point user, size_t first, const std::string& page) {
    // The index first is that of the Query that saves the pointer. The Move, Down, Up and final
    // Move follow it, and nothing may come after them: with first = 1, index 0 is the Navigate and
    // the list holds six operations.
    const auto& ops = desktop.Ops();
    // A failed ASSERT returns from this helper before the indexing below could run past the end of
    // the list, but the calling test goes on.
    ASSERT_EQ(ops.size(), first + 5);
    EXPECT_EQ(ops[first].kind, PointerOp::Query);
    // Covers first + 1 to first + 3, the whole click. Only positions are compared here; the kinds
    // of these three are left to Kinds().
    for (size_t i = first + 1; i < first + 4; ++i) EXPECT_EQ(ops[i].at, Screen(127, 452));
    EXPECT_EQ(ops[first + 2].address, page) << "the press lands on the fight page, loaded";
    EXPECT_EQ(ops[first + 4].kind, PointerOp::Move);
    EXPECT_EQ(ops[first + 4].at, user);
    EXPECT_EQ(desktop.PointerPos(), user);
  }
};

TEST_F(CycleMapTest, EachLocationOpensItsFightPageAndClicksTheFightButton) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    Tick("CheckBox2");
    // The loop below indexes kLocations up to 6, so a list of another length must stop the test
    // here.
    ASSERT_EQ(kLocations.size(), 7u) << REDIV_MAP_LOCATIONS;
    for (int i = 0; i < 7; ++i) {
      const MapLocation& c = kLocations[i];
      SCOPED_TRACE(c.item);
      C("ComboBox1").ChooseItem(i);
      EXPECT_EQ(C("ComboBox1").text, c.item);
      // The point differs in each round, from (100, 50) to (106, 110), so putting the pointer back
      // at an earlier round's position would fail.
      const Point user{100 + i, 50 + 10 * i};  // the user moves the mouse between fights
      desktop.MoveUserPointer(user);
      // Cleared after the choice and the mouse move, so that index 0 is the first operation of the
      // coming turn.
      desktop.ClearOps();
      // The counter runs on through the whole test, so each round compares the difference.
      const int origin_queries = desktop.client_origin_queries;
      desktop.Advance(20000);
      ASSERT_FALSE(desktop.Ops().empty());
      EXPECT_EQ(desktop.Ops()[0].kind, PointerOp::Navigate);
      EXPECT_EQ(desktop.Ops()[0].address, Fight(c.id));
      // Ticks stay on multiples of 20 s from the start, 20000 for the first location and 140000
      // for the seventh: the 300 ms load must not push the next one back.
      EXPECT_EQ(desktop.Ops()[0].time, 20000u * static_cast<unsigned>(i + 1));
      ExpectFightClick(user, 1, Fight(c.id));
      EXPECT_EQ(Kinds(), (std::vector<PointerOp::Kind>{PointerOp::Navigate, PointerOp::Query, PointerOp::Move,
                                                        PointerOp::Down, PointerOp::Up, PointerOp::Move}));
      EXPECT_EQ(desktop.client_origin_queries - origin_queries, 2) << "asked for each coordinate";
    }
  });
}

}  // namespace

// Stands outside the unnamed namespace because argument-dependent lookup does not follow the
// implicit using-directive that makes such a namespace's names visible.
void PrintTo(const ComboCompletionCase& c, std::ostream* os);
void PrintTo(const ComboCompletionCase& c, std::ostream* os) { *os << c.name; }

namespace {

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class CycleMapTypedTest : public CycleMapTest, public ::testing::WithParamInterface<ComboCompletionCase> {};

TEST_P(CycleMapTypedTest, TypedLocationIsTheOneTheNextFightOpens) {
  const ComboCompletionCase& c = GetParam();
  // A negative index means the text names no item. The pointer stays valid throughout the test
  // because kLocations is constant and outlives it.
  const char* const id = c.index >= 0 ? kLocations.at(c.index).id.c_str() : nullptr;  // the page the next fight opens
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    C("ComboBox1").ChooseItem(-1);  // the user clears the box, then types
    for (const auto& key : c.keys) {
      if (key == "\b") {
        C("ComboBox1").Backspace();
      } else {
        C("ComboBox1").TypeChar(key);
      }
    }
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), c.index);
    EXPECT_EQ(C("ComboBox1").text, c.text);
    EXPECT_EQ(C("ComboBox1").sel_start, c.sel_start);
    EXPECT_EQ(C("ComboBox1").sel_length, c.sel_length);

    Tick("CheckBox2");
    const Point user = desktop.PointerPos();
    desktop.Advance(20000);
    if (id) {
      EXPECT_EQ(desktop.Navigations(), std::vector<std::string>{Fight(id)});
      // There is no ClearOps in this test, so anything recorded while choosing, typing or ticking
      // would shift the positions checked here.
      ExpectFightClick(user, 1, Fight(id));
    } else {
      // No page to fight on: a click would land on whatever page is shown.
      EXPECT_TRUE(desktop.Navigations().empty());
      EXPECT_TRUE(desktop.OpsOf({PointerOp::Down, PointerOp::Move}).empty()) << "no click, the pointer untouched";
      EXPECT_EQ(C("Label10").shown, "Pominięto (mapa): nie wybrano miejsca na mapie");
    }
  });
}

// The user edits the location box as on any desktop: selecting with Ctrl+A,
// the mouse or Shift+arrows, moving the caret, deleting and pasting.
struct EditCase {
  // Also becomes the suffix of the gtest name, so it must be unique and made of characters gtest
  // accepts there.
  const char* name;
  std::vector<std::string> steps;  // "sel S L": select; "edit TEXT": the box's new text; "\b"; else typed
  int index;
  const char* text;
  const char* id;  // the page the next fight opens; nullptr: none
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class CycleMapEditTest : public CycleMapTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CycleMapEditTest, LocationBoxFollowsTheRealTextAndSelection) {
  const EditCase& c = GetParam();
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    desktop.SetPageLoadTime(300);
    // The steps count positions in this four-letter text: "sel 0 4" selects all of it and "sel 4
    // 0" sets the caret after its end.
    ASSERT_EQ(C("ComboBox1").text, "Oaza");
    for (const auto& step : c.steps) {
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test. A step of exactly "BS" is a backspace, and one with neither prefix is typed in a
      // single call, even a multi-byte letter such as "ś".
      if (step.rfind("sel ", 0) == 0) {
        int start = 0, length = 0;
        // The offset skips "sel ", and a result of 2 means both numbers were read; a malformed
        // step ends the test.
        ASSERT_EQ(std::sscanf(step.c_str() + 4, "%d %d", &start, &length), 2);
        C("ComboBox1").Select(start, length);
      } else if (step.rfind("edit ", 0) == 0) {
        C("ComboBox1").EditText(step.substr(5));
      } else if (step == "BS") {
        C("ComboBox1").Backspace();
      } else {
        C("ComboBox1").TypeChar(step);
      }
    }
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), c.index);
    EXPECT_EQ(Form1->ComboBox1->Text(), c.text);
    Tick("CheckBox2");
    desktop.Advance(20000);
    if (c.id) {
      EXPECT_EQ(desktop.Navigations(), std::vector<std::string>{Fight(c.id)});
      EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), 1u);
    } else {
      EXPECT_TRUE(desktop.Navigations().empty());
      EXPECT_TRUE(desktop.OpsOf({PointerOp::Down}).empty());
    }
  });
}

// Typing completes and ignores letter case: with "aza" selected, "g" makes "Og", which becomes
// "Ogrody Pałacowe", index 6. Backspace and edited text do not complete, and edited text must
// equal an item exactly, so "porty" gives -1 where "Porty" gives 3.
INSTANTIATE_TEST_SUITE_P(
    CycleMap, CycleMapEditTest,
    ::testing::Values(EditCase{"CtrlAThenP", {"sel 0 4", "p"}, 3, "Porty", "HARBOR"},
                      EditCase{"MouseSelectsTheTailThenG", {"sel 1 3", "g"}, 6, "Ogrody Pałacowe", "PALACE_GARDEN"},
                      EditCase{"ShiftHomeThenG", {"sel 4 0", "sel 0 4", "g"}, 5, "Góry", "BURROW_OF_GUMBAR"},
                      EditCase{"CaretAtTheStartThenW", {"sel 0 0", "W"}, -1, "WOaza", nullptr},
                      EditCase{"CaretInsideThenBackspace", {"sel 2 0", "BS"}, -1, "Oza", nullptr},
                      EditCase{"SelectionThenBackspace", {"sel 1 3", "BS"}, -1, "O", nullptr},
                      EditCase{"PasteOfAnItem", {"edit Porty"}, 3, "Porty", "HARBOR"},
                      EditCase{"DeleteOfTheLastLetter", {"edit Oaz"}, -1, "Oaz", nullptr},
                      EditCase{"PasteInOtherLetterCase", {"edit porty"}, -1, "porty", nullptr},
                      EditCase{"PasteThenCtrlAThenS", {"edit xyz", "sel 0 3", "ś"}, 4, "Świątynia", "TEMPLE_DISTRICT"}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(CycleMap, CycleMapTypedTest, ::testing::ValuesIn(kComboCompletionCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CycleMapTest, FightButtonIsClickedOnceItsPageHasLoadedAndTheBarIsEmpty) {
  struct Case {
    const char* name;
    std::optional<uint64_t> load_ms;  // none: the page never finishes
    std::optional<uint64_t> click_after;  // from the tick; none: no click
  };
  const std::vector<Case> cases = {
      {"loads in 2 s", 2000, 2000},
      {"loads just within the bound", 15000, 15000},
      {"loads past the bound", 20000, std::nullopt},  // the bar is part-way at 15 s
      {"never finishes", std::nullopt, std::nullopt},
  };
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    Tick("CheckBox2");
    // Absolute time of the current case's tick: 20000, 40000, 60000 and 80000.
    uint64_t tick = 20000;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      desktop.SetPageLoadTime(c.load_ms);
      const Point user{321, 123};
      desktop.MoveUserPointer(user);
      desktop.ClearOps();
      // A turn can end well after its tick, so only the remainder is advanced. The second case
      // presses at 55000, leaving at most 5000 until the tick at 60000.
      desktop.Advance(tick - desktop.Now());
      ASSERT_FALSE(desktop.Ops().empty());
      EXPECT_EQ(desktop.Ops()[0].address, Fight("OASIS_OF_SOUTH_WIND")) << "the page is requested either way";
      EXPECT_EQ(desktop.Ops()[0].time, tick);
      const auto presses = desktop.OpsOf({PointerOp::Down});
      if (c.click_after) {
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].time, tick + *c.click_after);
        EXPECT_EQ(presses[0].address, Fight("OASIS_OF_SOUTH_WIND"));
      } else {
        EXPECT_TRUE(presses.empty());
      }
      if (c.click_after) {
        // Saved, clicked, put back.
        EXPECT_EQ(desktop.OpsOf({PointerOp::Query}).size(), 1u);
        EXPECT_EQ(desktop.Ops().back().kind, PointerOp::Move);
        EXPECT_EQ(desktop.Ops().back().at, user) << "put back";
      } else {
        // The position is read once even on a turn that ends without a click, so a Query alone
        // does not mean the pointer was moved.
        EXPECT_EQ(desktop.OpsOf({PointerOp::Query}).size(), 1u);
        EXPECT_TRUE(desktop.OpsOf({PointerOp::Move}).empty()) << "a turn that did not move the pointer leaves it";
      }
      EXPECT_EQ(desktop.PointerPos(), user);
      EXPECT_EQ(CurrentPos, user);
      // The last two cases end with their page still loading. Without this, the load requested at
      // 60000 and lasting 20000 would finish at 80000, exactly on the next case's tick.
      desktop.SetPageLoadTime(std::nullopt);
      desktop.FinishLoad();
      tick += 20000;
    }
  });
}

}  // namespace
}  // namespace rediv::testing
