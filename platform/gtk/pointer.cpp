#include "platform/gtk/pointer.h"

#include "platform/gtk/event_loop.h"
#include "platform/gtk/pane_clicks.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <sched.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace rediv::platform::gtk {

namespace {
constexpr gint64 kLongestPollUs = 2000;
}  // namespace

XPointer::XPointer(Display* display) : display_(display) {
  // Asked now, so that the first look at the stacking waits for nothing more.
  if (display_) xcb_prefetch_extension_data(XGetXCBConnection(display), &xcb_shape_id);
}

namespace {

// The reply to a request just sent, asked for again and again (the
// processor given up in between) rather than slept for: on an idle machine
// waking from the socket costs a few times the round trip itself. Null when
// it has not come by then; the caller then sleeps for it after all.
void* polled_reply(xcb_connection_t* c, unsigned int sequence, xcb_generic_error_t** error) {
  xcb_flush(c);
  const gint64 until = g_get_monotonic_time() + kLongestPollUs;
  void* reply = nullptr;
  while (g_get_monotonic_time() < until) {
    if (xcb_poll_for_reply(c, sequence, &reply, error)) return reply;
    sched_yield();
  }
  return nullptr;
}

}  // namespace

// A Wayland client hears of the pointer only while it is over one of its
// own windows, and then in that window's coordinates (GDK's root
// coordinates of the window, as the program's own points are). Only the
// pane's window counts: over a notice the numbers would be the notice's.
// Elsewhere the last reading stands; before the first, the client area's
// corner (the readout shows 0, 0 rather than the frame's size).
platform::Point XPointer::wayland_position() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkWindow* pane = pane_view_ && gtk_widget_get_realized(pane_view_) ? gtk_widget_get_window(pane_view_) : nullptr;
  if (!pointer || !pane) return last_wayland_;
  if (!wayland_seen_) {
    GtkWidget* top = gtk_widget_get_toplevel(pane_view_);
    GtkWidget* client = GTK_IS_BIN(top) ? gtk_bin_get_child(GTK_BIN(top)) : nullptr;
    int x = 0, y = 0, dx = 0, dy = 0;
    if (client && gtk_widget_translate_coordinates(client, top, 0, 0, &dx, &dy)) {
      gdk_window_get_origin(gtk_widget_get_window(top), &x, &y);
      last_wayland_ = {x + dx, y + dy};
    }
  }
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  if (!under || gdk_window_get_toplevel(under) != gdk_window_get_toplevel(pane)) return last_wayland_;
  wayland_seen_ = true;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  last_wayland_ = {x, y};
  return last_wayland_;
}

platform::Point XPointer::position() {
  if (!display_) return wayland_position();
  // A burst is held up by nothing but these waits; outside one (the readout
  // alone) the reading sleeps for its reply.
  const bool in_burst = in_burst_;
  xcb_connection_t* c = XGetXCBConnection(display_);
  const auto cookie = xcb_query_pointer(c, static_cast<xcb_window_t>(DefaultRootWindow(display_)));
  xcb_generic_error_t* error = nullptr;
  auto* reply = static_cast<xcb_query_pointer_reply_t*>(in_burst ? polled_reply(c, cookie.sequence, &error) : nullptr);
  if (!reply && !error) reply = xcb_query_pointer_reply(c, cookie, &error);
  std::free(error);
  const platform::Point at = reply ? platform::Point{reply->root_x, reply->root_y} : platform::Point{};
  std::free(reply);
  return at;
}

void XPointer::move_to(platform::Point screen) {
  if (!display_) return;
  XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
}

platform::ClickSent XPointer::click_at(platform::Point screen, int clicks) {
  if (mode_ == platform::InputMode::InPane) {
    // No window to hand them to: nothing is pressed.
    if (!view_takes_clicks(pane_view_)) return platform::ClickSent::Refused;
    // Noted first: the view's handlers see the release while it is handled.
    clicks_.sent(screen, clicks);
    handing_ = true;
    click_in_view(pane_view_, screen, clicks);
    handing_ = false;
    return platform::ClickSent::Whole;
  }
  if (!display_) return platform::ClickSent::Refused;
  // The X server queues what it is sent and says nothing of where it goes:
  // the page's record of the click tells (see ClickLedger).
  XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  }
  clicks_.sent(screen, clicks);
  return platform::ClickSent::Whole;
}

platform::ClickSent XPointer::click_from(platform::Point expected, platform::Point screen, int clicks) {
  // Clicks made inside the program do not touch the pointer, wherever it is.
  if (mode_ == platform::InputMode::InPane) return click_at(screen, clicks);
  if (!display_) return platform::ClickSent::Refused;
  XGrabServer(display_);
  const bool there = position() == expected;
  if (there) {
    XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
    for (int i = 0; i < clicks; ++i) {
      XTestFakeButtonEvent(display_, 1, True, CurrentTime);
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    }
  }
  XUngrabServer(display_);
  XFlush(display_);
  if (!there) return platform::ClickSent::PointerTaken;
  clicks_.sent(screen, clicks);
  return platform::ClickSent::Whole;
}

