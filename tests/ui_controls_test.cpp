// Behaviour the widget layer gives its controls.
#include <gtest/gtest.h>

#include "platform/sim/desktop.h"
#include "ui/vcl.h"
#include "ui_cases.h"

namespace rediv::ui {
namespace {

// The desktop is declared before the application built on it, so it is also destroyed after it.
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
    // Items and choice are set before CreatePeers, so the native box must take them over from the
    // control.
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
    combo->SetItemIndex(-1);
    for (const auto& key : c.keys) {
      // Backspace removes the selected completion: "p" gives "Porty" with 4 characters selected
      // from 1, and Backspace leaves "P" with no item chosen.
      if (key == "\b") {
        Native("Combo").Backspace();
      } else {
        Native("Combo").TypeChar(key);
      }
    }
    EXPECT_EQ(combo->ItemIndex(), c.index);
    EXPECT_EQ(combo->Text(), c.text);
    EXPECT_EQ(combo->SelStart(), c.sel_start);
    // Lengths count characters, not bytes: "Góry" after "g" has 3 selected, although ó takes two
    // bytes in UTF-8.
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
    // The range goes first, because a position is held within the maximum in force: 150 after a
    // maximum of 100 stands at 100.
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
  // A refused maximum changes nothing, so the 40 set before it remains.
  EXPECT_THROW(bar->SetMax(-1), EInvalidOperation);
  EXPECT_EQ(bar->Max(), 40);
}

// The underline is an index into the shown text, and the first accelerator wins: "a&b&c" shows
// "abc" with 1, the b.
TEST(Accelerator, AmpersandUnderlinesTheNextCharacter) {
  for (const testing::AcceleratorCase& c : testing::kAcceleratorCases) {
    EXPECT_EQ(StripAccelerator(c.caption), (ShownCaption{c.shown, c.underline})) << c.caption;
  }
}

}  // namespace
}  // namespace rediv::ui
