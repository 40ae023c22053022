// The cycles' pointer actions. Positions are client points of the main
// window; the window's client origin is asked anew for every coordinate.
// No action waits.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/form.h"

namespace rediv {

// A client point and its screen point, computed wide so that no setting can
// overflow it.
struct PointerTarget {
  ui::TPoint client;
  int64_t screen_x = 0;
  int64_t screen_y = 0;
};

// Reads the coordinates on demand: y first (origin, then the coordinate), then x.
PointerTarget Locate(const ui::TForm& form, const std::function<int()>& client_x,
                     const std::function<int()>& client_y);

// The screen point of a client point (clamped to the int range).
ui::TPoint ScreenPoint(const ui::TForm& form, const std::function<int()>& client_x,
                       const std::function<int()>& client_y);
ui::TPoint ScreenPoint(const ui::TForm& form, ui::TPoint client);

void MovePointer(ui::TPoint screen);
// Whether the desktop made the click (see platform::ClickSent); PointerTaken
// when the user had moved the pointer.
platform::ClickSent ClickAt(ui::TPoint screen);
platform::ClickSent DoubleClickAt(ui::TPoint screen);

// The pointer is the user's until the program moves it. The cycles save it
// just before they move it; each move then goes only from where the program
// expects the pointer (its own last place for it, or the place saved), so a
// move the user made meanwhile is never undone: the move is not made and the
// pointer is left to the user. Putting back moves it only if the program
// moved it since it was saved.
// With clicks made inside the program (ui::desktop::ClicksInPane) the
// pointer is the user's alone: clicks do not move it, and saving and
// putting back neither read nor move it.
void SavePointer();     // into CurrentPos, unless the program has the pointer where it put it
void PutPointerBack();  // to CurrentPos, as said above
// A turn begins or ends: whatever came before, the pointer is the user's.
void LeavePointerToUser();

// The readout's sample of the pointer: a change the program did not make
// itself is the user's hand on the mouse.
void NotePointerSample(ui::TPoint screen);
// Whether the user moved the pointer within the last ms, or at or after a time.
bool UserMovedWithin(uint64_t ms);
bool UserMovedSince(uint64_t time_ms);
// A new main window: nobody has moved the pointer yet.
void ResetPointerWatch();

}  // namespace rediv
