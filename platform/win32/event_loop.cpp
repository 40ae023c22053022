// The program's message loop on the UI thread: the main loop, the pumps that
// keep messages flowing while the program waits, posted tasks (run from the
// application window's kRunTasks message) and timers (its WM_TIMER).
#include "platform/win32/desktop.h"

#include <algorithm>

#include "platform/win32/modal_boxes.h"
#include "platform/win32/peer_factory.h"

namespace rediv::platform::win32 {

// Filters run in the order they were added. One must not add or remove filters while it runs,
// since handle_message is then iterating over the vector.
void Win32Backend::add_key_filter(void* owner, KeyFilter filter) {
  key_filters_.emplace_back(owner, std::move(filter));
}

void Win32Backend::remove_key_filter(void* owner) {
  std::erase_if(key_filters_, [owner](const auto& f) { return f.first == owner; });
}

void Win32Backend::handle_message(MSG& msg) {
  bool dialog_keys = true;
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    // Key-ups and character messages do not count, but auto-repeated key-downs do.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.hwnd &&
        is_own_form(GetAncestor(msg.hwnd, GA_ROOT))) {
      last_key_ms_ = now_ms();
    }
    if (notice_copy_key(msg)) return;
    for (auto& [owner, filter] : key_filters_) {
      const KeyRoute route = filter(msg);
      if (route == KeyRoute::Consumed) return;
      if (route == KeyRoute::Window) {
        // IsDialogMessageW would take keys such as Tab and the arrows for navigation before the
        // window saw them.
        dialog_keys = false;
        break;
      }
    }
  }
  if (msg.hwnd && dialog_keys) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    // A nonzero result means the message has already been translated and dispatched; going on
    // would handle it twice.
    if (root && wants_dialog_keys(root) && IsDialogMessageW(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// GetMessageW gives 0 for WM_QUIT and -1 on an error; either ends the loop.
void Win32Backend::run_loop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) handle_message(msg);
}

void Win32Backend::quit() { PostQuitMessage(0); }

void Win32Backend::post(std::function<void()> task) {
  {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  // Posted after the push, so the message never arrives ahead of its task.
  PostMessageW(app_window_, kRunTasks, 0, 0);
}

void Win32Backend::run_next_task() {
  // Everything queued so far, so a lost PostMessage cannot strand a task;
  // tasks these post wait for their own message.
  std::size_t count;
  {
    std::lock_guard lock(tasks_mutex_);
    count = tasks_.size();
  }
  while (count-- > 0) {
    std::function<void()> task;
    {
      std::lock_guard lock(tasks_mutex_);
      // A task that pumps messages can run this method again inside itself and empty the queue
      // before the outer count is used up.
      if (tasks_.empty()) return;
      // Taken out under the lock but run after it is released, so the task may itself call post.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    if (task) task();
  }
}

TimerId Win32Backend::start_timer(unsigned interval_ms, std::function<void()> tick) {
  const TimerId id = next_timer_++;
  // Ids start at 1, so 0 can stand for failure.
  if (!SetTimer(app_window_, id, interval_ms, nullptr)) return 0;
  timers_[id] = std::make_shared<std::function<void()>>(std::move(tick));
  return id;
}

void Win32Backend::stop_timer(TimerId id) {
  // A WM_TIMER already queued may still arrive; run_timer finds no entry and ignores it.
  if (timers_.erase(id)) KillTimer(app_window_, id);
}

void Win32Backend::run_timer(UINT_PTR id) {
  auto it = timers_.find(static_cast<TimerId>(id));
  if (it == timers_.end()) return;
  auto tick = it->second;  // the tick may stop its own timer
  (*tick)();
}

void Win32Backend::pump_events(unsigned ms, const std::function<bool()>& done) {
  const uint64_t deadline = now_ms() + ms;
  for (;;) {
    if (done && done()) return;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The peek removed the quit message, so it is posted again for the outer loop to end too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      handle_message(msg);
      continue;
    }
    const uint64_t now = now_ms();
    if (now >= deadline) return;
    // The wait is capped so that done is asked again even when no message comes.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<uint64_t>(deadline - now, kPumpRecheckMs)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

uint64_t Win32Backend::now_ms() { return GetTickCount64(); }

}  // namespace rediv::platform::win32
