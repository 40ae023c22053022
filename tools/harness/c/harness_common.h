/* What the C programs of tools/harness/c share: the monotonic clock the harness
 * reads too, ending cleanly on SIGTERM or SIGINT, opening the display (and
 * the two connections a RECORD client needs), and numeric arguments. */
#ifndef REDIV_HARNESS_COMMON_H
#define REDIV_HARNESS_COMMON_H

#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200809L
#endif
#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* CLOCK_MONOTONIC in nanoseconds, as time.monotonic() in the harness. */
static inline long long bench_now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* Set once SIGTERM or SIGINT has come, after bench_stop_on_signals(). */
static inline volatile sig_atomic_t* bench_stop_requested(void) {
  static volatile sig_atomic_t requested = 0;
  return &requested;
}

static inline void bench_on_signal(int sig) {
  (void)sig;
  *bench_stop_requested() = 1;
}

static inline void bench_stop_on_signals(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = bench_on_signal;
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);
}

/* The display DISPLAY names, or NULL after saying so on standard error. */
static inline Display* bench_open_display(const char* program) {
  Display* d = XOpenDisplay(NULL);
  if (!d) fprintf(stderr, "%s: cannot open display\n", program);
  return d;
}

/* A RECORD client's two connections: control (synchronous, for the context)
 * and data (for the recorded protocol).  0 after saying why not. */
static inline int bench_open_record(const char* program, Display** control, Display** data) {
  *control = bench_open_display(program);
  *data = *control ? bench_open_display(program) : NULL;
  if (!*control || !*data) return 0;
  int major = 0, minor = 0;
  if (!XRecordQueryVersion(*control, &major, &minor)) {
    fprintf(stderr, "%s: the X server has no RECORD extension\n", program);
    return 0;
  }
  XSynchronize(*control, True);
  return 1;
}

/* Argument i as a number, or fallback when it is not given. */
static inline double bench_number_arg(int argc, char** argv, int i, double fallback) {
  return argc > i ? atof(argv[i]) : fallback;
}

#endif
