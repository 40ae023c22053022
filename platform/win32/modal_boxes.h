// Modal boxes: while one is open every other window of the program is
// disabled and out of the always-on-top band; the loop keeps running inside.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class Win32Backend;

class ModalScope {
 public:
  // keep_enabled: a window the box itself disables and enables again
  // (MessageBoxW does that with its owner).
  explicit ModalScope(HWND keep_enabled = nullptr);
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  ~ModalScope() { end(); }
  // Undoes it all; a box calls this before it goes, so that activation
  // returns to the program's window and not to another program's.
  void end();

 private:
  HWND active_ = nullptr;
  std::vector<HWND> disabled_;
  std::vector<HWND> topmost_;
  bool ended_ = false;
};

// Our own message box: caption, text wrapped at half the screen width, one
// OK button (Enter, Esc), Ctrl+C copies the text. Returns when closed.
void run_notice_box(Win32Backend& backend, ModalScope& scope, HWND owner, const std::string& caption,
                    const std::string& text);

bool register_notice_class(HINSTANCE instance);

}  // namespace rediv::platform::win32
