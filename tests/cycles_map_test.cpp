// The map fight: every 20 s open the chosen location's fight page and click
// its fight button while the pane is not loading.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "program_fixture.h"
#include "ui_cases.h"

namespace rediv::testing {
namespace {

using platform::Point;
using sim::PointerOp;

std::string Fight(const char* id) { return std::string(kSite) + "/Game/Fight/Index/" + id + "/?w=pl-world3"; }

// The location box's items, in its order, and their fight pages.
struct Location {
  const char* item;
  const char* id;
};
const Location kLocations[] = {
    {"Oaza", "OASIS_OF_SOUTH_WIND"}, {"Wioska Kabuzin", "VILLAGE_KABUZIM"}, {"Wioska Beduinów", "BEDOUIN_CAMP"},
    {"Porty", "HARBOR"},             {"Świątynia", "TEMPLE_DISTRICT"},      {"Góry", "BURROW_OF_GUMBAR"},
    {"Ogrody Pałacowe", "PALACE_GARDEN"},
};

class CycleMapTest : public ProgramTest {
 protected:
  std::vector<PointerOp::Kind> Kinds() const {
    std::vector<PointerOp::Kind> kinds;
    for (const auto& op : desktop.Ops()) kinds.push_back(op.kind);
    return kinds;
  }

  // Save, click the fight button, put the pointer back at user.
  void ExpectFightClick(Point user, size_t first) {
    const auto& ops = desktop.Ops();
    ASSERT_EQ(ops.size(), first + 5);
    EXPECT_EQ(ops[first].kind, PointerOp::Query);
    for (size_t i = first + 1; i < first + 4; ++i) EXPECT_EQ(ops[i].at, Screen(127, 452));
    EXPECT_EQ(ops[first + 4].kind, PointerOp::Move);
    EXPECT_EQ(ops[first + 4].at, user);
    EXPECT_EQ(desktop.PointerPos(), user);
  }
};

TEST_F(CycleMapTest, EachLocationOpensItsFightPageAndClicksTheFightButton) {
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    Tick("CheckBox2");
    for (int i = 0; i < 7; ++i) {
      const Location& c = kLocations[i];
      SCOPED_TRACE(c.item);
      C("ComboBox1").ChooseItem(i);
      EXPECT_EQ(C("ComboBox1").text, c.item);
      const Point user{100 + i, 50 + 10 * i};  // the user moves the mouse between fights
      desktop.MoveUserPointer(user);
      desktop.ClearOps();
      const int origin_queries = desktop.client_origin_queries;
      desktop.Advance(20000);
      ASSERT_FALSE(desktop.Ops().empty());
      EXPECT_EQ(desktop.Ops()[0].kind, PointerOp::Navigate);
      EXPECT_EQ(desktop.Ops()[0].address, Fight(c.id));
      EXPECT_EQ(desktop.Ops()[0].time, 20000u * static_cast<unsigned>(i + 1));
      ExpectFightClick(user, 1);
      EXPECT_EQ(Kinds(), (std::vector<PointerOp::Kind>{PointerOp::Navigate, PointerOp::Query, PointerOp::Move,
                                                        PointerOp::Down, PointerOp::Up, PointerOp::Move}));
      EXPECT_EQ(desktop.client_origin_queries - origin_queries, 2) << "asked for each coordinate";
    }
  });
}

}  // namespace

void PrintTo(const ComboCompletionCase& c, std::ostream* os);
void PrintTo(const ComboCompletionCase& c, std::ostream* os) { *os << c.name; }

namespace {

class CycleMapTypedTest : public CycleMapTest, public ::testing::WithParamInterface<ComboCompletionCase> {};

TEST_P(CycleMapTypedTest, TypedLocationIsTheOneTheNextFightOpens) {
  const ComboCompletionCase& c = GetParam();
  const char* const id = c.index >= 0 ? kLocations[c.index].id : nullptr;  // the page the next fight opens
  Run([&] {
    Form1->Timer2->SetEnabled(false);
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
      ExpectFightClick(user, 1);
    } else {
      EXPECT_TRUE(desktop.Navigations().empty());
      ExpectFightClick(user, 0);  // no page, but the button is clicked all the same
    }
  });
}

INSTANTIATE_TEST_SUITE_P(CycleMap, CycleMapTypedTest, ::testing::ValuesIn(kComboCompletionCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CycleMapTest, FightButtonIsClickedOnlyWhenTheBarIsEmptyRightAfterTheNavigation) {
  struct Case {
    const char* name;
    std::function<void()> before_tick;
    bool clicks;
  };
  const std::vector<Case> cases = {
      {"part-way", [&] { desktop.RaiseProgress(30, 100); }, false},
      {"finished",
       [&] {
         desktop.RaiseProgress(30, 100);
         desktop.FinishLoad();  // the bar goes back to 0
       },
       true},
      // The navigation starts a load, but its first report comes from the
      // loop, after the check.
      {"loads by itself", [&] { desktop.SetPageLoadTime(2000); }, true},
  };
  Run([&] {
    Form1->Timer2->SetEnabled(false);
    Tick("CheckBox2");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      c.before_tick();
      const Point user{321, 123};
      desktop.MoveUserPointer(user);
      desktop.ClearOps();
      desktop.AdvanceUntil(20000, [&] { return !desktop.Ops().empty(); });
      ASSERT_FALSE(desktop.Ops().empty());
      EXPECT_EQ(desktop.Ops()[0].address, Fight("OASIS_OF_SOUTH_WIND")) << "the page is requested either way";
      EXPECT_EQ(desktop.OpsOf({PointerOp::Down}).size(), c.clicks ? 1u : 0u);
      EXPECT_EQ(desktop.OpsOf({PointerOp::Query}).size(), 1u);
      EXPECT_EQ(desktop.Ops().back().kind, PointerOp::Move);
      EXPECT_EQ(desktop.Ops().back().at, user) << "put back either way";
      EXPECT_EQ(CurrentPos, user);
      desktop.SetPageLoadTime(std::nullopt);
      desktop.FinishLoad();
      desktop.Advance(19000);  // to just before the next fight
    }
  });
}

}  // namespace
}  // namespace rediv::testing
