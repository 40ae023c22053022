/* The least a pointer readout can cost: XQueryPointer every 10 ms on a
 * steady schedule, nothing else.  Runs until SIGTERM or SIGINT.
 * Usage: idle_query [PERIOD_MS] */
#include "harness_common.h"

int main(int argc, char** argv) {
  long period_ms = (long)bench_number_arg(argc, argv, 1, 10);
  Display* d = bench_open_display("idle_query");
  if (!d) return 1;
  bench_stop_on_signals();
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  unsigned long queries = 0;
  int last_x = -1, last_y = -1;
  while (!*bench_stop_requested()) {
    next.tv_nsec += period_ms * 1000000L;
    while (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      next.tv_sec += 1;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    Window root, child;
    int x, y, wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    last_x = x;
    last_y = y;
    ++queries;
  }
  printf("QUERIES %lu LAST %d %d\n", queries, last_x, last_y);
  XCloseDisplay(d);
  return 0;
}
