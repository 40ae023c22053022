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
// The same box without modality: shown above its owner without taking the
// keyboard, disabling nothing; it goes when the user closes it or the owner
// goes (the backend hears of it through modeless_notice_gone). Null on failure.
HWND open_modeless_notice(Win32Backend& backend, HWND owner, const std::string& caption, const std::string& text);
// Ctrl+C in a notice box copies its text; true when msg was that.
bool notice_copy_key(const MSG& msg);

bool register_notice_class(HINSTANCE instance);

}  // namespace rediv::platform::win32
