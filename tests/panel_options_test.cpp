// A shortcut's command line on the simulated desktop: its settings are in
// the panel when the welcome notice shows, its boxes are ticked by their own
// click handlers once the notice is answered and not before, and a player
// who starts logged out logs in on the page the site sends and the work
// begins by itself.
#include <string>
#include <vector>

#include "cycles/game_pages.h"
#include "program_fixture.h"
#include "shell/command_line.h"

namespace rediv::testing {
namespace {

using platform::PaneDocument;
using platform::sim::PointerOp;
using platform::sim::SimBox;

const std::string kArena =
    std::string(kSite) + "/Game/Ranking/Character/?w=pl-world3&token=89abcdef0123456789abcdef0123456789abcdef"
                         "&username=Drugi&arena=true#";
const std::string kLogin = std::string(kSite) + "/Login?ReturnUrl=%2FGame";

class PanelOptionsTest : public ProgramTest {
 protected:
  // The program's own command line, read into options.
  void CommandLine(std::vector<const char*> args) {
    args.insert(args.begin(), "rediv-bot");
    std::ostringstream out, err;
    ASSERT_EQ(HandleCommandLine(static_cast<int>(args.size()), args.data(), out, err, &options), std::nullopt)
        << err.str();
  }
  // What the panel holds, in the controls the desktop shows.
  std::vector<std::string> Panel() {
    std::vector<std::string> shown;
    for (const char* edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "LabeledEdit1"}) {
      shown.push_back(C(edit).text);
    }
    shown.push_back(C("ComboBox1").text);
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"}) shown.push_back(C(box).checked ? "✓" : "·");
    return shown;
  }
  size_t Presses() const { return desktop.OpsOf({PointerOp::Down, PointerOp::PaneDown}).size(); }
};

TEST_F(PanelOptionsTest, TheSettingsAreInThePanelAtTheWelcomeAndTheBoxesTickWhenItIsAnswered) {
  CommandLine({"--arena", kArena.c_str(), "--nick=200,123", "--attack", " 460,$138", "--location", "porty",
               "--pages", "3", "--tick", "map,pipes,arena"});
  desktop.SetPageLoadTime(300);
  std::vector<std::string> at_welcome;
  size_t loads_during_welcome = 1, presses_during_welcome = 1;
  desktop.on_box = [&](SimBox& box) {
    if (box.text == kWelcomeText) {
      at_welcome = Panel();
      // Longer than each activity's first turn: none takes one while the
      // player has not answered.
      desktop.ClearOps();
      desktop.Advance(45000);
      loads_during_welcome = desktop.Navigations().size();
      presses_during_welcome = Presses();
    }
    box.Ok();
  };
  Run([&] {
    EXPECT_EQ(Panel(), (std::vector<std::string>{kArena, "200", "123", " 460", "$138", "3", "Porty", "✓", "✓", "✓"}));
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 3);
    EXPECT_TRUE(Form1->Timer5->Enabled()) << "CheckBox3Click started the walker";
    desktop.ClearOps();
    desktop.Advance(21000);
  });
  EXPECT_EQ(at_welcome, (std::vector<std::string>{kArena, "200", "123", " 460", "$138", "3", "Porty", "·", "·", "·"}));
  EXPECT_EQ(loads_during_welcome, 0u);
  EXPECT_EQ(presses_during_welcome, 0u);

  // Each activity at its pace from the answer, with the panel's values.
  std::vector<std::string> opened;
  for (const PointerOp& op : desktop.OpsOf({PointerOp::Navigate})) opened.push_back(op.address);
  for (const std::string& page : {kArena, FightPage(kMapLocations[3]), FriendsPage(1)}) {
    EXPECT_NE(std::find(opened.begin(), opened.end(), page), opened.end()) << page;
  }
  std::vector<platform::Point> aimed;
  for (const PointerOp& op : desktop.OpsOf({PointerOp::Down})) aimed.push_back(op.at);
  EXPECT_NE(std::find(aimed.begin(), aimed.end(), Screen(200, 123)), aimed.end()) << "the nick";
  EXPECT_NE(std::find(aimed.begin(), aimed.end(), Screen(460, 312)), aimed.end()) << "the attack, $138";
}

// The shortcut's program starts logged out: the site sends the first turn
// to its login page, which stays in the pane for the player; nothing is
// pressed there; once the player has logged in the work begins by itself.
TEST_F(PanelOptionsTest, APlayerWhoStartsLoggedOutLogsInAndTheWorkBeginsByItself) {
  CommandLine({"--arena", kArena.c_str(), "--nick", "200,123", "--attack", "460,312", "--location", "4", "--tick",
               "arena,map,pipes"});
  desktop.SetPageLoadTime(300);
  bool logged_in = false;
  desktop.serve = [&logged_in](const std::string& address) {
    return logged_in ? PaneDocument{address, 200, false} : PaneDocument{kLogin, 200, false};
  };
  Run([&] {
    desktop.Advance(5 * 60 * 1000);
    EXPECT_EQ(Presses(), 0u) << "nothing is pressed on the login page";
    EXPECT_EQ(desktop.DocumentShown().address, kLogin) << "the login page is left for the player";
    EXPECT_TRUE(desktop.attention_wanted) << "the program asks for the player";
    const size_t loads_waiting = desktop.Navigations().size();
    EXPECT_LE(loads_waiting, 12u) << "a try now and then, not every activity's every tick";

    // The player logs in; the site sends them to its start page.
    logged_in = true;
    desktop.PageOpens(std::string(kSite) + "/Game");
    desktop.ClearOps();
    log.str("");
    desktop.Advance(10 * 60 * 1000);
    EXPECT_GT(Presses(), 0u);
    EXPECT_FALSE(desktop.attention_wanted);
  });
  // At once, and each activity's turns press all they are for (the walker
  // presses nothing).
  EXPECT_EQ(log.str().rfind(LogColumn("strona") + " — Strony czynności znów się otwierają", 20), 20u) << log.str();
  for (const std::string& turn : {std::string("&username=Drugi&arena=true# — kliknięć: 2"),  // the log shows no token
                                  LogColumn("mapa") + " " + FightPage(kMapLocations[3]) + " — kliknięć: 1",
                                  LogColumn("fajki") + " " + FriendsPage(1) + " — kliknięć: 30"}) {
    EXPECT_GE(LoggedTimes(log.str(), turn), 1u) << turn << "\n" << log.str();
  }
  for (const PointerOp& op : desktop.OpsOf({PointerOp::Down})) EXPECT_NE(op.address, kLogin);
}

}  // namespace
}  // namespace rediv::testing
