/* One pipe-lighting burst made straight with XTest, as fast as Xlib allows:
 * the pointer read once, for each of the 15 friend rows a double click on
 * the row and a double click on the light button, the pointer put back after
 * each of them (60 moves, 60 presses, 60 releases), and one XSync at the end.
 *
 * Usage: xtest_burst [--query-each] [--flush-each] [--as-program] [ORIGIN_X ORIGIN_Y]
 *   ORIGIN is the screen point of the main window's client (0,0), default
 *   31 177.  --query-each reads the pointer before every row, --flush-each
 *   flushes after every event (what a program doing one call per action
 *   does); both only for finding where time goes.  --as-program makes the
 *   X requests the program makes for its burst and no more: one look at the
 *   stacking before the first move (the root's children, and the attributes,
 *   geometry and shapes of each), the pointer read before every row, and no
 *   other flush: each row goes out with the next reading.
 * Prints: BURST <microseconds> <start_ns> <end_ns> (CLOCK_MONOTONIC). */
#include "bench_common.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

static int flush_each = 0;
static int as_program = 0;

static void ev_flush(Display* d) {
  if (flush_each) XFlush(d);
}

static void move(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  ev_flush(d);
}

static void button(Display* d, Bool down) {
  XTestFakeButtonEvent(d, 1, down, CurrentTime);
  ev_flush(d);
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
  XCloseDisplay(d);
  return 0;
}
