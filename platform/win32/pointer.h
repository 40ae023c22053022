// The pointer input the program makes. A click first moves the pointer and
// checks that it stands where it was aimed; then the move again, the presses
// and the releases travel as one SendInput batch, so neither the user's own
// movement nor the later put-back move can come between them. Every press
// and release carries its batch's number in its extra information; a mouse
// hook on the UI thread sees each as the thread takes it from its queue for
// a window, which is how the program learns where its clicks went.
//
// Clicks inside the program for the pane (click_in_pane) are mouse messages
// posted to the engine's document window, marked (pane_clicks.h); a message
// hook on the UI thread sees each as the thread takes it from its queue,
// and the same bookkeeping tells where they went. They are posted only to
// the engine's document window. The pointer is not touched.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/absolute_move.h"
#include "platform/win32/scaling.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

// The window class of Internet Explorer's document window, the one inside
// the WebBrowser control that takes a page's input. There is none before a
// document has been made.
constexpr const wchar_t* kDocumentWindowClass = L"Internet Explorer_Server";
bool is_document_window(HWND window);

// How far off Windows may read a position back on the monitor at the point
// (its points against its pixels; scaling.h).
Slack slack_at(Point screen);

class PointerInput {
 public:
  using Post = std::function<void(std::function<void()>)>;
  // post runs a task from the loop; timer_window gets WM_TIMER kWaitTimer.
  PointerInput(Post post, HWND timer_window);
  ~PointerInput();
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  static constexpr UINT_PTR kWaitTimer = 0x7E1D0001;

  // The window whose clicks count: a press or release lands when this window
  // or one inside it takes it at the point aimed at.
  void set_target(HWND target) { target_ = target; }

  // Where the pointer is; when the desktop cannot tell (a locked session),
  // where it was last seen.
  Point position();
  void move(Point screen);
  // Moves to screen and, once the pointer stands there, presses and releases
  // the primary button `clicks` times.
  ClickSent click(Point screen, int clicks);
  // Clicks inside the program: from now on click_in_pane can be used; false
  // when the thread's message hook cannot be had (then it cannot be told
  // where they went).
  bool start_pane_input();
  // A move to the point and `clicks` presses and releases there, as mouse
  // messages posted to the deepest window of the target under the screen
  // point, at its client point; Refused when the point is not on the target,
  // that window is not the document window (no page yet), or a message
  // could not be posted.
  ClickSent click_in_pane(Point screen, int clicks);
  // Calls done (posted) once the UI thread has taken the last release sent so
  // far from its queue, or after kLongestInputWaitMs when it never comes (it went
  // to another program's window), with what became of the clicks sent from
  // batch `from` on: those the target took whole at their point landed, the
  // rest missed.
  void when_received(uint32_t from, std::function<void(const InputReceipt&)> done);
  uint32_t sent() const { return sent_; }
  void on_timer();

 private:
  struct Batch {
    uint32_t number;
    Point aim;
    Slack slack;     // how far off Windows' scaling may report the aim
    int expected;    // presses and releases
    int taken = 0;   // of them, by the target at the aim
    bool stray = false;  // one went to another window or point
    bool ended = false;  // its last release was taken
    bool landed() const { return ended && !stray && taken == expected; }
  };
  struct Waiter {
    uint32_t from;  // the first batch it covers
    uint32_t last;
    uint64_t deadline;
    std::function<void(const InputReceipt&)> done;
  };
  static LRESULT CALLBACK hook_proc(int code, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK message_hook_proc(int code, WPARAM wp, LPARAM lp);
  uint32_t next_number();
  void sent_whole(uint32_t number, Point aim, Slack slack, int clicks);
  void taken(uint32_t number, bool last, HWND window, POINT at);
  Batch* batch(uint32_t number);
  void settle(bool timed_out);
  bool send(std::vector<INPUT>& batch);
  bool pointer_stands_at(Point screen, Slack slack);

  Post post_;
  HWND timer_window_;
  HWND target_ = nullptr;
  HHOOK hook_ = nullptr;
  HHOOK message_hook_ = nullptr;
  Point last_good_{};
  bool without_document_ = false;  // the last click inside the program found no document window
  uint32_t numbered_ = 0;  // the last batch number given out
  uint32_t sent_ = 0;      // the last batch that went into the stream whole
  uint32_t ended_ = 0;     // the latest of them whose last release the UI thread has taken
  std::deque<Batch> batches_;  // the latest sent whole, oldest first
  std::vector<Waiter> waiters_;
};

}  // namespace rediv::platform::win32
