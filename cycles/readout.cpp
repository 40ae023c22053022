// The X/Y readout: the pointer as a client point of the main window, so the
// user can point at a button of the game page and copy the two numbers.
#include "cycles/cycle_state.h"
#include "shell/Unit1.h"

namespace rediv {

void TForm1::Timer2Timer() {
  MousePos = Application->Backend().cursor_pos();
  // A caption set to the text it already shows is not redrawn, so a still
  // pointer costs no redraw.
  Label1->SetCaption(IntToStr(static_cast<int64_t>(MousePos.x) - ClientOrigin().x));
  Label2->SetCaption(IntToStr(static_cast<int64_t>(MousePos.y) - ClientOrigin().y));
}

}  // namespace rediv
