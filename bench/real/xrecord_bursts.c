/* Records the pointer events the X server processes (motion, button press,
 * button release), whoever made them, through the RECORD extension.
 *
 * Usage: xrecord_bursts            (DISPLAY from the environment)
 * Prints "READY" once recording has started, then one line per event:
 *     EV <type> <server_ms> <arrival_ns> <root_x> <root_y>
 * type: 4 ButtonPress, 5 ButtonRelease, 6 MotionNotify; server_ms is the
 * server's own time stamp (milliseconds); arrival_ns is CLOCK_MONOTONIC when
 * this program read the event.  SIGTERM or SIGINT stops it. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stop_requested = 0;
static void on_signal(int sig) { (void)sig; stop_requested = 1; }

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long long batch_arrival;

static void on_data(XPointer closure, XRecordInterceptData* data) {
  (void)closure;
  if (data->category == XRecordStartOfData) {
    printf("READY\n");
    fflush(stdout);
  } else if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
    const xEvent* ev = (const xEvent*)data->data;
    int type = ev->u.u.type & 0x7f;
    if (type == ButtonPress || type == ButtonRelease || type == MotionNotify) {
      printf("EV %d %lu %lld %d %d\n", type, (unsigned long)data->server_time, batch_arrival,
             (int)ev->u.keyButtonPointer.rootX, (int)ev->u.keyButtonPointer.rootY);
    }
  }
  XRecordFreeData(data);
}

int main(void) {
  Display* control = XOpenDisplay(NULL);
  Display* data = XOpenDisplay(NULL);
  if (!control || !data) {
    fprintf(stderr, "xrecord_bursts: cannot open display\n");
    return 1;
  }
  int major = 0, minor = 0;
  if (!XRecordQueryVersion(control, &major, &minor)) {
    fprintf(stderr, "xrecord_bursts: the X server has no RECORD extension\n");
    return 1;
  }
  XSynchronize(control, True);
  XRecordRange* range = XRecordAllocRange();
  if (!range) return 1;
  range->device_events.first = ButtonPress;
  range->device_events.last = MotionNotify;
  XRecordClientSpec clients = XRecordAllClients;
  XRecordContext context = XRecordCreateContext(control, XRecordFromServerTime, &clients, 1, &range, 1);
  XFree(range);
  if (!context) {
    fprintf(stderr, "xrecord_bursts: cannot create a RECORD context\n");
    return 1;
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);
  if (!XRecordEnableContextAsync(data, context, on_data, NULL)) {
    fprintf(stderr, "xrecord_bursts: cannot enable the RECORD context\n");
    return 1;
  }
  struct pollfd pfd = {ConnectionNumber(data), POLLIN, 0};
  while (!stop_requested) {
    int ready = poll(&pfd, 1, 100);
    batch_arrival = now_ns();
    if (ready > 0 || XPending(data)) XRecordProcessReplies(data);
    fflush(stdout);
  }
  XRecordDisableContext(control, context);
  XRecordFreeContext(control, context);
  XCloseDisplay(data);
  XCloseDisplay(control);
  return 0;
}
