/* Counts the X requests one client sends, by major opcode (and minor
 * opcode for extension requests), through the RECORD extension.
 *
 * Usage: xrecord_requests SECONDS CLIENT_RESOURCE   (DISPLAY from the environment)
 * CLIENT_RESOURCE is any resource id of the client (its window, say), in hex
 * or decimal; the server maps it to that client.
 * Prints "READY" once recording has started, then after SECONDS:
 *     REQ <major> <minor> <count>     (minor is 0 for core requests)
 *     TOTAL <count> SECONDS <seconds recorded> */
#include "harness_common.h"

#include <X11/Xproto.h>
#include <poll.h>

static unsigned long counts[256][256];
static unsigned long total;
static int started;
static long long start_ns;

static void on_data(XPointer closure, XRecordInterceptData* data) {
  (void)closure;
  if (data->category == XRecordStartOfData) {
    started = 1;
    start_ns = bench_now_ns();
    printf("READY\n");
    fflush(stdout);
  } else if (data->category == XRecordFromClient && data->data_len > 0) {
    const unsigned char* req = data->data;
    unsigned major = req[0], minor = major >= 128 ? req[1] : 0;
    counts[major][minor]++;
    total++;
  }
  XRecordFreeData(data);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: xrecord_requests SECONDS CLIENT_RESOURCE\n");
    return 2;
  }
  double seconds = bench_number_arg(argc, argv, 1, 0);
  XRecordClientSpec client = (XRecordClientSpec)strtoul(argv[2], NULL, 0);
  Display *control, *data;
  if (!bench_open_record("xrecord_requests", &control, &data)) return 1;
  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = 1;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 255;
  XRecordContext context = XRecordCreateContext(control, 0, &client, 1, &range, 1);
  XFree(range);
  if (!context || !XRecordEnableContextAsync(data, context, on_data, NULL)) {
    fprintf(stderr, "xrecord_requests: cannot record client 0x%lx\n", (unsigned long)client);
    return 1;
  }
  struct pollfd pfd = {ConnectionNumber(data), POLLIN, 0};
  for (;;) {
    poll(&pfd, 1, 50);
    XRecordProcessReplies(data);
    if (!started) continue;
    double elapsed = (bench_now_ns() - start_ns) / 1e9;
    if (elapsed >= seconds) {
      XRecordDisableContext(control, context);
      XRecordProcessReplies(data);
      for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
          if (counts[a][b]) printf("REQ %d %d %lu\n", a, b, counts[a][b]);
      printf("TOTAL %lu SECONDS %.3f\n", total, elapsed);
      break;
    }
  }
  XRecordFreeContext(control, context);
  XCloseDisplay(data);
  XCloseDisplay(control);
  return 0;
}
