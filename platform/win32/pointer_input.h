// The pointer input the program makes. A click travels with the move to its
// target as one SendInput batch, so neither the user's own movement nor the
// later put-back move can come between them, and the put-back goes into the
// same input stream after it. The last release of every batch carries a
// sequence number in its extra information; a mouse hook on the UI thread
// sees it when the thread takes it from its queue for the window under it,
// which is how the program learns that its clicks have been received.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/absolute_move.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class PointerInput {
 public:
  using Post = std::function<void(std::function<void()>)>;
  // post runs a task from the loop; timer_window gets WM_TIMER kWaitTimer.
  PointerInput(Post post, HWND timer_window);
  ~PointerInput();
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  static constexpr UINT_PTR kWaitTimer = 0x7E1D0001;

  // Where the pointer is; when the desktop cannot tell (a locked session),
  // where it was last seen.
  Point position();
  void move(Point screen);
  // Moves to screen and presses and releases the primary button `clicks` times.
  void click(Point screen, int clicks);
  // Calls done (posted) once the UI thread has taken the last release sent so
  // far from its queue, or after kLongestWaitMs when it never comes (it went
  // to another program's window), with what became of the clicks sent from
  // batch `from` on: those taken landed, the rest missed.
  void when_received(uint32_t from, std::function<void(const InputReceipt&)> done);
  uint32_t sent() const { return sent_; }
  void on_timer();

  static constexpr unsigned kLongestWaitMs = kLongestInputWaitMs;

 private:
  struct Waiter {
    uint32_t from;  // the first batch it covers
    uint32_t batch;
    uint64_t deadline;
    std::function<void(const InputReceipt&)> done;
  };
  static LRESULT CALLBACK hook_proc(int code, WPARAM wp, LPARAM lp);
  void received(uint32_t batch);
  void settle(bool timed_out);
  bool send(std::vector<INPUT>& batch);

  Post post_;
  HWND timer_window_;
  HHOOK hook_ = nullptr;
  Point last_good_{};
  uint32_t sent_ = 0;      // batches whose last release went into the stream
  uint32_t received_ = 0;  // the latest of them the UI thread has taken
  std::vector<Waiter> waiters_;
};

}  // namespace rediv::platform::win32
