#include "platform/win32/pointer.h"

#include <windowsx.h>

#include <cstdio>
#include <cwchar>

#include "platform/win32/pane_clicks.h"

namespace rediv::platform::win32 {

namespace {

// Extra information of our own events: a tag; in every press and release the
// low 23 bits of its batch's number (0 in moves), and in the batch's last
// release a flag besides.
constexpr ULONG_PTR kTag = 0x52000000;
constexpr ULONG_PTR kTagMask = 0xFF000000;
constexpr ULONG_PTR kLastRelease = 0x00800000;
constexpr uint32_t kBatchMask = 0x007FFFFF;
constexpr size_t kBatchesKept = 1024;
// How long the pointer may take to stand at the point a move aimed at.
constexpr ULONGLONG kMoveSettleMs = 50;

PointerInput* g_input = nullptr;  // the hook has no context of its own

void note(const char* what) {
  std::fprintf(stderr, "pointer: %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
}

bool is_release(WPARAM message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP ||
         message == WM_NCRBUTTONUP;
}

bool is_press(WPARAM message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_RBUTTONDBLCLK || message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK ||
         message == WM_NCRBUTTONDOWN || message == WM_NCRBUTTONDBLCLK;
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

}  // namespace

// The monitor's size as the program sees it against its pixels: where
// Windows scales the program's window, positions read back can be a point off.
Slack slack_at(Point p) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONEAREST);
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!monitor || !GetMonitorInfoW(monitor, &info) ||
      !EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
    return {};
  }
  return scaling_slack(info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top,
                       static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight));
}

namespace {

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
  hook_ = SetWindowsHookExW(WH_MOUSE, hook_proc, nullptr, GetCurrentThreadId());
  if (!hook_) note("no mouse hook; every click counts as missed once the longest wait is over");
}

PointerInput::~PointerInput() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (message_hook_) UnhookWindowsHookEx(message_hook_);
  KillTimer(timer_window_, kWaitTimer);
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

// Monitors of different scale with a program that is not DPI-aware, a
// clipped cursor, input a program of higher integrity blocks: the move goes
// in, and the pointer stands somewhere else. Windows' own scaling of the
// window may report it a point off, and that is still the point.
bool PointerInput::pointer_stands_at(Point screen, Slack slack) {
  const ULONGLONG until = GetTickCount64() + kMoveSettleMs;
  for (;;) {
    POINT p{};
    if (GetCursorPos(&p)) {
      last_good_ = {p.x, p.y};
      if (stands_at(screen, {p.x, p.y}, slack)) return true;
    }
    if (GetTickCount64() >= until) return false;
    Sleep(1);
  }
}

ClickSent PointerInput::click(Point screen, int clicks) {
  if (clicks <= 0) return ClickSent::Whole;
  std::vector<INPUT> first{absolute_move(screen)};
  if (!send(first)) return ClickSent::Refused;
  const Slack slack = slack_at(screen);
  if (!pointer_stands_at(screen, slack)) {
    note("the pointer does not stand where it was moved; nothing pressed");
    return ClickSent::PointerOffTarget;
  }
  // With swapped buttons the primary button is the right one.
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const DWORD down = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  const uint32_t number = next_number();
  const ULONG_PTR tag = kTag | (number & kBatchMask);
  // The move again: the user's hand since the check must not carry the press off.
  std::vector<INPUT> batch{absolute_move(screen)};
  for (int i = 0; i < clicks; ++i) {
    batch.push_back(mouse_input(down, 0, 0, tag));
    batch.push_back(mouse_input(up, 0, 0, i + 1 == clicks ? tag | kLastRelease : tag));
  }
  if (!send(batch)) return ClickSent::Refused;
  last_good_ = screen;
  sent_whole(number, screen, slack, clicks);
  return ClickSent::Whole;
}

uint32_t PointerInput::next_number() {
  // Numbers whose low bits are all 0 mark moves, in either kind of click.
  uint32_t number = ++numbered_;
  if ((number & kPaneMarkBatchBits) == 0) number = ++numbered_;
  return number;
}

void PointerInput::sent_whole(uint32_t number, Point aim, Slack slack, int clicks) {
  sent_ = number;
  batches_.push_back({number, aim, slack, 2 * clicks});
  if (batches_.size() > kBatchesKept) batches_.pop_front();
}

bool PointerInput::start_pane_input() {
  if (!message_hook_) {
    message_hook_ = SetWindowsHookExW(WH_GETMESSAGE, message_hook_proc, nullptr, GetCurrentThreadId());
  }
  if (!message_hook_) note("no message hook; clicks inside the program cannot be confirmed");
  return message_hook_ != nullptr;
}

namespace {

// The window a real press at the point would go to, among the target and
// the windows inside it: the deepest shown one there.
HWND deepest_at(HWND top, POINT screen) {
  POINT client = screen;
  ScreenToClient(top, &client);
  RECT r{};
  GetClientRect(top, &r);
  if (!PtInRect(&r, client)) return nullptr;
  HWND w = top;
  for (;;) {
    client = screen;
    ScreenToClient(w, &client);
    HWND child = ChildWindowFromPointEx(w, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == w) return w;
    w = child;
  }
}

}  // namespace

bool is_document_window(HWND window) {
  wchar_t name[64] = {};
  return window && GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, kDocumentWindowClass) == 0;
}

