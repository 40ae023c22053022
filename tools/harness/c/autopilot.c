/* Plays the user at the start of Rediv Bot as quickly as the desktop lets a
 * person: answers the welcome notice with Enter, presses "Uruchom" in the
 * main window and answers its notice with Enter.  It watches the screen's
 * windows being mapped (no polling delay) and acts as soon as the window it
 * waits for has the keyboard focus (for a notice) or is mapped (the main
 * window), so what it adds to the start-up time is measured and printed.
 *
 * Usage: autopilot TIMEOUT_S URUCHOM_X URUCHOM_Y   (DISPLAY from the environment)
 * URUCHOM is the client point of the "Uruchom" button.
 * Prints lines "T <step> <CLOCK_MONOTONIC ns>" for steps welcome_seen,
 * welcome_answered, main_seen, uruchom_pressed, notice_seen, notice_answered,
 * and "REACTION_US <total>" (answered/pressed minus seen, summed).
 * Exit code 0 on success, 1 on timeout. */
#include "harness_common.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

static long long deadline_ns;

static void stamp(const char* step, long long t) { printf("T %s %lld\n", step, t); fflush(stdout); }

/* The window's title (UTF-8 _NET_WM_NAME, else WM_NAME) into buf. */
static int window_title(Display* d, Window w, char* buf, size_t size) {
  buf[0] = 0;
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, net_name, 0, 256, False, utf8, &type, &format, &n, &after, &data) == Success &&
      data && n > 0) {
    snprintf(buf, size, "%s", (char*)data);
    XFree(data);
    return 1;
  }
  if (data) XFree(data);
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    snprintf(buf, size, "%s", name);
    XFree(name);
    return 1;
  }
  return 0;
}

static int title_matches(const char* title, const char* want, int prefix) {
  return prefix ? strncmp(title, want, strlen(want)) == 0 : strcmp(title, want) == 0;
}

static int viewable(Display* d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

/* A viewable top-level window with this title that is not `except`: a child
 * of the root window, or under a window manager a child of its frame. */
static Window find_in(Display* d, Window parent_window, const char* want, int prefix, Window except, int depth) {
  Window root_ret, parent, *children = NULL;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, parent_window, &root_ret, &parent, &children, &n)) return 0;
  char title[512];
  for (unsigned i = 0; i < n && !found; ++i) {
    if (children[i] == except || !viewable(d, children[i])) continue;
    if (window_title(d, children[i], title, sizeof title) && title_matches(title, want, prefix)) {
      found = children[i];
    } else if (depth > 0) {
      found = find_in(d, children[i], want, prefix, except, depth - 1);
    }
  }
  if (children) XFree(children);
  return found;
}

static Window find_window(Display* d, const char* want, int prefix, Window except) {
  return find_in(d, DefaultRootWindow(d), want, prefix, except, 1);
}

/* Waits until such a window is mapped; returns it (0 on timeout). */
static Window wait_for_window(Display* d, const char* want, int prefix, Window except) {
  for (;;) {
    Window w = find_window(d, want, prefix, except);
    if (w) return w;
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
    }
    long long left = deadline_ns - bench_now_ns();
    if (left <= 0) return 0;
    struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    /* Map and property changes wake us at once; 2 ms covers a title set later. */
    poll(&pfd, 1, 2);
  }
}