bool XPointer::move_from(platform::Point expected, platform::Point to) {
  if (!display_) return false;
  XGrabServer(display_);
  const bool there = position() == expected;
  if (there) XTestFakeMotionEvent(display_, -1, to.x, to.y, CurrentTime);
  XUngrabServer(display_);
  XFlush(display_);
  return there;
}

namespace {

// Runs one X call that has a reply under GDK's error trap; the reply has
// come, so the trap needs no extra round trip.
template <class Call>
void checked(const char* name, Call call) {
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  const bool ok = call();
  const int error = gdk_x11_display_error_trap_pop(display);
  if (!ok || error) {
    throw std::runtime_error(std::string(name) + " failed" +
                             (error ? " (X error " + std::to_string(error) + ")" : std::string()));
  }
}

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// An xcb reply, or null when the server answered with an error (dropped).
template <class Reply>
Owned<Reply> owned(Reply* reply, xcb_generic_error_t* error) {
  std::free(error);
  return Owned<Reply>(reply, &std::free);
}

// The shape in root coordinates, or none for a window that has none: the
// server answers for those with a rectangle one border width short of the
// window's right and bottom edges, which no shape of the window's own is
// taken to be.
std::optional<std::vector<ScreenBox>> shape_of(const xcb_shape_get_rectangles_reply_t* reply,
                                               const xcb_get_geometry_reply_t& geometry) {
  const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
  const int n = xcb_shape_get_rectangles_rectangles_length(reply);
  const int border = geometry.border_width;
  if (n == 1 && r[0].x == -border && r[0].y == -border && r[0].width == geometry.width + border &&
      r[0].height == geometry.height + border) {
    return std::nullopt;
  }
  // Shapes are given from the window's origin, inside its border.
  const int origin_x = geometry.x + border, origin_y = geometry.y + border;
  std::vector<ScreenBox> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back({origin_x + r[i].x, origin_y + r[i].y, r[i].width, r[i].height});
  return boxes;
}

}  // namespace

std::vector<TopLevel> XPointer::top_levels() const {
  if (!display_) return {};
  xcb_connection_t* c = XGetXCBConnection(display_);
  xcb_generic_error_t* error = nullptr;
  const auto root = static_cast<xcb_window_t>(DefaultRootWindow(display_));
  Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), &error), &std::free);
  if (!tree) {
    const int code = error ? error->error_code : 0;
    std::free(error);
    throw std::runtime_error("QueryTree failed" + (code ? " (X error " + std::to_string(code) + ")" : std::string()));
  }
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  const bool shapes = shape && shape->present;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // Every question goes out before the first answer is read.
  struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_shape_get_rectangles_cookie_t bounding, input;
  };
  std::vector<Asked> asked(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Asked& a = asked[static_cast<size_t>(i)];
    a.attributes = xcb_get_window_attributes(c, children[i]);
    a.geometry = xcb_get_geometry(c, children[i]);
    if (shapes) {
      a.bounding = xcb_shape_get_rectangles(c, children[i], XCB_SHAPE_SK_BOUNDING);
      a.input = xcb_shape_get_rectangles(c, children[i], XCB_SHAPE_SK_INPUT);
    }
  }
  std::vector<TopLevel> result;
  result.reserve(asked.size());
  for (int i = 0; i < count; ++i) {
    const Asked& a = asked[static_cast<size_t>(i)];
    auto attributes = owned(xcb_get_window_attributes_reply(c, a.attributes, &error), error);
    auto geometry = owned(xcb_get_geometry_reply(c, a.geometry, &error), error);
    Owned<xcb_shape_get_rectangles_reply_t> bounding(nullptr, &std::free), input(nullptr, &std::free);
    if (shapes) {
      bounding = owned(xcb_shape_get_rectangles_reply(c, a.bounding, &error), error);
      input = owned(xcb_shape_get_rectangles_reply(c, a.input, &error), error);
    }
    // A window destroyed meanwhile covers nothing.
    if (!attributes || !geometry || (shapes && (!bounding || !input))) continue;
    TopLevel t;
    t.window = children[i];
    t.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    const int border = geometry->border_width;
    t.outer = {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
    if (shapes) {
      t.bounding = shape_of(bounding.get(), *geometry);
      t.input = shape_of(input.get(), *geometry);
    }
    result.push_back(std::move(t));
  }
  return result;
}

unsigned long XPointer::top_level_of(GdkWindow* window) const {
  if (!display_) return 0;
  const Window root = DefaultRootWindow(display_);
  Window current = gdk_x11_window_get_xid(window);
  for (;;) {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    checked("XQueryTree",
            [&] { return XQueryTree(display_, current, &root_return, &parent, &children, &count) != 0; });
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

}  // namespace rediv::platform::gtk
