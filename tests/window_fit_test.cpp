// Where the Windows program's main window goes on its monitor, and what that
// means for the clicks: on a 1280 x 720 screen (1920 x 1080 at 150 % as a
// program that is not DPI-aware sees it) the window at its designed place
// reaches below the screen and the pipe cycle's last rows cannot be clicked;
// moved up as the Windows desktop moves it, every row is clicked.
#include <string>
#include <vector>

#include "platform/win32/window_fit.h"
#include "program_fixture.h"

namespace rediv::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::win32::fit_window;
using platform::sim::PointerOp;

// The main window's outer rectangle as designed, with the simulated
// desktop's frame: 3 pixels around and a title bar of 23 (its client origin
// (34, 203) for the outer place (31, 177)).
constexpr Rect kDesigned{31, 177, 1160 + 6, 649 + 29};
constexpr Point kFrame{3, 26};

TEST(WindowFit, KeepsTheDesignedPlaceWhereItFitsElseMovesJustEnough) {
  struct Case {
    const char* screen;
    Rect work;
    Rect outer;
    bool whole;
  };
  const Case cases[] = {
      {"1920 x 1080, taskbar below", {0, 0, 1920, 1040}, {31, 177, 1166, 678}, true},
      {"1366 x 768, taskbar below", {0, 0, 1366, 728}, {31, 50, 1166, 678}, true},
      {"1280 x 720, no taskbar", {0, 0, 1280, 720}, {31, 42, 1166, 678}, true},
      {"1280 x 720, taskbar below", {0, 0, 1280, 680}, {31, 2, 1166, 678}, true},
      {"1366 x 768, taskbar above", {0, 40, 1366, 728}, {31, 90, 1166, 678}, true},
      {"1366 x 768, taskbar on the left", {62, 0, 1304, 768}, {62, 90, 1166, 678}, true},
      {"1180 wide: moved left", {0, 0, 1180, 1024}, {14, 177, 1166, 678}, true},
      {"1366 x 600: too low", {0, 0, 1366, 600}, {31, 0, 1166, 678}, false},
      {"1024 x 600: too small", {0, 0, 1024, 600}, {0, 0, 1166, 678}, false},
  };
  for (const Case& c : cases) {
    const auto fit = fit_window(kDesigned, c.work);
    EXPECT_EQ(fit.outer, c.outer) << c.screen;
    EXPECT_EQ(fit.whole, c.whole) << c.screen;
  }
}

TEST(WindowFit, TheNoticeSaysWhatIsNeededAndWhatThereIs) {
  EXPECT_EQ(platform::win32::cut_off_text(1166, 678, 1024, 600),
            "Okno bota nie mieści się na tym ekranie: potrzebuje 1166 × 678 pikseli, a wolne jest tylko "
            "1024 × 600.\r\nKliknięcia w miejsca poza ekranem będą pomijane.\r\n"
            "Ustaw większą rozdzielczość ekranu albo skalowanie 100%.");
}

class WindowFitOnScreenTest : public ProgramTest {
 protected:
  // The rows the pipe cycle double-clicked in its first burst.
  std::vector<Point> BurstOn(Point client_origin) {
    std::vector<Point> pressed;
    desktop.screen = {0, 0, 1280, 720};
    desktop.SetClientOrigin(client_origin);
    desktop.SetPageLoadTime(500);
    Run([&] {
      Form1->Timer2->SetEnabled(false);  // nobody moves the mouse
      Tick("CheckBox3");
      desktop.Advance(15000);
      for (const auto& op : desktop.OpsOf({PointerOp::Down})) {
        const Point client{op.at.x - client_origin.x, op.at.y - client_origin.y};
        if (client.x == 280 && client.y != 424 && (pressed.empty() || pressed.back() != client)) {
          pressed.push_back(client);
        }
      }
    });
    return pressed;
  }

  static std::vector<Point> Rows(int last) {
    std::vector<Point> rows;
    for (int k = 1; k <= last; ++k) rows.push_back({280, 180 + 25 * k});
    return rows;
  }
};

TEST_F(WindowFitOnScreenTest, AtTheDesignedPlaceTheLastRowsAreOffTheScreen) {
  EXPECT_EQ(BurstOn({kDesigned.left + kFrame.x, kDesigned.top + kFrame.y}), Rows(13));
}

TEST_F(WindowFitOnScreenTest, MovedUpToFitEveryRowAndTheReadoutAreOnTheScreen) {
  const Rect work{0, 0, 1280, 720};
  const auto fit = fit_window(kDesigned, work);
  ASSERT_TRUE(fit.whole);
  const Point origin{fit.outer.left + kFrame.x, fit.outer.top + kFrame.y};
  EXPECT_EQ(BurstOn(origin), Rows(15));
  // The X/Y readout panel's bottom-right corner, client (1153, 641).
  EXPECT_LT(origin.x + 1153, work.left + work.width);
  EXPECT_LT(origin.y + 641, work.top + work.height);
}

}  // namespace
}  // namespace rediv::testing
