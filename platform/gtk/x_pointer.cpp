/*
 * Moves and clicks the pointer with XTest events and finds the root window's child at a point or
 * around a GDK window. click_at() logs its releases under rising numbers; received() and give_up()
 * settle them from the oldest on, so settled_count() can be compared with an earlier sent_count().
 * Moves and clicks are only flushed, while the queries wait for a reply.
 */
#include "platform/gtk/x_pointer.h"

#include <gdk/gdk.h>

#include <stdexcept>
#include <string>

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace rediv::platform::gtk {

void SentReleases::sent(platform::Point screen, int count) {
  // Each release of a double click gets its own number: after 3 sent, the next two are 4 and 5,
  // both at the same point.
  for (int i = 0; i < count; ++i) pending_.push_back({screen, ++sent_});
}

void SentReleases::received(platform::Point screen) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    // The oldest match wins, so with 4 and 5 pending at one point the first receipt settles only
    // 4. A release that matches nothing changes nothing.
    if (it->screen == screen) {
      settled_ = it->number;
      pending_.erase(pending_.begin(), it + 1);
      return;
    }
  }
}

void SentReleases::give_up(uint64_t upto) {
  while (!pending_.empty() && pending_.front().number <= upto) pending_.pop_front();
  // The settled count must not fall: with 5 settled, giving up to 3 leaves 5.
  if (settled_ < upto) settled_ = upto;
}

platform::Point XPointer::position() const {
  Window root_return = 0, child_return = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child_return, &root_x, &root_y, &win_x,
                &win_y, &mask);
  return {root_x, root_y};
}

void XPointer::move_to(platform::Point screen) const {
  XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
  XFlush(display_);
}

void XPointer::click_at(platform::Point screen, int clicks) {
  // The server handles requests in order, so the presses that follow act at this point. The last
  // argument is a delay, and CurrentTime is 0: none.
  XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  }
  XFlush(display_);
  releases_.sent(screen, clicks);
}

namespace {

// Runs one X call that has a reply under GDK's error trap; the reply has
// come, so the trap needs no extra round trip.
template <class Call>
void checked(const char* name, Call call) {
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  const bool ok = call();
  // Popped before the throw below, so that a failure does not leave the trap in place.
  const int error = gdk_x11_display_error_trap_pop(display);
  if (!ok || error) {
    throw std::runtime_error(std::string(name) + " failed" +
                             (error ? " (X error " + std::to_string(error) + ")" : std::string()));
  }
}

}  // namespace

unsigned long XPointer::top_level_at(platform::Point screen) const {
  const Window root = DefaultRootWindow(display_);
  Window child = 0;
  int x = 0, y = 0;
  // Source and target are both the root, so the coordinates do not change; the call is made for
  // the child it reports.
  checked("XTranslateCoordinates",
          [&] { return XTranslateCoordinates(display_, root, root, screen.x, screen.y, &x, &y, &child) != 0; });
  return child;
}

unsigned long XPointer::top_level_of(GdkWindow* window) const {
  const Window root = DefaultRootWindow(display_);
  Window current = gdk_x11_window_get_xid(window);
  for (;;) {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    checked("XQueryTree",
            [&] { return XQueryTree(display_, current, &root_return, &parent, &children, &count) != 0; });
    // Xlib allocates the list on each turn of the climb, though only the parent is used.
    if (children) XFree(children);
    // With a frame between the client and the root, the first turn climbs to the frame and the
    // second returns it.
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

}  // namespace rediv::platform::gtk
