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
  bool away = false;   // moved by the program, not yet put back
  bool saved = false;  // CurrentPos was read since the pointer came home
};
PointerWatch Watch;

// Sums arrive in 64 bits: origin 100 plus client 2147483647 gives 2147483647 here instead of
// overflowing.
int Clamp(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A point the pointer stands at is where the program put it.
bool WherePut(ui::TPoint screen) { return Watch.last_set && ui::desktop::StandsWherePut(screen, *Watch.last_set); }

// The user has the pointer: the program lets go of it.
void TakenByUser() {
  Watch.away = false;
  Watch.saved = false;
  Watch.user_moved_at = ui::desktop::NowMs();
}

// Where the program expects the pointer before it moves it: where it put
// it, or where it read the user's place just before; none when it has not
// read it since the pointer came home (the move is then made as asked).
std::optional<ui::TPoint> Expected() {
  if (Watch.away) return Watch.last_set;
  if (Watch.saved) return CurrentPos;
  return std::nullopt;
}

platform::ClickSent Put(ui::TPoint screen, int clicks) {
  // Clicks made inside the program leave the pointer where the user has it.
  if (ui::desktop::ClicksInPane()) return clicks ? ui::desktop::ClickAt(screen, clicks) : platform::ClickSent::Whole;
  const std::optional<ui::TPoint> from = Expected();
  platform::ClickSent made = platform::ClickSent::Whole;
  if (clicks == 0) {
    if (!from) {
      ui::desktop::MovePointer(screen);
    } else if (!ui::desktop::MovePointerFrom(*from, screen)) {
      made = platform::ClickSent::PointerTaken;
    }
  } else {
    made = from ? ui::desktop::ClickFrom(*from, screen, clicks) : ui::desktop::ClickAt(screen, clicks);
  }
  if (made == platform::ClickSent::PointerTaken) {
    TakenByUser();
    return made;
  }
  Watch.away = true;
  Watch.last_set = screen;
  // A click the desktop did not make whole left the pointer wherever the
  // program's move took it: that is the program's place for it.
  if (made != platform::ClickSent::Whole) Watch.last_set = ui::desktop::CursorPos();
  return made;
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

void SavePointer() {
  if (ui::desktop::ClicksInPane()) return;  // nothing will move it
  const ui::TPoint now = ui::desktop::CursorPos();
  if (Watch.away && WherePut(now)) return;  // the program has it: the user's place is saved already
  Watch.away = false;
  Watch.saved = true;
  CurrentPos = now;
}

void PutPointerBack() {
  if (ui::desktop::ClicksInPane()) return;
  if (!Watch.away) return;
  if (!ui::desktop::MovePointerFrom(*Watch.last_set, CurrentPos)) {
    TakenByUser();  // it stays where the user put it
    return;
  }
  // Home again, where the program knows it stands: the next move goes from here.
  Watch.away = false;
  Watch.last_set = CurrentPos;
}

void LeavePointerToUser() {
  Watch.away = false;
  Watch.saved = false;
}

void NotePointerSample(ui::TPoint screen) {
  if (Watch.last_sample && screen != *Watch.last_sample && !WherePut(screen)) {
    Watch.user_moved_at = ui::desktop::NowMs();
  }
  Watch.last_sample = screen;
}

bool UserMovedWithin(uint64_t ms) {
  // False until a user move is noted; with ms 2000, a move exactly 2000 ms old no longer counts.
  return Watch.user_moved_at && ui::desktop::NowMs() - *Watch.user_moved_at < ms;
}

bool UserMovedSince(uint64_t time_ms) { return Watch.user_moved_at && *Watch.user_moved_at >= time_ms; }

void ResetPointerWatch() { Watch = {}; }

}  // namespace rediv
