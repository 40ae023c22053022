/*
 * Sets the thread's visible windows aside for a modal box and puts them back afterwards. The
 * constructor records which windows it changes, and end() works from those two lists once, whether
 * called early or by the destructor.
 */
#include "platform/win32/modal_boxes.h"

namespace rediv::platform::win32 {

namespace {

struct Collect {
  HWND keep;
  std::vector<HWND>* disabled;
  std::vector<HWND>* topmost;
};

BOOL CALLBACK collect_window(HWND w, LPARAM lp) {
  auto* c = reinterpret_cast<Collect*>(lp);
  if (!IsWindowVisible(w)) return TRUE;
  if (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) c->topmost->push_back(w);
  // A window already disabled is not recorded, so end() does not enable what an outer scope had
  // disabled.
  if (w != c->keep && IsWindowEnabled(w)) c->disabled->push_back(w);
  return TRUE;
}

}  // namespace

ModalScope::ModalScope(HWND keep_enabled) {
  active_ = GetActiveWindow();
  Collect c{keep_enabled, &disabled_, &topmost_};
  EnumThreadWindows(GetCurrentThreadId(), collect_window, reinterpret_cast<LPARAM>(&c));
  for (HWND w : topmost_) {
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  for (HWND w : disabled_) EnableWindow(w, FALSE);
}

void ModalScope::end() {
  if (ended_) return;
  ended_ = true;
  for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) {
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  }
  for (HWND w : topmost_) {
    if (IsWindow(w)) {
      SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
  }
  // Comes after the enabling above, as a disabled window should not be made active.
  if (active_ && IsWindow(active_) && IsWindowVisible(active_)) SetActiveWindow(active_);
}

}  // namespace rediv::platform::win32
