/*
 * Fills one zeroed WNDCLASSEXW and registers it, so that windows can then be created by the class
 * name.
 */
#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

bool register_window_class(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  // The returned atom is zero on failure, for example when the instance already has a class of
  // that name.
  return RegisterClassExW(&wc) != 0;
}

}  // namespace rediv::platform::win32
