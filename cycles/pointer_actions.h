// The cycles' pointer actions. Positions are client points of the main
// window; the window's client origin is asked anew for every coordinate.
// No action waits.
#pragma once

#include <functional>

#include "ui/form.h"

namespace rediv {

// The screen point of a client point whose coordinates are read on demand:
// y first (origin, then the coordinate), then x.
ui::TPoint ScreenPoint(const ui::TForm& form, const std::function<int()>& client_x,
                       const std::function<int()>& client_y);
ui::TPoint ScreenPoint(const ui::TForm& form, ui::TPoint client);

void MovePointer(ui::TPoint screen);
void ClickAt(ui::TPoint screen);
void DoubleClickAt(ui::TPoint screen);

void SavePointer();     // into CurrentPos
void PutPointerBack();  // to CurrentPos

}  // namespace rediv