ClickSent PointerInput::click_in_pane(Point screen, int clicks) {
  if (clicks <= 0) return ClickSent::Whole;
  if (!message_hook_ || !target_) return ClickSent::Refused;
  HWND window = deepest_at(target_, POINT{screen.x, screen.y});
  if (!window) return ClickSent::Refused;
  // Only the engine's document window is the page: the control's own
  // windows take messages too, before any document exists and after it
  // has gone, and nothing in them is a click on the game.
  if (!is_document_window(window)) {
    if (!without_document_) note("no document window of the pane at the point (no page loaded); nothing sent");
    without_document_ = true;  // said once until there is one again
    return ClickSent::Refused;
  }
  without_document_ = false;
  // The hook sees only this thread's queue; the hosted engine's windows are
  // the host thread's.
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
    note("the pane's input window belongs to another thread; nothing sent");
    return ClickSent::Refused;
  }
  POINT client{screen.x, screen.y};
  ScreenToClient(window, &client);
  const LPARAM at = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(client.x)),
                               static_cast<WORD>(static_cast<SHORT>(client.y)));
  const bool double_clicks = (GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS) != 0;
  const uint32_t number = next_number();
  bool pressed = false;
  for (const PaneMessage& m : pane_click_messages(clicks, double_clicks)) {
    if (!PostMessageW(window, m.message, marked_wparam(m, number), at)) {
      note("a click's message could not be posted to the pane");
      // A press without its release would leave the engine's button down.
      if (pressed) PostMessageW(window, WM_LBUTTONUP, 0, at);
      return ClickSent::Refused;
    }
    pressed = m.message != WM_LBUTTONUP && m.message != WM_MOUSEMOVE;
  }
  sent_whole(number, screen, slack_at(screen), clicks);
  return ClickSent::Whole;
}

LRESULT CALLBACK PointerInput::message_hook_proc(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && m && m->message >= WM_MOUSEMOVE && m->message <= WM_LBUTTONDBLCLK) {
    const PaneMark mark = read_pane_mark(static_cast<uint32_t>(m->wParam));
    if (mark.ours) {
      // The window sees the message as a real click's: the key state only,
      // and the click's own screen point as the message's position.
      m->wParam = mark.key_state;
      POINT at{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      ClientToScreen(m->hwnd, &at);
      m->pt = at;
      if (wp == PM_REMOVE && mark.number_bits != 0 && g_input) {
        const uint32_t number = number_from_bits(g_input->numbered_, mark.number_bits, kPaneMarkBatchBits);
        g_input->taken(number, mark.last, m->hwnd, at);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

void PointerInput::when_received(uint32_t from, std::function<void(const InputReceipt&)> done) {
  if (!done) return;
  waiters_.push_back({from, sent_, GetTickCount64() + kLongestInputWaitMs, std::move(done)});
  settle(false);
  if (!waiters_.empty()) SetTimer(timer_window_, kWaitTimer, 100, nullptr);
}

LRESULT CALLBACK PointerInput::hook_proc(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && g_input && (is_press(wp) || is_release(wp))) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lp);
    const ULONG_PTR extra = info->dwExtraInfo;
    if ((extra & kTagMask) == kTag && (extra & kBatchMask) != 0) {
      const uint32_t number =
          number_from_bits(g_input->numbered_, static_cast<uint32_t>(extra & kBatchMask), kBatchMask);
      g_input->taken(number, is_release(wp) && (extra & kLastRelease), info->hwnd, info->pt);
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

PointerInput::Batch* PointerInput::batch(uint32_t number) {
  for (Batch& b : batches_) {
    if (b.number == number) return &b;
  }
  return nullptr;
}

void PointerInput::taken(uint32_t number, bool last, HWND window, POINT at) {
  Batch* b = batch(number);
  if (!b) return;  // one that did not go in whole: already counted as missed
  const bool on_target = target_ && window && (window == target_ || IsChild(target_, window));
  if (on_target && stands_at(b->aim, {at.x, at.y}, b->slack)) {
    ++b->taken;
  } else {
    b->stray = true;  // the notice, the side panel, a page's drop-down list, ...
  }
  if (last) {
    b->ended = true;
    if (static_cast<int32_t>(number - ended_) > 0) ended_ = number;
  }
  settle(false);
}

void PointerInput::on_timer() { settle(true); }

void PointerInput::settle(bool timed_out) {
  const uint64_t now = GetTickCount64();
  for (auto it = waiters_.begin(); it != waiters_.end();) {
    // Batches are taken in order: once the last one covered has ended, one
    // before it that has not went elsewhere.
    if (static_cast<int32_t>(ended_ - it->last) >= 0 || (timed_out && now >= it->deadline)) {
      InputReceipt r;
      for (const Batch& b : batches_) {
        const bool covered = static_cast<int32_t>(b.number - it->from) >= 0 &&
                             static_cast<int32_t>(it->last - b.number) >= 0;
        if (covered) (b.landed() ? r.landed : r.missed) += 1;
      }
      post_([done = std::move(it->done), r] { done(r); });
      it = waiters_.erase(it);
    } else {
      ++it;
    }
  }
  if (waiters_.empty()) KillTimer(timer_window_, kWaitTimer);
}

}  // namespace rediv::platform::win32
