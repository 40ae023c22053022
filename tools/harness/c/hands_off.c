/* Watches the X pointer while a program is meant to leave it alone.
 *
 * Usage: hands_off CLIENT_RESOURCE     (DISPLAY from the environment)
 * CLIENT_RESOURCE is any resource id of the watched client (its window, in
 * hex or decimal). Until SIGTERM or SIGINT it
 * - reads the pointer with XQueryPointer as often as it can (at least every
 *   5 ms) and notes each position it sees;
 * - records, through the RECORD extension, every request of the watched
 *   client that moves or presses the pointer: XTest's FakeInput and the core
 *   WarpPointer;
 * - records every pointer event the server processes (motion, button press
 *   and release), whoever made it.
 * Prints "READY" once it watches, then at the end:
 *     SAMPLES <count> SECONDS <seconds>
 *     AT <x> <y> <samples>        one line per position seen
 *     FAKE_INPUT <count>          the watched client's XTest FakeInput requests
 *     WARP <count>                its WarpPointer requests
 *     EV <type> <x> <y>           one line per pointer event (4 press, 5 release, 6 motion) */
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MAX_SPOTS 4096
#define MAX_EVENTS 200000

static volatile sig_atomic_t stop;
static int xtest_major = -1;
static unsigned long fake_input, warps;
static struct { int x, y; unsigned long n; } spots[MAX_SPOTS];
static int nspots;
static struct { int type, x, y; } events[MAX_EVENTS];
static int nevents;
static int ready_parts;

static void on_signal(int sig) {
  (void)sig;
  stop = 1;
}

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static void ready(void) {
  if (++ready_parts == 2) {
    printf("READY\n");
    fflush(stdout);
  }
}

static void on_request(XPointer closure, XRecordInterceptData* data) {
  (void)closure;
  if (data->category == XRecordStartOfData) {
    ready();
  } else if (data->category == XRecordFromClient && data->data_len > 0) {
    const unsigned char* req = data->data;
    if (req[0] == X_WarpPointer) warps++;
    /* XTest's minor 2 is FakeInput. */
    if ((int)req[0] == xtest_major && req[1] == 2) fake_input++;
  }
  XRecordFreeData(data);
}

static void on_event(XPointer closure, XRecordInterceptData* data) {
  (void)closure;
  if (data->category == XRecordStartOfData) {
    ready();
  } else if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
    const xEvent* ev = (const xEvent*)data->data;
    int type = ev->u.u.type & 0x7f;
    if ((type == ButtonPress || type == ButtonRelease || type == MotionNotify) && nevents < MAX_EVENTS) {
      events[nevents].type = type;
      events[nevents].x = ev->u.keyButtonPointer.rootX;
      events[nevents].y = ev->u.keyButtonPointer.rootY;
      nevents++;
    }
  }
  XRecordFreeData(data);
}

static void note(int x, int y) {
  for (int i = nspots - 1; i >= 0; --i) {
    if (spots[i].x == x && spots[i].y == y) {
      spots[i].n++;
      return;
    }
  }
  if (nspots < MAX_SPOTS) {
    spots[nspots].x = x;
    spots[nspots].y = y;
    spots[nspots].n = 1;
    nspots++;
  }
}

static Display* open_display(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "hands_off: cannot open the display\n");
    exit(1);
  }
  return d;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: hands_off CLIENT_RESOURCE\n");
    return 2;
  }
  XRecordClientSpec client = (XRecordClientSpec)strtoul(argv[1], NULL, 0);
  Display* control = open_display();
  Display* request_data = open_display();
  Display* event_data = open_display();
  Display* sampler = open_display();
  int major = 0, minor = 0, event_base = 0, error_base = 0;
  if (!XRecordQueryVersion(control, &major, &minor)) {
    fprintf(stderr, "hands_off: the X server has no RECORD extension\n");
    return 1;
  }
  if (!XQueryExtension(control, "XTEST", &xtest_major, &event_base, &error_base)) xtest_major = -1;
  XSynchronize(control, True);

  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = X_WarpPointer;
  range->core_requests.last = X_WarpPointer;
  if (xtest_major > 0) {
    range->ext_requests.ext_major.first = (unsigned char)xtest_major;
    range->ext_requests.ext_major.last = (unsigned char)xtest_major;
    range->ext_requests.ext_minor.first = 0;
    range->ext_requests.ext_minor.last = 255;
  }
  XRecordContext requests = XRecordCreateContext(control, 0, &client, 1, &range, 1);
  XFree(range);
  range = XRecordAllocRange();
  range->device_events.first = ButtonPress;
  range->device_events.last = MotionNotify;
  XRecordClientSpec all = XRecordAllClients;
  XRecordContext pointer_events = XRecordCreateContext(control, 0, &all, 1, &range, 1);
  XFree(range);
  if (!requests || !pointer_events || !XRecordEnableContextAsync(request_data, requests, on_request, NULL) ||
      !XRecordEnableContextAsync(event_data, pointer_events, on_event, NULL)) {
    fprintf(stderr, "hands_off: cannot record client 0x%lx\n", (unsigned long)client);
    return 1;
  }
  signal(SIGTERM, on_signal);
  signal(SIGINT, on_signal);

  const Window root = DefaultRootWindow(sampler);
  unsigned long samples = 0;
  const double start = now_s();
  struct pollfd pfd[2] = {{ConnectionNumber(request_data), POLLIN, 0}, {ConnectionNumber(event_data), POLLIN, 0}};
  while (!stop) {
    Window r, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    if (XQueryPointer(sampler, root, &r, &child, &rx, &ry, &wx, &wy, &mask)) {
      note(rx, ry);
      samples++;
    }
    poll(pfd, 2, 1);
    XRecordProcessReplies(request_data);
    XRecordProcessReplies(event_data);
  }
  const double seconds = now_s() - start;
  XRecordDisableContext(control, requests);
  XRecordDisableContext(control, pointer_events);
  XSync(control, False);
  XRecordProcessReplies(request_data);
  XRecordProcessReplies(event_data);
  printf("SAMPLES %lu SECONDS %.3f\n", samples, seconds);
  for (int i = 0; i < nspots; ++i) printf("AT %d %d %lu\n", spots[i].x, spots[i].y, spots[i].n);
  printf("FAKE_INPUT %lu\nWARP %lu\n", fake_input, warps);
  for (int i = 0; i < nevents; ++i) printf("EV %d %d %d\n", events[i].type, events[i].x, events[i].y);
  fflush(stdout);
  return 0;
}
