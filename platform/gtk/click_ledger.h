// The clicks the pointer has sent and what the page in the pane made of
// them. A click counts as landed once the page has taken every press and
// release of it at the screen point it was aimed at. It is missed when the
// page takes a press or release anywhere else while the click is open (a
// window manager that replays a press it grabbed can let a later move
// overtake the release), or when the wait for it runs out (the events went
// to another window). With clicks made inside the program, the user's own
// presses and releases in the pane are told apart and answer nothing.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/backend.h"

namespace rediv::platform::gtk {

class ClickLedger {
 public:
  enum class Button { Press, Release };

  // A click of `count` presses and releases (2: a double click) at a screen point.
  void sent(platform::Point screen, int count);
  // The page took a press or a release of the primary button at this screen point.
  void taken(Button button, platform::Point screen);

  // Clicks made inside the program: the view's window is handed each press
  // and release before the page sees it, and is told whether it is one the
  // program made. From the first call on, a press or release the page takes
  // is matched, in order, against what was handed: one of the user's (or one
  // never handed) neither counts for the program's open click nor settles
  // it. A handed one the page never reports (it went to a frame) is passed by.
  void handed_to_view(Button button, platform::Point screen, bool ours);
  // Every click sent up to `upto` (numbered from 1) that is still open is missed.
  void give_up(uint64_t upto);

  // The pane's window was handed a release of the primary button at this
  // screen point. It is one of ours only where the oldest of our clicks
  // still waiting for its window was aimed: a release the user made, before
  // the click or while it waits, answers nothing.
  void handed(platform::Point screen);
  // The releases still on their way went elsewhere: none is waited for.
  void give_up_handing();
  // Our releases the pane's window has been handed (or given up on).
  uint64_t releases_handed() const { return releases_handed_; }

  uint64_t sent_count() const { return sent_; }
  // Every release sent, a double click's two counting apart.
  uint64_t releases_sent() const { return releases_sent_; }
  // Clicks settled so far, from the first: landed or missed.
  uint64_t settled_count() const { return settled_; }
  // What became of the settled clicks numbered from..upto.
  platform::InputReceipt receipt(uint64_t from, uint64_t upto) const;
  // Settled clicks older than `before` are no longer asked about.
  void forget(uint64_t before);

 private:
  struct Open {
    platform::Point screen;
    int count = 0;
    int presses = 0;
    int releases = 0;
  };
  void settle(bool landed);

  struct Unhanded {
    platform::Point screen;
    int releases = 0;  // not yet handed to the window
  };
  struct Handed {
    Button button;
    platform::Point screen;
    bool ours;
  };
  bool ours_only_ = false;
  std::deque<Handed> to_view_;       // handed to the view, not yet reported by the page; oldest first
  std::deque<Unhanded> unhanded_;    // oldest first
  uint64_t releases_handed_ = 0;
  std::deque<Open> open_;            // oldest first; the oldest is number settled_ + 1
  std::deque<bool> landed_;          // outcome of each settled click not yet forgotten
  uint64_t forgotten_ = 0;           // clicks before landed_.front()
  uint64_t sent_ = 0;
  uint64_t releases_sent_ = 0;
  uint64_t settled_ = 0;
};

}  // namespace rediv::platform::gtk
