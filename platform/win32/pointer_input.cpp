/*
 * Puts pointer moves and primary-button clicks into the system input stream and learns afterwards
 * which clicks this thread took. A click batch that goes in whole raises sent_, and its number
 * rides on its final release; the mouse hook reads that number back and raises received_. Waiters
 * ask about a range of batches and are answered from the gap between the two counters, once the
 * hook has caught up or a timer tick finds their deadline past. Answers go through post_, so no
 * callback runs inside the hook.
 */
#include "platform/win32/pointer_input.h"

#include <algorithm>

#include <cstdio>

namespace rediv::platform::win32 {

namespace {

// Extra information of our own events: a tag, and in the last release of a
// batch the low 24 bits of the batch's number (0 in every other event).
constexpr ULONG_PTR kTag = 0x52000000;
// The tag fills the top byte of the low 32 bits and the batch number the 24 below it, so neither
// disturbs the other: the final release of batch 5 carries 0x52000005.
constexpr ULONG_PTR kTagMask = 0xFF000000;
constexpr uint32_t kBatchMask = 0x00FFFFFF;

PointerInput* g_input = nullptr;  // the hook has no context of its own

// Reads GetLastError itself, so it has to come straight after the call that failed, before another
// call can replace the code.
void note(const char* what) {
  std::fprintf(stderr, "pointer: %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
}

// The non-client messages count too, because a release over a title bar or border arrives as one
// of those. A double click ends in the same button-up message as a single one.
bool is_release(WPARAM message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP ||
         message == WM_NCRBUTTONUP;
}

struct Desk {
  int left, top, width, height;
};

// The virtual desktop (all monitors); the primary screen when it cannot be had.
Desk virtual_desk() {
  Desk d{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
         GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  if (d.width <= 0 || d.height <= 0) d = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return d;
}

INPUT mouse_input(DWORD flags, LONG dx, LONG dy, ULONG_PTR extra) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = dx;
  in.mi.dy = dy;
  in.mi.dwFlags = flags;
  in.mi.dwExtraInfo = extra;
  return in;
}

// The desktop is measured anew for each move, so a changed monitor layout is followed.
// MOUSEEVENTF_VIRTUALDESK makes the absolute coordinates span all monitors instead of the primary
// one.
INPUT absolute_move(Point p) {
  const Desk d = virtual_desk();
  return mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
                     normalised_coordinate(p.x, d.left, d.width), normalised_coordinate(p.y, d.top, d.height), kTag);
}

}  // namespace

PointerInput::PointerInput(Post post, HWND timer_window) : post_(std::move(post)), timer_window_(timer_window) {
  g_input = this;
  POINT p{};
  if (GetCursorPos(&p)) {
    last_good_ = {p.x, p.y};
  } else {
    last_good_ = {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  }
  // The hook covers only the thread that constructs this object, so that must be the thread whose
  // windows are to take the clicks.
  hook_ = SetWindowsHookExW(WH_MOUSE, hook_proc, nullptr, GetCurrentThreadId());
  if (!hook_) note("no mouse hook; clicks count as received after the longest wait");
}

PointerInput::~PointerInput() {
  if (hook_) UnhookWindowsHookEx(hook_);
  KillTimer(timer_window_, kWaitTimer);
  // A later instance may have put itself here already; its pointer must stay.
  if (g_input == this) g_input = nullptr;
}

Point PointerInput::position() {
  POINT p{};
  if (GetCursorPos(&p)) last_good_ = {p.x, p.y};
  return last_good_;
}

bool PointerInput::send(std::vector<INPUT>& batch) {
  const UINT n = static_cast<UINT>(batch.size());
  const UINT sent = SendInput(n, batch.data(), sizeof(INPUT));
  if (sent == n) return true;
  note("SendInput took only part of a batch");
  // A press that went in without its release would hold the button down.
  if (sent >= 2 && sent % 2 == 0) {
    // Presses stand at the odd indexes after the leading move. With sent = 4 the move, down, up
    // and down went in, so batch[3] is the press left open and its flag tells which button to let
    // go.
    const DWORD up = (batch[sent - 1].mi.dwFlags & MOUSEEVENTF_RIGHTDOWN) ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    INPUT release = mouse_input(up, 0, 0, kTag);
    if (SendInput(1, &release, sizeof(INPUT)) != 1) note("the release after a partial batch failed too");
  }
  return false;
}

void PointerInput::move(Point screen) {
  std::vector<INPUT> batch{absolute_move(screen)};
  if (send(batch)) {
    last_good_ = screen;
  } else if (SetCursorPos(screen.x, screen.y)) {
    last_good_ = screen;
  } else {
    note("the pointer could not be moved");
  }
}

void PointerInput::click(Point screen, int clicks) {
  if (clicks <= 0) return;
  // With swapped buttons the primary button is the right one.
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const DWORD down = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  // The number is only stored in sent_ once the whole batch is in. A partial batch lacks the final
  // release that carries it, so the next click can use the same number.
  const uint32_t batch_number = sent_ + 1;
  const uint32_t tagged = (batch_number & kBatchMask) ? (batch_number & kBatchMask) : 1;
  std::vector<INPUT> batch{absolute_move(screen)};
  for (int i = 0; i < clicks; ++i) {
    batch.push_back(mouse_input(down, 0, 0, kTag));
    batch.push_back(mouse_input(up, 0, 0, i + 1 == clicks ? kTag | tagged : kTag));
  }
  if (send(batch)) {
    sent_ = batch_number;
    last_good_ = screen;
  }
}

void PointerInput::when_received(uint32_t from, std::function<void(const InputReceipt&)> done) {
  if (!done) return;
  // Both ends count: from 5 with sent_ at 7 gives 3, and from one past sent_ gives 0.
  const int count = std::max(static_cast<int32_t>(sent_ - from) + 1, 0);
  if (static_cast<int32_t>(received_ - sent_) >= 0) {  // nothing on its way
    post_([done = std::move(done), count] { done({count, 0}); });
    return;
  }
  waiters_.push_back({from, sent_, GetTickCount64() + kLongestWaitMs, std::move(done)});
  SetTimer(timer_window_, kWaitTimer, 100, nullptr);
}

LRESULT CALLBACK PointerInput::hook_proc(int code, WPARAM wp, LPARAM lp) {
  // A message that is only peeked at and stays queued comes with HC_NOREMOVE, so HC_ACTION keeps
  // it from being counted before it is really taken.
  if (code == HC_ACTION && g_input && is_release(wp)) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lp);
    const ULONG_PTR extra = info->dwExtraInfo;
    if ((extra & kTagMask) == kTag && (extra & kBatchMask) != 0) {
      g_input->received(static_cast<uint32_t>(extra & kBatchMask));
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// Rebuilds the full number by stepping back from sent_. With sent_ at 0x01000002 and low bits
// 0xFFFFFF the masked difference is 3, which gives batch 0x00FFFFFF. received_ only moves forward;
// the signed difference keeps that order when the 32-bit counter wraps.
void PointerInput::received(uint32_t low_bits) {
  // The latest batch sent whose number ends in these bits.
  const uint32_t batch = sent_ - ((sent_ - low_bits) & kBatchMask);
  if (static_cast<int32_t>(batch - received_) > 0) received_ = batch;
  settle(false);
}

void PointerInput::on_timer() { settle(true); }

void PointerInput::settle(bool timed_out) {
  const uint64_t now = GetTickCount64();
  for (auto it = waiters_.begin(); it != waiters_.end();) {
    if (static_cast<int32_t>(received_ - it->batch) >= 0 || (timed_out && now >= it->deadline)) {
      // Batches are taken in order: those up to the latest taken landed.
      const int32_t covered = static_cast<int32_t>(it->batch - it->from) + 1;
      // On a timeout with from 5, batch 7 and received_ at 5, covered is 3, taken is 1 and 2 are
      // missed. The upper clamp matters when received_ has already passed this waiter's last
      // batch.
      const int32_t taken = std::clamp(static_cast<int32_t>(received_ - it->from) + 1, 0, covered);
      // The task must not run inside post_: a callback that calls when_received would grow
      // waiters_ and invalidate the iterator.
      post_([done = std::move(it->done), r = InputReceipt{taken, covered - taken}] { done(r); });
      it = waiters_.erase(it);
    } else {
      ++it;
    }
  }
  if (waiters_.empty()) KillTimer(timer_window_, kWaitTimer);
}

}  // namespace rediv::platform::win32
