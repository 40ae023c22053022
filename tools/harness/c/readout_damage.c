/* From a pointer move to the readout painting it: moves the pointer with
 * XTest and waits for the X server to report a change of the pixels of the
 * readout's rectangle in the program's window (the DAMAGE extension, which
 * reports each drawing request as the server carries it out).
 *
 * Usage: readout_damage WINDOW X Y WIDTH HEIGHT
 *   WINDOW is the main window's X id, the rectangle is in its coordinates.
 * Reads lines "MOVE <screen x> <screen y>" from standard input and answers
 * each with "SEEN <ns> <round trip ns>" (from just before the move was sent
 * to the first damage of the rectangle, CLOCK_MONOTONIC; and an XSync made
 * just before, the scale of what this way of watching adds) or "MISSED"
 * after a second
 * without one.  Damage that came before a move is dropped first.  Prints
 * "READY" once it watches the window. */
#include "harness_common.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

typedef struct {
  int x, y, width, height;
} Area;

static int overlaps(const XRectangle* r, const Area* a) {
  return r->x < a->x + a->width && a->x < r->x + r->width && r->y < a->y + a->height && a->y < r->y + r->height;
}

/* Handles what is queued; 1 once a damage of the area was among it. */
static int take_events(Display* d, int damage_event, const Area* area) {
  int hit = 0;
  while (XPending(d)) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == damage_event + XDamageNotify) {
      const XDamageNotifyEvent* dn = (const XDamageNotifyEvent*)&ev;
      if (overlaps(&dn->area, area)) hit = 1;
    }
  }
  return hit;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: readout_damage WINDOW X Y WIDTH HEIGHT\n");
    return 2;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  const Area area = {atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])};
  Display* d = bench_open_display("readout_damage");
  if (!d) return 1;
  int damage_event, damage_error, ev, er, maj, min;
  if (!XDamageQueryExtension(d, &damage_event, &damage_error) || !XTestQueryExtension(d, &ev, &er, &maj, &min)) {
    fprintf(stderr, "readout_damage: the X server lacks DAMAGE or XTEST\n");
    return 1;
  }
  XDamageCreate(d, window, XDamageReportRawRectangles);
  XSync(d, False);
  printf("READY\n");
  fflush(stdout);
  char line[128];
  while (fgets(line, sizeof line, stdin)) {
    int x, y;
    if (sscanf(line, "MOVE %d %d", &x, &y) != 2) continue;
    const long long sync_from = bench_now_ns();
    XSync(d, False);
    const long long round_trip = bench_now_ns() - sync_from;
    take_events(d, damage_event, &area);
    const long long sent = bench_now_ns();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
    long long seen = -1;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    while (seen < 0 && bench_now_ns() - sent < 1000000000LL) {
      if (take_events(d, damage_event, &area)) {
        seen = bench_now_ns();
        break;
      }
      poll(&p, 1, 10);
    }
    if (seen >= 0) {
      printf("SEEN %lld %lld\n", seen - sent, round_trip);
    } else {
      printf("MISSED\n");
    }
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