static int is_inside(Display* d, Window inner, Window outer) {
  while (inner && inner != outer) {
    Window root, parent, *children = NULL;
    unsigned n;
    if (!XQueryTree(d, inner, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (inner == root) return 0;
    inner = parent;
  }
  return inner == outer;
}

static int wait_for_focus(Display* d, Window w) {
  while (bench_now_ns() < deadline_ns) {
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    /* With focus PointerRoot (no window manager) the key goes to the
     * program's window under the pointer and GTK hands it to the modal box. */
    if (focus == w || focus == PointerRoot || (focus > PointerRoot && is_inside(d, focus, w))) return 1;
    struct timespec ts = {0, 500000};
    nanosleep(&ts, NULL);
  }
  return 0;
}

static void press_return(Display* d) {
  KeyCode code = XKeysymToKeycode(d, XK_Return);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
}

static void wait_unmapped(Display* d, Window w) {
  while (bench_now_ns() < deadline_ns && viewable(d, w)) {
    struct timespec ts = {0, 500000};
    nanosleep(&ts, NULL);
  }
}

static int answer_notice(Display* d, const char* seen_step, const char* answered_step, long long* reaction) {
  Window w = wait_for_window(d, "Rediv Bot", 0, 0);
  if (!w) return 0;
  long long seen = bench_now_ns();
  stamp(seen_step, seen);
  if (!wait_for_focus(d, w)) return 0;
  press_return(d);
  long long answered = bench_now_ns();
  stamp(answered_step, answered);
  *reaction += answered - seen;
  /* An Enter that came before the box could take it is pressed again. */
  for (int tries = 1; tries < 20; ++tries) {
    long long saved = deadline_ns, retry = bench_now_ns() + 1000000000LL;
    deadline_ns = retry < saved ? retry : saved;
    wait_unmapped(d, w);
    deadline_ns = saved;
    if (!viewable(d, w)) return 1;
    if (bench_now_ns() >= deadline_ns) return 0;
    press_return(d);
    printf("RETRY %s\n", answered_step);
    *reaction += bench_now_ns() - answered;
    answered = bench_now_ns();
  }
  return 0;
}

/* Windows come and go while we look at them: a window gone is no error. */
static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  double timeout_s = bench_number_arg(argc, argv, 1, 60);
  const int uruchom_x = (int)bench_number_arg(argc, argv, 2, -1), uruchom_y = (int)bench_number_arg(argc, argv, 3, -1);
  if (uruchom_x < 0 || uruchom_y < 0) {
    fprintf(stderr, "usage: autopilot TIMEOUT_S URUCHOM_X URUCHOM_Y\n");
    return 2;
  }
  deadline_ns = bench_now_ns() + (long long)(timeout_s * 1e9);
  Display* d = bench_open_display("autopilot");
  if (!d) return 1;
  XSetErrorHandler(ignore_errors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask | PropertyChangeMask);
  long long reaction = 0;
  if (!answer_notice(d, "welcome_seen", "welcome_answered", &reaction)) goto timeout;
  Window main_window = wait_for_window(d, "Rediv Bot - ", 1, 0);
  if (!main_window) goto timeout;
  long long main_seen = bench_now_ns();
  stamp("main_seen", main_seen);
  int presses = 0;
  for (;;) {
    /* Client (0, 0) on the screen, as the X server has it: a window manager
     * moves and frames the window. */
    int origin_x = 0, origin_y = 0;
    Window child;
    XTranslateCoordinates(d, main_window, DefaultRootWindow(d), 0, 0, &origin_x, &origin_y, &child);
    XTestFakeMotionEvent(d, -1, origin_x + uruchom_x, origin_y + uruchom_y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    ++presses;
    if (presses == 1) {
      long long pressed = bench_now_ns();
      stamp("uruchom_pressed", pressed);
      reaction += pressed - main_seen;
    }
    /* A press made before the window could take it is made again. */
    long long saved = deadline_ns, retry = bench_now_ns() + 500000000LL;
    deadline_ns = retry < saved ? retry : saved;
    Window notice = wait_for_window(d, "Rediv Bot", 0, main_window);
    deadline_ns = saved;
    if (notice) break;
    if (bench_now_ns() >= deadline_ns) goto timeout;
  }
  printf("PRESSES %d\n", presses);
  if (!answer_notice(d, "notice_seen", "notice_answered", &reaction)) goto timeout;
  printf("REACTION_US %.0f\n", reaction / 1000.0);
  XCloseDisplay(d);
  return 0;
timeout:
  fprintf(stderr, "autopilot: timed out\n");
  return 1;
}
