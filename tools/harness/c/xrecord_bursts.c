/* Records the pointer events the X server processes (motion, button press,
 * button release), whoever made them, through the RECORD extension.
 *
 * Usage: xrecord_bursts            (DISPLAY from the environment)
 * Prints "READY" once recording has started, then one line per event:
 *     EV <type> <server_ms> <arrival_ns> <root_x> <root_y>
 * type: 4 ButtonPress, 5 ButtonRelease, 6 MotionNotify; server_ms is the
 * server's own time stamp (milliseconds); arrival_ns is CLOCK_MONOTONIC when
 * this program read the event.  SIGTERM or SIGINT stops it. */
#include "harness_common.h"

#include <X11/Xproto.h>
#include <poll.h>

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
  Display *control, *data;
  if (!bench_open_record("xrecord_bursts", &control, &data)) return 1;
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
  bench_stop_on_signals();
  if (!XRecordEnableContextAsync(data, context, on_data, NULL)) {
    fprintf(stderr, "xrecord_bursts: cannot enable the RECORD context\n");
    return 1;
  }
  struct pollfd pfd = {ConnectionNumber(data), POLLIN, 0};
  while (!*bench_stop_requested()) {
    int ready = poll(&pfd, 1, 100);
    batch_arrival = bench_now_ns();
    if (ready > 0 || XPending(data)) XRecordProcessReplies(data);
    fflush(stdout);
  }
  XRecordDisableContext(control, context);
  XRecordFreeContext(control, context);
  XCloseDisplay(data);
  XCloseDisplay(control);
  return 0;
}
