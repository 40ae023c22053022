/*
 * Turns the mouse's raw input into calls of one stored callback. While a callback is set, a
 * message-only window holds the raw input registration; its window procedure filters the records
 * and calls back from whichever thread dispatches that window's messages. A non-null window_ means
 * the registration is in force, so starting and stopping both go by it.
 */
#include "platform/win32/pointer_motion.h"

#include <cstdio>

#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

namespace {

constexpr const wchar_t* kClass = L"RedivPointerMotion";
constexpr USHORT kGenericDesktop = 0x01;  // HID usage page
constexpr USHORT kMouse = 0x02;           // HID usage

// Whether a raw input record is the mouse moving (not only a button or the wheel).
bool moves_pointer(HRAWINPUT handle) {
  RAWINPUT input{};
  UINT size = sizeof input;
  // A record that cannot be read counts as a move: a needless call rather than a missed one.
  if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) return true;
  if (input.header.dwType != RIM_TYPEMOUSE) return false;
  const RAWMOUSE& mouse = input.data.mouse;
  // Absolute coordinates are a position, so 0,0 is a place there; in a relative record 0,0 is a
  // bare button or wheel event.
  return (mouse.usFlags & MOUSE_MOVE_ABSOLUTE) || mouse.lLastX != 0 || mouse.lLastY != 0;
}

bool register_mouse(HWND target, DWORD flags) {
  RAWINPUTDEVICE device{kGenericDesktop, kMouse, flags, target};
  return RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

}  // namespace

PointerMotion::~PointerMotion() { stop(); }

bool PointerMotion::watch(std::function<void()> moved) {
  moved_ = std::move(moved);
  if (!moved_) {
    stop();
    return true;
  }
  // With the window already up, only the callback is replaced.
  if (window_ || start()) return true;
  moved_ = nullptr;
  if (!said_none_) {
    said_none_ = true;
    std::fprintf(stderr,
                 "Rediv Bot: this desktop gives the program no raw input of the mouse (error %lu): "
                 "the X/Y readout reads the pointer every 10 ms.\n",
                 static_cast<unsigned long>(GetLastError()));
  }
  return false;
}

bool PointerMotion::start() {
  static const bool registered = register_window_class(instance_, kClass, window_proc);
  if (!registered) return false;
  window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
  if (!window_) return false;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (register_mouse(window_, RIDEV_INPUTSINK)) return true;
  // DestroyWindow may overwrite the last error, which watch() prints.
  const DWORD error = GetLastError();
  DestroyWindow(window_);
  window_ = nullptr;
  SetLastError(error);
  return false;
}

void PointerMotion::stop() {
  if (!window_) return;
  // Windows refuses RIDEV_REMOVE unless the target window is null.
  register_mouse(nullptr, RIDEV_REMOVE);
  DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK PointerMotion::window_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_INPUT) {
    auto* self = reinterpret_cast<PointerMotion*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->moved_ && moves_pointer(reinterpret_cast<HRAWINPUT>(lp))) self->moved_();
  }
  // Raw input taken in the foreground is handed on, as Windows asks.
  return DefWindowProcW(window, message, wp, lp);
}

}  // namespace rediv::platform::win32
