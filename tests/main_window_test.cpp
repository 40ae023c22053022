// The main window and the second window as the program creates them.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "map_locations.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Kind;
using platform::Rect;

// Checks the two windows, their controls and the timers as they stand once the program's main loop
// has begun, against a layout table read from a text file and against values written in the tests.
// LayoutTable turns each line of the file into a ControlRow, and KindNamed turns the row's kind
// word into a platform::Kind. The first test compares those rows with the desktop's creation
// order, so the order of lines in the file matters as much as their contents. The checks run
// inside the body given to Run, while the forms exist; the closing test also looks at what is left
// after Run returns.
struct ControlRow {
  std::string name;
  std::string kind;  // a platform::Kind, or EditLabel: the label of the edit named as parent
  std::string parent;
  Rect bounds;
  std::optional<std::string> text;  // as drawn / shown; none: not checked here
  // Stays -1 when the table writes "-"; it is compared with the control's tab_order as it is.
  int tab = -1;
};

// tests/main_window_layout.txt, in its order.
std::vector<ControlRow> LayoutTable() {
  std::ifstream in(REDIV_MAIN_WINDOW_LAYOUT);
  // EXPECT and not ASSERT, since ASSERT needs a function returning void. An unreadable file gives
  // no rows, and the first test then stops at its emptiness checks.
  EXPECT_TRUE(in) << "cannot read " << REDIV_MAIN_WINDOW_LAYOUT;
  std::vector<ControlRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ControlRow row;
    std::string tab;
    // The tab field is read as a word because it may be "-". A missing field or a bound that is no
    // number fails the whole line, which is reported and left out.
    if (!(fields >> row.name >> row.kind >> row.parent >> row.bounds.left >> row.bounds.top >> row.bounds.width >>
          row.bounds.height >> tab)) {
      ADD_FAILURE() << "bad line: " << line;
      continue;
    }
    std::string rest;
    std::getline(fields, rest);
    // The text runs from the first quote to the last, so quotes inside it survive. A pair with
    // nothing between them demands an empty text, while a line without quotes leaves the text
    // unset and unchecked.
    const size_t open = rest.find('"');
    if (open != std::string::npos) row.text = rest.substr(open + 1, rest.rfind('"') - open - 1);
    row.tab = tab == "-" ? -1 : std::stoi(tab);
    rows.push_back(row);
  }
  return rows;
}

// EditLabel is not in the list, as those rows are split off before this is called. An unknown word
// fails the test and still returns a value, Kind::Form, which no word in the list gives.
Kind KindNamed(const std::string& name) {
  const std::pair<const char*, Kind> kinds[] = {
      {"Image", Kind::Image},   {"Label", Kind::Label},       {"SpeedButton", Kind::SpeedButton},
      {"Panel", Kind::Panel},   {"Memo", Kind::Memo},         {"Browser", Kind::Browser},
      {"Edit", Kind::Edit},     {"CheckBox", Kind::CheckBox}, {"ComboBox", Kind::ComboBox},
      {"Button", Kind::Button}, {"ProgressBar", Kind::ProgressBar},
  };
  for (const auto& [text, kind] : kinds) {
    if (name == text) return kind;
  }
  ADD_FAILURE() << "no kind " << name;
  return Kind::Form;
}

