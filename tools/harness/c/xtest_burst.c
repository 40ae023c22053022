/* One pipe-lighting burst made straight with XTest, as fast as Xlib allows:
 * the pointer read once, for each of the 15 friend rows a double click on
 * the row and a double click on the light button, the pointer put back after
 * each of them (60 moves, 60 presses, 60 releases), and one XSync at the end.
 *
 * Usage: xtest_burst [--query-each] [--flush-each] [--as-program] [--wait-release]
 *                    [ORIGIN_X ORIGIN_Y]
 *   ORIGIN is the screen point of the main window's client (0,0), default
 *   31 177.  --query-each reads the pointer before every row, --flush-each
 *   flushes after every event (what a program doing one call per action
 *   does); both only for finding where time goes.  --as-program makes the
 *   X requests the program makes for its burst and no more: one look at the
 *   stacking before the first move (the root's children, and the attributes,
 *   geometry and shapes of each), the pointer read before every row, and no
 *   other flush: each row goes out with the next reading.  --wait-release
 *   sends nothing after a release until the server has handed it on, as the
 *   program waits for its own: a window manager that grabs a press to focus
 *   or raise holds the release back until it replays the press, and a move
 *   sent meanwhile carries the release off.
 * Prints: BURST <microseconds> <start_ns> <end_ns> (CLOCK_MONOTONIC). */
#include "harness_common.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

static int flush_each = 0;
static int as_program = 0;
static int wait_release = 0;
static int releases_lost = 0;

static void ev_flush(Display* d) {
  if (flush_each) XFlush(d);
}

static void move(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  ev_flush(d);
}

/* Another client's window cannot tell this one when it has been handed a
 * release: the press gave its owner an implicit grab, which takes the
 * release from every other selection. But a grab of our own is refused
 * while any grab of the pointer holds (the window manager's frozen one,
 * then the page's implicit one), and taken once the release has gone
 * through: then it is let go at once, before anything else is sent. Gives
 * up after a second (the release counts as lost). */
static void wait_for_release(Display* d) {
  const long long give_up = bench_now_ns() + 1000000000LL;
  XSync(d, False);
  while (XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                      CurrentTime) != GrabSuccess) {
    if (bench_now_ns() > give_up) {
      ++releases_lost;
      return;
    }
    struct timespec pause = {0, 100000};
    nanosleep(&pause, NULL);
  }
  XUngrabPointer(d, CurrentTime);
}

static void button(Display* d, Bool down) {
  XTestFakeButtonEvent(d, 1, down, CurrentTime);
  ev_flush(d);
  if (!down && wait_release) wait_for_release(d);
}

static void double_click(Display* d, int x, int y) {
  move(d, x, y);
  for (int i = 0; i < 2; ++i) {
    button(d, True);
    button(d, False);
  }
}

/* The program's look at the stacking (it sends these without waiting in
 * between; here they wait, but all before the burst's first move). */
static void look_at_stacking(Display* d) {
  Window root, parent, *children = NULL;
  unsigned count = 0;
  int shape_event, shape_error;
  const int shapes = XShapeQueryExtension(d, &shape_event, &shape_error);
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    Window r;
    int x, y, n, order;
    unsigned w, h, border, depth;
    XGetWindowAttributes(d, children[i], &attributes);
    XGetGeometry(d, children[i], &r, &x, &y, &w, &h, &border, &depth);
    if (shapes) {
      XFree(XShapeGetRectangles(d, children[i], ShapeBounding, &n, &order));
      XFree(XShapeGetRectangles(d, children[i], ShapeInput, &n, &order));
    }
  }
  if (children) XFree(children);
}

static void read_pointer(Display* d, int* x, int* y) {
  Window root, child;
  int wx, wy;
  unsigned mask;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &wx, &wy, &mask);
}

int main(int argc, char** argv) {
  int query_each = 0, origin_x = 31, origin_y = 177, positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--query-each") == 0) {
      query_each = 1;
    } else if (strcmp(argv[i], "--flush-each") == 0) {
      flush_each = 1;
    } else if (strcmp(argv[i], "--as-program") == 0) {
      as_program = query_each = 1;
    } else if (strcmp(argv[i], "--wait-release") == 0) {
      wait_release = 1;
    } else if (positional == 0) {
      origin_x = atoi(argv[i]);
      ++positional;
    } else {
      origin_y = atoi(argv[i]);
      ++positional;
    }
  }
  Display* d = bench_open_display("xtest_burst");
  if (!d) return 1;
  int ev, er, maj, min;
  if (!XTestQueryExtension(d, &ev, &er, &maj, &min)) {
    fprintf(stderr, "xtest_burst: no XTEST extension\n");
    return 1;
  }
  XSync(d, False);
  const long long start = bench_now_ns();
  int saved_x = 0, saved_y = 0;
  read_pointer(d, &saved_x, &saved_y);
  if (as_program) look_at_stacking(d);
  for (int k = 1; k <= 15; ++k) {
    if (query_each && k > 1) read_pointer(d, &saved_x, &saved_y);
    double_click(d, origin_x + 280, origin_y + 180 + 25 * k);
    move(d, saved_x, saved_y);
    double_click(d, origin_x + 280, origin_y + 424);
    move(d, saved_x, saved_y);
  }
  XSync(d, False);
  const long long end = bench_now_ns();
  printf("BURST %.1f %lld %lld\n", (end - start) / 1000.0, start, end);
  if (wait_release) printf("RELEASES_LOST %d\n", releases_lost);
  XCloseDisplay(d);
  return 0;
}
