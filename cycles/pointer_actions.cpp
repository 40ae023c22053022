#include "cycles/pointer_actions.h"

#include "cycles/cycle_state.h"
#include "ui/application.h"

namespace rediv {
namespace {

platform::Backend& Desktop() { return ui::Application->Backend(); }

void PressAndRelease() {
  Desktop().left_down();
  Desktop().left_up();
}

}  // namespace

ui::TPoint ScreenPoint(const ui::TForm& form, const std::function<int()>& client_x,
                       const std::function<int()>& client_y) {
  ui::TPoint screen;
  screen.y = form.ClientOrigin().y + client_y();
  screen.x = form.ClientOrigin().x + client_x();
  return screen;
}

ui::TPoint ScreenPoint(const ui::TForm& form, ui::TPoint client) {
  return ScreenPoint(form, [&] { return client.x; }, [&] { return client.y; });
}

void MovePointer(ui::TPoint screen) { Desktop().set_cursor_pos(screen); }

void ClickAt(ui::TPoint screen) {
  MovePointer(screen);
  PressAndRelease();
}

void DoubleClickAt(ui::TPoint screen) {
  MovePointer(screen);
  PressAndRelease();
  PressAndRelease();
}

void SavePointer() { CurrentPos = Desktop().cursor_pos(); }

void PutPointerBack() { MovePointer(CurrentPos); }

}  // namespace rediv
