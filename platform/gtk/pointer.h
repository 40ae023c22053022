// The desktop pointer through XTest, and what lies under a screen point, on
// GDK's own X connection: a second connection would read positions that lag
// behind the moves made here.
//
// Moves and clicks wait in the connection's buffer until the program next
// waits for the server or for anything else: a reading of the pointer or of
// the stacking, or the loop's next turn (GDK flushes before it polls). A
// burst so reaches the server a row at a time, in one write with the reading
// before the next row.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/gtk/click_ledger.h"
#include "platform/gtk/stacking.h"

struct _XDisplay;
typedef struct _GdkWindow GdkWindow;
typedef struct _GtkWidget GtkWidget;

namespace rediv::platform::gtk {

class EventLoop;

// Without an X display (the program a native Wayland client) there is no
// XTest and no stacking to read: only clicks made inside the program are
// made, the real pointer's are refused, the stacking reads empty, and the
// position is the one GDK has over the pane's window (see wayland_position).
class XPointer {
 public:
  explicit XPointer(_XDisplay* display);

  platform::Point position();
  // While the program's clicking is on, a reading of the position waits for
  // its reply busily (see Backend::set_burst).
  void set_burst(bool on) { in_burst_ = on; }
  void move_to(platform::Point screen);
  // Moves there and presses and releases button 1 `clicks` times, as one
  // batch; in InputMode::InPane, makes them inside the program for the pane's
  // view instead (see pane_clicks.h): nothing goes to the X server.
  platform::ClickSent click_at(platform::Point screen, int clicks);
  // The same, and move_to, only if the pointer stands at `expected`: the
  // look and the move in one grab of the server, so that no other client's
  // move (the user's) comes in between.
  platform::ClickSent click_from(platform::Point expected, platform::Point screen, int clicks);
  bool move_from(platform::Point expected, platform::Point to);
  void set_input_mode(platform::InputMode mode) { mode_ = mode; }
  bool clicks_in_pane() const { return mode_ == platform::InputMode::InPane; }
  // Whether the view is being handed a click the program makes inside
  // itself just now (its handlers run while it is handed).
  bool handing_own_click() const { return handing_; }
  // The browser pane's web view, which InPane clicks go to (null: none).
  void set_pane_view(GtkWidget* view) { pane_view_ = view; }
  GtkWidget* pane_view() const { return pane_view_; }
  ClickLedger& clicks() { return clicks_; }

  // The children of the root window (window managers' frames, or top-level
  // windows themselves), bottom first, as they stand now: two round trips
  // however many there are. Throws, naming the X call, when the server
  // refuses.
  std::vector<TopLevel> top_levels() const;
  // The child of the root window that holds this GDK window.
  unsigned long top_level_of(GdkWindow* window) const;

 private:
  platform::Point wayland_position();

  _XDisplay* display_;
  platform::Point last_wayland_;
  bool wayland_seen_ = false;
  ClickLedger clicks_;
  bool in_burst_ = false;
  bool handing_ = false;
  platform::InputMode mode_ = platform::InputMode::RealPointer;
  GtkWidget* pane_view_ = nullptr;
};

}  // namespace rediv::platform::gtk
