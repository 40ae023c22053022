// The pointer's moves as Windows tells them (Backend::when_pointer_moves):
// the mouse's raw input, taken in the background too (RIDEV_INPUTSINK), on
// a message-only window of its own. The moves of every mouse and of
// SendInput alike, anywhere on the screen; a move some program makes with
// SetCursorPos is no input, and is not told.
#pragma once

#include <functional>

#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class PointerMotion {
 public:
  explicit PointerMotion(HINSTANCE instance) : instance_(instance) {}
  ~PointerMotion();
  PointerMotion(const PointerMotion&) = delete;
  PointerMotion& operator=(const PointerMotion&) = delete;

  // As Backend::when_pointer_moves: false (said once on standard error)
  // where the mouse's raw input cannot be had.
  bool watch(std::function<void()> moved);

 private:
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  bool start();
  void stop();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  std::function<void()> moved_;
  bool said_none_ = false;
};

}  // namespace rediv::platform::win32