TEST_F(ProgramTest, MainWindowHoldsEveryControlInPlaceAndOrder) {
  const std::vector<ControlRow> table = LayoutTable();
  std::vector<ControlRow> controls, edit_labels;
  // The conditional picks one of the two vectors itself, not a copy, so the row lands in it and
  // the file's order is kept in both.
  for (const ControlRow& row : table) (row.kind == "EditLabel" ? edit_labels : controls).push_back(row);
  ASSERT_FALSE(controls.empty());
  ASSERT_FALSE(edit_labels.empty());
  Run([&] {
    std::vector<std::string> form1_order;
    for (const auto& name : desktop.CreationOrder()) {
      // Cuts the six characters of "Form1.", so "Form1.Edit1" becomes "Edit1". The form itself and
      // the second window's controls lack the prefix and drop out.
      if (name.rfind("Form1.", 0) == 0) form1_order.push_back(name.substr(6));
    }
    // The loop indexes both lists with i, so their lengths must agree first. A failed ASSERT
    // leaves only this body; Run then ends the program as usual.
    ASSERT_EQ(form1_order.size(), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
      const ControlRow& row = controls[i];
      SCOPED_TRACE(row.name);
      EXPECT_EQ(form1_order[i], row.name);
      auto& c = C(row.name);
      EXPECT_EQ(c.desc.kind, KindNamed(row.kind));
      ASSERT_NE(c.parent, nullptr);
      EXPECT_EQ(c.parent->desc.name, row.parent);
      EXPECT_EQ(c.bounds, row.bounds);
      EXPECT_EQ(c.desc.tab_order, row.tab);
      if (row.text) {
        EXPECT_EQ(c.ShownText(), *row.text);
      }
    }
    // An edit's label has no entry in the creation order: its bounds and text are kept with the
    // edit itself, which the row names as its parent. Unlike a control, a label must have its text
    // in the table.
    for (const ControlRow& row : edit_labels) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(C(row.parent).desc.label_bounds, row.bounds);
      EXPECT_EQ(C(row.parent).desc.label_text, row.text.value_or("(not given)"));
    }
  });
}

TEST_F(ProgramTest, ControlsStartWithTheirSettings) {
  Run([&] {
    EXPECT_EQ(C("Edit1").text,
              "http://127.0.0.1:8000/Game/Ranking/Character/?w=pl-world3&token="
              "0123456789abcdef0123456789abcdef01234567&username=Gracz&arena=true#");
    EXPECT_EQ(C("Edit1").desc.color.sys, platform::SysColor::GrayText);
    EXPECT_EQ(C("LabeledEdit1").desc.color.sys, platform::SysColor::GrayText);
    EXPECT_EQ(C("LabeledEdit1").desc.max_length, 2);
    EXPECT_FALSE(C("SpeedButton1").desc.takes_focus);
    EXPECT_TRUE(C("Panel1").desc.raised);
    EXPECT_TRUE(C("Memo1").desc.read_only);
    // Takes what follows the last line break, so only the memo's final line is compared.
    EXPECT_EQ(C("Memo1").desc.text.substr(C("Memo1").desc.text.rfind("\r\n") + 2), "Customer Support: Rariru");
    EXPECT_TRUE(C("ProgressBar1").desc.smooth);
    EXPECT_EQ(C("ProgressBar1").progress_max, 100);
    EXPECT_EQ(C("ProgressBar1").progress_pos, 0);
    // An unreadable locations file reads as an empty list, so the count is checked before the list
    // is used as the expected value.
    ASSERT_EQ(ReadMapLocationItems().size(), 7u) << REDIV_MAP_LOCATIONS;
    EXPECT_EQ(C("ComboBox1").desc.items, ReadMapLocationItems());
    EXPECT_EQ(C("ComboBox1").item_index, 0);
    EXPECT_EQ(C("ComboBox1").desc.item_height, 15);
    for (const ui::TCheckBox* box : ActivityBoxes(*Form1)) EXPECT_FALSE(C(box->Name()).checked) << box->Name();
    EXPECT_TRUE(C("Label10").desc.auto_size);
    const platform::Font window_font{"Arial", 12, true, 0x800000};
    EXPECT_EQ(C("Label5").desc.font, window_font);
    EXPECT_EQ(C("Label8").desc.font, (platform::Font{"Arial", 15, true, 0xC0C0C0}));
    EXPECT_EQ(C("Label9").desc.font, (platform::Font{"Arial", 15, true, 0x800000}));
    EXPECT_EQ(C("Label10").desc.font, (platform::Font{"Arial", 11, false, 0x800000}));
    EXPECT_EQ(C("Label5").desc.color.rgb, 0xFF00FFu);
    EXPECT_EQ(C("Label7").desc.color.sys, platform::SysColor::ButtonFace);
    for (const auto& [image, picture, stretch] :
         std::vector<std::tuple<const char*, const char*, bool>>{{"Image1", "banner", true},
                                                                 {"Image2", "parchment", true},
                                                                 {"Image3", "status", true},
                                                                 {"Image4", "pipe", false},
                                                                 {"Image5", "weapons", false}}) {
      EXPECT_EQ(C(image).desc.picture, picture) << image;
      EXPECT_EQ(C(image).desc.stretch, stretch) << image;
    }
  });
}

