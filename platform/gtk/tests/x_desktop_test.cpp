// The pointer and the stacking look of the GTK desktop against a real X
// server: run on a display of its own by tests/e2e/test_x_desktop.py.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/gtk/attention.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/stacking.h"
#include "platform/gtk/pointer.h"

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace rediv::platform::gtk {
namespace {

class XDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gdk_set_allowed_backends("x11");
    ASSERT_TRUE(gdk_init_check(nullptr, nullptr)) << "no X display";
  }

  void SetUp() override {
    own_ = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr);
  }

  void TearDown() override {
    for (Window w : windows_) XDestroyWindow(other_, w);
    XCloseDisplay(other_);
  }

  // Another program's top-level window, placed by no window manager.
  Window window(int x, int y, int width, int height, int border, bool input_only = false, bool map = true) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window w =
        XCreateWindow(other_, DefaultRootWindow(other_), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), static_cast<unsigned>(border), input_only ? 0 : CopyFromParent,
                      input_only ? InputOnly : InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    if (map) XMapRaised(other_, w);
    windows_.push_back(w);
    return w;
  }

  void shape(Window w, int kind, std::vector<XRectangle> rectangles) {
    XShapeCombineRectangles(other_, w, kind, 0, 0, rectangles.data(), static_cast<int>(rectangles.size()), ShapeSet,
                            Unsorted);
  }

  // Where another program sees the pointer.
  Point seen_pointer() {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(other_, DefaultRootWindow(other_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }

  // The pointer as another program sees it, once it is there (or after 2 s):
  // what this program has sent is not handled before the other's requests.
  Point seen_pointer_at(Point wanted) {
    const gint64 until = g_get_monotonic_time() + 2000000;
    Point seen = seen_pointer();
    while (seen != wanted && g_get_monotonic_time() < until) {
      g_usleep(1000);
      seen = seen_pointer();
    }
    return seen;
  }

  void others_hand_moves_to(Point p) {
    XTestFakeMotionEvent(other_, -1, p.x, p.y, CurrentTime);
    XSync(other_, False);
  }

  // One turn of the loop, with nothing to do but its own sources.
  void turn_loop(EventLoop& loop) {
    bool done = false;
    loop.post([&done] { done = true; });
    loop.pump(1000, [&done] { return done; });
  }

  Display* own_ = nullptr;
  Display* other_ = nullptr;
  std::vector<Window> windows_;
};

TEST_F(XDesktop, TheStackingLookAnswersEveryPointAsTheServerDoes) {
  std::map<Window, const char*> names;
  names[window(100, 100, 300, 200, 0)] = "plain";
  names[window(250, 180, 200, 150, 6)] = "bordered";
  names[window(320, 120, 120, 120, 0, true)] = "input only";
  window(50, 50, 400, 400, 0, false, false);  // never mapped: takes nothing
  const Window notched = window(600, 100, 200, 200, 3);
  shape(notched, ShapeBounding, {{-3, -3, 100, 206}, {97, 100, 106, 103}});
  names[notched] = "bounding shape";
  const Window shadowed = window(650, 150, 200, 200, 0);
  shape(shadowed, ShapeInput, {{20, 20, 160, 160}});
  names[shadowed] = "input shape";
  names[window(-50, 900, 200, 200, 2)] = "partly off the screen";
  // A full-screen overlay that lets every press through, as compositors have.
  shape(window(0, 0, 1280, 1024, 0), ShapeInput, {});
  XSync(other_, False);

  XPointer pointer(own_);
  const std::vector<TopLevel> children = pointer.top_levels();

  // Every pixel row and column a window starts or ends at, either side, and
  // a grid in between.
  std::set<int> xs, ys;
  for (int v = 0; v < 1280; v += 16) xs.insert(v);
  for (int v = 0; v < 1024; v += 16) ys.insert(v);
  for (const TopLevel& t : children) {
    for (int d = -1; d <= 1; ++d) {
      for (int v : {t.outer.x, t.outer.x + t.outer.width}) xs.insert(v + d);
      for (int v : {t.outer.y, t.outer.y + t.outer.height}) ys.insert(v + d);
    }
  }
  for (int v : {597, 603, 697, 700, 703, 670, 830}) xs.insert(v);
  for (int v : {97, 103, 197, 200, 203, 170, 330}) ys.insert(v);

  std::map<Window, int> answered;
  const Window root = DefaultRootWindow(other_);
  for (int y : ys) {
    for (int x : xs) {
      if (x < 0 || y < 0 || x >= 1280 || y >= 1024) continue;
      Window child = 0;
      int tx = 0, ty = 0;
      XTranslateCoordinates(other_, root, root, x, y, &tx, &ty, &child);
      ASSERT_EQ(uppermost_at(children, x, y), child) << "at " << x << "," << y;
      ++answered[child];
    }
  }
  // The points above reached every kind of window.
  for (const auto& [w, name] : names) EXPECT_GT(answered[w], 0) << name;
}

TEST_F(XDesktop, AReadingIsWhereTheServerHasThePointerAlsoInABurst) {
  EventLoop loop;
  XPointer pointer(own_);
  turn_loop(loop);
  others_hand_moves_to({700, 500});
  EXPECT_EQ(pointer.position(), (Point{700, 500}));

  // A burst reads the pointer right after putting it back, and its reading
  // waits busily for the reply; a hand on the mouse in between is seen.
  pointer.set_burst(true);
  pointer.move_to({400, 300});
  EXPECT_EQ(pointer.position(), (Point{400, 300}));
  pointer.move_to({410, 310});
  XSync(own_, False);
  others_hand_moves_to({20, 30});
  EXPECT_EQ(pointer.position(), (Point{20, 30}));
  pointer.set_burst(false);
  pointer.move_to({500, 600});
  EXPECT_EQ(pointer.position(), (Point{500, 600}));
}

TEST_F(XDesktop, MovesAndClicksReachTheServerByTheLoopsNextTurnWithoutAReading) {
  EventLoop loop;
  XPointer pointer(own_);
  pointer.move_to({123, 456});
  turn_loop(loop);
  EXPECT_EQ(seen_pointer_at({123, 456}), (Point{123, 456}));
  pointer.click_at({321, 654}, 1);
  turn_loop(loop);
  EXPECT_EQ(seen_pointer_at({321, 654}), (Point{321, 654}));
}

void CountComplaint(const gchar*, GLogLevelFlags, const gchar*, gpointer complaints) {
  ++*static_cast<int*>(complaints);
}

// The main window goes before the desktop that asked for the user: what was
// asked of the window must not outlive it (at the program's end, after a
// login was asked for, GObject complained of a handler on a freed window).
TEST(AttentionOnX, AWindowDestroyedAfterTheHintIsNotAskedAnythingMore) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  int complaints = 0;
  const guint handler = g_log_set_handler(
      "GLib-GObject", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), CountComplaint,
      &complaints);
  {
    Attention attention;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window);
    attention.request(GTK_WINDOW(window), "Rediv Bot", "Zaloguj się");
    EXPECT_TRUE(gtk_window_get_urgency_hint(GTK_WINDOW(window)));
    gtk_widget_destroy(window);
    attention.end();
  }
  g_log_remove_handler("GLib-GObject", handler);
  EXPECT_EQ(complaints, 0);
}

}  // namespace
}  // namespace rediv::platform::gtk
