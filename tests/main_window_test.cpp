// The main window and the second window as the program creates them.
#include <vector>

#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Kind;
using platform::Rect;

struct ControlRow {
  const char* name;
  Kind kind;
  const char* parent;
  Rect bounds;
  const char* text;  // as drawn / shown; nullptr: not checked here
  int tab;
};

// In creation order: pictures and labels are drawn in this order, later over
// earlier, beneath the windowed controls.
const std::vector<ControlRow> kControls = {
    {"Image2", Kind::Image, "Form1", {856, 64, 305, 585}, nullptr, -1},
    {"Label5", Kind::Label, "Form1", {864, 152, 78, 15}, "Pozycja nicku", -1},
    {"Label6", Kind::Label, "Form1", {944, 152, 85, 15}, "Pozycja atakuj:", -1},
    {"SpeedButton1", Kind::SpeedButton, "Form1", {1120, 104, 33, 25}, ">>", -1},
    {"Image1", Kind::Image, "Form1", {856, 0, 305, 65}, nullptr, -1},
    {"Label8", Kind::Label, "Form1", {984, 16, 74, 18}, "Rediv Bot ", -1},
    {"Image3", Kind::Image, "Form1", {840, 523, 321, 22}, nullptr, -1},
    {"Label10", Kind::Label, "Form1", {872, 528, 3, 14}, " ", -1},
    {"Image4", Kind::Image, "Form1", {864, 280, 105, 129}, nullptr, -1},
    {"Image5", Kind::Image, "Form1", {992, 168, 105, 105}, nullptr, -1},
    {"Label7", Kind::Label, "Form1", {864, 480, 42, 15}, "              ", -1},
    {"Label9", Kind::Label, "Form1", {992, 56, 53, 18}, "World 3", -1},
    {"Panel1", Kind::Panel, "Form1", {864, 568, 289, 73}, nullptr, 7},
    {"Label1", Kind::Label, "Panel1", {19, 19, 7, 15}, "0", -1},
    {"Label2", Kind::Label, "Panel1", {19, 35, 7, 15}, "0", -1},
    {"Label3", Kind::Label, "Panel1", {7, 19, 11, 15}, "X:", -1},
    {"Label4", Kind::Label, "Panel1", {6, 35, 10, 15}, "Y:", -1},
    {"Memo1", Kind::Memo, "Panel1", {48, 8, 233, 57}, nullptr, 0},
    {"WebBrowser1", Kind::Browser, "Form1", {0, -8, 857, 657}, nullptr, 0},
    {"Edit1", Kind::Edit, "Form1", {864, 104, 249, 23}, nullptr, 1},
    {"CheckBox1", Kind::CheckBox, "Form1", {864, 136, 249, 17}, "Atakuj na Arenie (link u góry)", 2},
    {"Edit2", Kind::Edit, "Form1", {864, 168, 41, 23}, "0", 3},
    {"Edit3", Kind::Edit, "Form1", {864, 192, 41, 23}, "0", 4},
    {"Edit4", Kind::Edit, "Form1", {944, 168, 41, 23}, "0", 5},
    {"Edit5", Kind::Edit, "Form1", {944, 192, 41, 23}, "0", 6},
    {"ComboBox1", Kind::ComboBox, "Form1", {864, 240, 121, 23}, "Oaza", 8},
    {"CheckBox2", Kind::CheckBox, "Form1", {864, 219, 113, 17}, "Atakuj na mapie", 9},
    {"ProgressBar1", Kind::ProgressBar, "Form1", {863, 549, 289, 17}, nullptr, 10},
    {"Button1", Kind::Button, "Form1", {864, 496, 75, 25}, "Uruchom", 11},
    {"CheckBox3", Kind::CheckBox, "Form1", {864, 416, 145, 17}, "Zapal wszystkie fajki", 12},
    {"LabeledEdit1", Kind::Edit, "Form1", {864, 456, 121, 23}, "20", 13},
    {"Button2", Kind::Button, "Form1", {944, 496, 75, 25}, "Forum", 14},
};

TEST_F(ProgramTest, MainWindowHoldsEveryControlInPlaceAndOrder) {
  Run([&] {
    std::vector<std::string> form1_order;
    for (const auto& name : desktop.CreationOrder()) {
      if (name.rfind("Form1.", 0) == 0) form1_order.push_back(name.substr(6));
    }
    ASSERT_EQ(form1_order.size(), kControls.size());
    for (size_t i = 0; i < kControls.size(); ++i) {
      const ControlRow& row = kControls[i];
      SCOPED_TRACE(row.name);
      EXPECT_EQ(form1_order[i], row.name);
      auto& c = C(row.name);
      EXPECT_EQ(c.desc.kind, row.kind);
      ASSERT_NE(c.parent, nullptr);
      EXPECT_EQ(c.parent->desc.name, row.parent);
      EXPECT_EQ(c.bounds, row.bounds);
      EXPECT_EQ(c.desc.tab_order, row.tab);
      if (row.text) {
        EXPECT_EQ(c.ShownText(), row.text);
      }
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
    EXPECT_EQ(C("LabeledEdit1").desc.label_text, "Liczba stron:");
    EXPECT_EQ(C("LabeledEdit1").desc.label_bounds, (Rect{864, 438, 73, 15}));
    EXPECT_FALSE(C("SpeedButton1").desc.takes_focus);
    EXPECT_TRUE(C("Panel1").desc.raised);
    EXPECT_TRUE(C("Memo1").desc.read_only);
    EXPECT_EQ(C("Memo1").desc.text.substr(C("Memo1").desc.text.rfind("\r\n") + 2), "Customer Support: Rariru");
    EXPECT_TRUE(C("ProgressBar1").desc.smooth);
    EXPECT_EQ(C("ProgressBar1").progress_max, 100);
    EXPECT_EQ(C("ProgressBar1").progress_pos, 0);
    EXPECT_EQ(C("ComboBox1").desc.items,
              (std::vector<std::string>{"Oaza", "Wioska Kabuzin", "Wioska Beduinów", "Porty", "Świątynia", "Góry",
                                        "Ogrody Pałacowe"}));
    EXPECT_EQ(C("ComboBox1").item_index, 0);
    EXPECT_EQ(C("ComboBox1").desc.item_height, 15);
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"}) EXPECT_FALSE(C(box).checked) << box;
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
  bool after_close_ran = false;
  const int code = Run([&] {
    C("Form1").RequestClose();
    EXPECT_FALSE(C("Form1").shown_on_screen);
    after_close_ran = true;
  });
  EXPECT_TRUE(after_close_ran);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(desktop.LiveTimers(), 0u) << "every timer stops when the window goes";
}

}  // namespace
}  // namespace rediv::testing