TEST_F(ProgramTest, WindowsHaveTheirGeometryAndStyle) {
  Run([&] {
    auto& form1 = C("Form1");
    EXPECT_EQ(form1.bounds, (Rect{31, 177, 1160, 649}));
    EXPECT_TRUE(form1.desc.fixed_border);
    EXPECT_TRUE(form1.desc.close_box_only);
    EXPECT_TRUE(form1.desc.topmost);
    EXPECT_TRUE(form1.topmost_now);
    // Only the start of the title is fixed; what follows the dash may vary.
    EXPECT_EQ(form1.text.rfind("Rediv Bot - ", 0), 0u);
    EXPECT_EQ(form1.desc.color.sys, platform::SysColor::ButtonFace);
    EXPECT_EQ(form1.desc.font, (platform::Font{"Arial", 12, true, 0x800000}));
    EXPECT_EQ(form1.desc.icon, "pipe");

    auto& form2 = C("Form2");
    EXPECT_EQ(form2.text, "RedivBot");
    EXPECT_EQ(form2.bounds.width, 328);
    EXPECT_EQ(form2.bounds.height, 448);
    EXPECT_TRUE(form2.desc.topmost);
    EXPECT_FALSE(form2.desc.title_bar_buttons);
    EXPECT_EQ(C("Form2.Button1").text, "Button1");
    EXPECT_EQ(C("Form2.Image1").desc.picture, "banner");
    EXPECT_EQ(C("Form2.Image2").desc.picture, "parchment");
    // A minute is three times the longest interval of the timers, 20 s, so the second window must
    // stay hidden through their turns and not just at the start.
    desktop.Advance(60000);
    EXPECT_FALSE(form2.shown_on_screen);
  });
}

TEST_F(ProgramTest, TimersHaveTheirIntervalsAndHandlers) {
  Run([&] {
    struct Row {
      ui::TTimer* timer;
      unsigned interval;
      bool enabled;
    };
    // Timer5 alone starts switched off, since it waits for its check box.
    for (const Row& row : {Row{Form1->Timer1, 1000, true}, Row{Form1->Timer2, 10, true},
                           Row{Form1->Timer3, 20000, true}, Row{Form1->Timer4, 10000, true},
                           Row{Form1->Timer5, 1000, false}}) {
      SCOPED_TRACE(row.timer->Name());
      EXPECT_EQ(row.timer->Interval(), row.interval);
      EXPECT_EQ(row.timer->Enabled(), row.enabled);
      EXPECT_EQ(row.timer->Running(), row.enabled);
    }
  });
}

TEST_F(ProgramTest, ClosingTheMainWindowEndsTheProgram) {
  // Shows that RequestClose comes back to the body, and that the checks after it were really
  // reached.
  bool after_close_ran = false;
  Run([&] {
    C("Form1").RequestClose();
    EXPECT_FALSE(C("Form1").shown_on_screen);
    after_close_ran = true;
  });
  EXPECT_TRUE(after_close_ran);
  EXPECT_EQ(desktop.LiveTimers(), 0u) << "every timer stops when the window goes";
}

}  // namespace
}  // namespace rediv::testing
