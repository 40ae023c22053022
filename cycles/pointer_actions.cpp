/*
 * Turns client points into screen points, moves and clicks the pointer, and tells the user's moves
 * from the program's own. Moves and clicks go through Put, which notes their target;
 * NotePointerSample compares samples with it, and UserMovedWithin answers from the time that
 * leaves. SavePointer has to run before PutPointerBack.
 */
#include "cycles/pointer_actions.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "shell/cycle_state.h"
#include "ui/desktop.h"

namespace rediv {
namespace {

// Who has the pointer: where the program last put it, the readout's previous
// sample, and when the user last moved it.
struct PointerWatch {
  std::optional<ui::TPoint> last_set;
  std::optional<ui::TPoint> last_sample;
  std::optional<uint64_t> user_moved_at;
};
PointerWatch Watch;

// Sums arrive in 64 bits: origin 100 plus client 2147483647 gives 2147483647 here instead of
// overflowing.
int Clamp(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

platform::ClickSent Put(ui::TPoint screen, int clicks) {
  // Noted before the desktop acts, so a sample taken during the call already matches the program's
  // target.
  Watch.last_set = screen;
  if (clicks > 0) return ui::desktop::ClickAt(screen, clicks);
  ui::desktop::MovePointer(screen);
  return platform::ClickSent::Whole;
}

}  // namespace

PointerTarget Locate(const ui::TForm& form, const std::function<int()>& client_x,
                     const std::function<int()>& client_y) {
  PointerTarget t;
  const int64_t origin_y = form.ClientOrigin().y;
  t.client.y = client_y();
  t.screen_y = origin_y + t.client.y;
  const int64_t origin_x = form.ClientOrigin().x;
  t.client.x = client_x();
  t.screen_x = origin_x + t.client.x;
  return t;
}

ui::TPoint ScreenPoint(const ui::TForm& form, const std::function<int()>& client_x,
                       const std::function<int()>& client_y) {
  const PointerTarget t = Locate(form, client_x, client_y);
  return {Clamp(t.screen_x), Clamp(t.screen_y)};
}

ui::TPoint ScreenPoint(const ui::TForm& form, ui::TPoint client) {
  return ScreenPoint(form, [&] { return client.x; }, [&] { return client.y; });
}

void MovePointer(ui::TPoint screen) { Put(screen, 0); }
platform::ClickSent ClickAt(ui::TPoint screen) { return Put(screen, 1); }
platform::ClickSent DoubleClickAt(ui::TPoint screen) { return Put(screen, 2); }

void SavePointer() { CurrentPos = ui::desktop::CursorPos(); }

void PutPointerBack() { MovePointer(CurrentPos); }

void NotePointerSample(ui::TPoint screen) {
  // The first sample only sets the baseline; later a change counts as the user's unless it lands
  // on the program's last target.
  if (Watch.last_sample && screen != *Watch.last_sample && (!Watch.last_set || screen != *Watch.last_set)) {
    Watch.user_moved_at = ui::desktop::NowMs();
  }
  Watch.last_sample = screen;
}

bool UserMovedWithin(uint64_t ms) {
  // False until a user move is noted; with ms 2000, a move exactly 2000 ms old no longer counts.
  return Watch.user_moved_at && ui::desktop::NowMs() - *Watch.user_moved_at < ms;
}

void ResetPointerWatch() { Watch = {}; }

}  // namespace rediv
