// Behaviour the widget layer gives its controls.
#include <gtest/gtest.h>

#include "platform/sim/desktop.h"
#include "ui/vcl.h"

namespace rediv::ui {
namespace {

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
    combo->Items = {"Oaza", "Wioska Kabuzin", "Wioska Beduinów", "Porty", "Świątynia", "Góry", "Ogrody Pałacowe"};
    combo->SetItemIndex(0);
    bar = form->Make<TProgressBar>(form, "Bar");
    form->CreatePeers(desktop);
    form->Show();
  }
  platform::sim::SimControl& Native(const char* name) { return desktop.Control(name); }
};

TEST_F(ControlsTest, ComboBoxCompletesTypedText) {
  struct Case {
    std::vector<std::string> keys;  // "\b" is Backspace
    int index;
    const char* text;
    int sel_start, sel_length;
  };
  const Case cases[] = {
      {{"p"}, 3, "Porty", 1, 4},
      {{"w"}, 1, "Wioska Kabuzin", 1, 13},
      {{"g"}, 5, "Góry", 1, 3},
      {{"W", "i", "o", "s", "k", "a", " ", "b"}, 2, "Wioska Beduinów", 8, 7},
      {{"ś"}, 4, "Świątynia", 1, 8},
      {{"Ś", "W"}, 4, "Świątynia", 2, 7},
      {{"q"}, -1, "q", 1, 0},
      {{"p", "x"}, -1, "Px", 2, 0},  // the completed text keeps the item's letter case
      {{"p", "\b"}, -1, "P", 1, 0},
      {{"\b"}, -1, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    combo->SetItemIndex(-1);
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
  struct Case {
    int max, position, want_position;
  };
  const Case cases[] = {{100, 30, 30}, {100, -1, 0}, {100, 101, 100}, {0, 30, 0}, {50, 50, 50}, {10, 20, 10}};
  for (const Case& c : cases) {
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
  EXPECT_THROW(bar->SetMax(-1), EInvalidOperation);
  EXPECT_EQ(bar->Max(), 40);
}

TEST(Accelerator, AmpersandUnderlinesTheNextCharacter) {
  const std::tuple<const char*, const char*, int> cases[] = {
      {"&Plik", "Plik", 0}, {"a&b&c", "abc", 1}, {"a&&b", "a&b", -1}, {"end&", "end&", -1}, {"x", "x", -1},
      {"&&&a", "&a", 1},
  };
  for (const auto& [caption, shown, underline] : cases) {
    EXPECT_EQ(StripAccelerator(caption), (ShownCaption{shown, underline})) << caption;
  }
}

}  // namespace
}  // namespace rediv::ui
