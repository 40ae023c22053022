// Behaviour the widget layer gives its controls.
#include <gtest/gtest.h>

#include "platform/sim/desktop.h"
#include "ui/vcl.h"
#include "ui_cases.h"

namespace rediv::ui {
namespace {

// Drives form controls over a simulated desktop and checks that a control and its native peer end
// in the same state. Input goes in either through the control's own methods or through the native
// side, found by the control's name, and results are read from both. Each test gets a fresh
// fixture, but the table loops reuse one control, so a case starts from what the last one left
// unless the loop resets it. The desktop is declared before the application, which is constructed
// with it and so is destroyed first.
class ControlsTest : public ::testing::Test {
 protected:
  platform::sim::SimDesktop desktop;
  TApplication app{desktop};
  TForm* form = nullptr;
  TComboBox* combo = nullptr;
  TProgressBar* bar = nullptr;

  ControlsTest() {
    app.CreateForm(form);
    combo = form->Make<TComboBox>(form, "Combo");
    combo->Items = testing::kLocationItems;
    combo->SetItemIndex(0);
    bar = form->Make<TProgressBar>(form, "Bar");
    form->CreatePeers(desktop);
    form->Show();
  }
  platform::sim::SimControl& Native(const char* name) { return desktop.Control(name); }
};

TEST_F(ControlsTest, ComboBoxCompletesTypedText) {
  for (const testing::ComboCompletionCase& c : testing::kComboCompletionCases) {
    SCOPED_TRACE(c.name);
    // Clears the choice left by the previous case, since every case assumes an empty box.
    combo->SetItemIndex(-1);
    // Each key acts on the selection the last one left: "p" shows "Porty" with "orty" selected, so
    // "x" then replaces that tail and gives "Px", while Backspace deletes it and gives "P".
    for (const auto& key : c.keys) {
      if (key == "\b") {
        Native("Combo").Backspace();
      } else {
        Native("Combo").TypeChar(key);
      }
    }
    EXPECT_EQ(combo->ItemIndex(), c.index);
    EXPECT_EQ(combo->Text(), c.text);
    EXPECT_EQ(combo->SelStart(), c.sel_start);
    EXPECT_EQ(combo->SelLength(), c.sel_length);
    EXPECT_EQ(Native("Combo").item_index, c.index) << "the native box shows the same";
    EXPECT_EQ(Native("Combo").text, c.text);
    EXPECT_EQ(Native("Combo").sel_length, c.sel_length);
  }
}

TEST_F(ControlsTest, ComboBoxChoiceFromTheList) {
  Native("Combo").ChooseItem(6);
  EXPECT_EQ(combo->ItemIndex(), 6);
  EXPECT_EQ(combo->Text(), "Ogrody Pałacowe");
}

TEST_F(ControlsTest, ProgressBarKeepsItsPositionInsideItsRange) {
  for (const testing::ProgressCase& c : testing::kProgressCases) {
    // The new range also meets the previous case's position: the bar stands at 100 when the
    // maximum becomes 0.
    bar->SetMax(c.max);
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->Position(), c.want_position) << c.max << " " << c.position;
    EXPECT_EQ(Native("Bar").progress_pos, c.want_position);
    EXPECT_EQ(Native("Bar").progress_max, c.max);
  }
  bar->SetMax(100);
  bar->SetPosition(80);
  bar->SetMax(40);
  EXPECT_EQ(bar->Position(), 40) << "a smaller range pulls the position in";
  // A refused maximum must leave the earlier 40 in force.
  EXPECT_THROW(bar->SetMax(-1), EInvalidOperation);
  EXPECT_EQ(bar->Max(), 40);
}

// A setting given at start goes in as the user's own edit or click: the
// program's UserSetText and UserClick leave a box, the native one and the
// handlers' calls as the user's input through the desktop does.
TEST_F(ControlsTest, SettingsGivenAtStartGoInAsTheUsersEditsAndClicks) {
  struct Result {
    std::string text, shown;
    int changes;
    bool operator==(const Result&) const = default;
  };
  const auto edit = [this](const char* name, bool by_program, const std::vector<std::string>& texts) {
    auto* box = form->Make<TEdit>(form, name);
    box->MaxLength = 2;
    box->SetText("20");
    int changes = 0;
    // Attached after the starting "20" is set, so the count covers only the edits below.
    box->OnChange = [&changes] { ++changes; };
    box->CreatePeers(desktop);
    for (const std::string& text : texts) {
      if (by_program) {
        box->UserSetText(text);
      } else {
        Native(name).EditText(text);
      }
    }
    return Result{box->Text(), Native(name).text, changes};
  };
  const std::vector<std::vector<std::string>> cases = {
      {"5"}, {"20"}, {"123"}, {"łąk"}, {"", "7"}, {"$F", "$F"}};
  int n = 0;
  for (const auto& texts : cases) {
    const std::string a = "A" + std::to_string(n), b = "B" + std::to_string(n++);
    // The two routes are compared with each other, not with fixed values; "123" and "łąk" exceed
    // the limit of 2, and "20" repeats the starting text.
    EXPECT_EQ(edit(a.c_str(), true, texts), edit(b.c_str(), false, texts)) << texts.front();
  }

  for (bool by_program : {true, false}) {
    const char* name = by_program ? "ByProgram" : "ByUser";
    auto* box = form->Make<TCheckBox>(form, name);
    std::vector<bool> seen;  // what the handler finds, each time it runs
    box->OnClick = [box, &seen] { seen.push_back(box->Checked()); };
    box->CreatePeers(desktop);
    for (int i = 0; i < 2; ++i) by_program ? box->UserClick() : Native(name).Click();
    // True comes first only if the box flips before its handler runs.
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << name;
    EXPECT_FALSE(Native(name).checked) << name;
    box->UserClick();
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(Native(name).checked) << "the native box shows the tick";
  }
}

TEST(Accelerator, AmpersandUnderlinesTheNextCharacter) {
  for (const testing::AcceleratorCase& c : testing::kAcceleratorCases) {
    // In "&&&a" the first pair becomes a literal "&" and the third marks "a", so index 1 counts in
    // the shown text.
    EXPECT_EQ(StripAccelerator(c.caption), (ShownCaption{c.shown, c.underline})) << c.caption;
  }
}

}  // namespace
}  // namespace rediv::ui
