// The X/Y readout: the pointer as a client point of the main window, so the
// user can point at a button of the game page and copy the two numbers. Its
// samples also tell the cycles when the user has the mouse in hand. It runs
// when the pointer moves, where the desktop tells of it (Timer2 follows the
// pointer), else every 10 ms.
#include "shell/cycle_state.h"
#include "cycles/pointer_actions.h"
#include "shell/Unit1.h"
#include "ui/desktop.h"

namespace rediv {

void TForm1::Timer2Timer() {
  MousePos = ui::desktop::CursorPos();
  NotePointerSample(MousePos);
  // A caption set to the text it already shows is not redrawn, so a still
  // pointer costs no redraw.
  Label1->SetCaption(IntToStr(static_cast<int64_t>(MousePos.x) - ClientOrigin().x));
  Label2->SetCaption(IntToStr(static_cast<int64_t>(MousePos.y) - ClientOrigin().y));
}

}  // namespace rediv
