// The desktop pointer through XTest, and what lies under a screen point, on
// GDK's own X connection: a second connection would read positions that lag
// behind the moves made here.
//
// Each composite action (a move, a click, a double click) goes to the server
// as one batch with one flush at its end; a pointer query flushes by itself.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/backend.h"

struct _XDisplay;
typedef struct _GdkWindow GdkWindow;

namespace rediv::platform::gtk {

// The primary-button releases sent so far, for the pane to tick off as its
// widget receives them.
class SentReleases {
 public:
  void sent(platform::Point screen, int count);
  // A release reached the pane at this screen point: it and every release
  // sent before it are settled (those that went elsewhere will not come).
  void received(platform::Point screen);
  // Every release sent up to now, counted from the first.
  uint64_t sent_count() const { return sent_; }
  uint64_t settled_count() const { return settled_; }
  // Gives up on the releases up to `upto`: they went elsewhere.
  void give_up(uint64_t upto);

 private:
  struct Pending {
    platform::Point screen;
    uint64_t number;
  };
  std::deque<Pending> pending_;
  uint64_t sent_ = 0;
  uint64_t settled_ = 0;
};

class XPointer {
 public:
  explicit XPointer(_XDisplay* display) : display_(display) {}

  platform::Point position() const;
  void move_to(platform::Point screen) const;
  // Moves there and presses and releases button 1 `clicks` times, one flush.
  void click_at(platform::Point screen, int clicks);
  SentReleases& releases() { return releases_; }

  // The child of the root window that lies uppermost at a screen point (a
  // window manager's frame, or a top-level window itself); 0 for none.
  // Throws, naming the X call, when the server refuses.
  unsigned long top_level_at(platform::Point screen) const;
  // The child of the root window that holds this GDK window.
  unsigned long top_level_of(GdkWindow* window) const;

 private:
  _XDisplay* display_;
  SentReleases releases_;
};

}  // namespace rediv::platform::gtk
