/* The least a pointer readout can cost: XQueryPointer every 10 ms on a
 * steady schedule, nothing else.  Runs until SIGTERM or SIGINT.
 * Usage: idle_query [PERIOD_MS] */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Queries the pointer against absolute deadlines and counts the samples; the signal handler just
   sets a flag, so the loop can end normally and print its totals. */
static volatile sig_atomic_t stop_requested = 0;
static void on_signal(int sig) { (void)sig; stop_requested = 1; }

int main(int argc, char** argv) {
  long period_ms = argc > 1 ? atol(argv[1]) : 10;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "idle_query: cannot open display\n");
    return 1;
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  unsigned long queries = 0;
  int last_x = -1, last_y = -1;
  while (!stop_requested) {
    /* Steps from the previous deadline, not from the current time, so the query's own duration
       adds no drift. */
    next.tv_nsec += period_ms * 1000000L;
    /* Carries into seconds, since clock_nanosleep rejects tv_nsec of 1000000000 or more: 995000000
       plus 10 ms becomes 5000000 and one second more. */
    while (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      next.tv_sec += 1;
    }
    /* A signal cuts this sleep short; one last query is still made and counted. */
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
