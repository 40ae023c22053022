// Where a window goes on its monitor: the program's windows have fixed
// places and sizes, and every click point must lie on the screen, above the
// taskbar. Plain arithmetic, so the tests can use it without a desktop.
#pragma once

#include <algorithm>
#include <string>

#include "platform/backend.h"

namespace rediv::platform::win32 {

struct WindowFit {
  Rect outer;          // the window's outer rectangle, moved as little as needed
  bool whole = true;   // false: it is larger than the work area, part of it is off
};

// Keeps the window where it is when it lies inside the work area; otherwise
// moves it just enough (up and left, or down and right past a taskbar on the
// top or left). A window larger than the work area goes to its top-left
// corner, so the title bar and the pane's top-left stay on the screen.
inline WindowFit fit_window(const Rect& outer, const Rect& work) {
  WindowFit fit{outer, outer.width <= work.width && outer.height <= work.height};
  fit.outer.left = std::max(std::min(outer.left, work.left + work.width - outer.width), work.left);
  fit.outer.top = std::max(std::min(outer.top, work.top + work.height - outer.height), work.top);
  return fit;
}

// What the user is told at start when the window does not fit.
inline std::string cut_off_text(int width, int height, int work_width, int work_height) {
  return "Okno bota nie mieści się na tym ekranie: potrzebuje " + std::to_string(width) + " × " +
         std::to_string(height) + " pikseli, a wolne jest tylko " + std::to_string(work_width) + " × " +
         std::to_string(work_height) +
         ".\r\nKliknięcia w miejsca poza ekranem będą pomijane.\r\n"
         "Ustaw większą rozdzielczość ekranu albo skalowanie 100%.";
}

}  // namespace rediv::platform::win32
