// The program's narrow door to the desktop: the pointer, the clock and the
// desktop's own web browser. Everything else goes through the controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/control.h"

namespace rediv::ui::desktop {

TPoint CursorPos();
void MovePointer(TPoint screen);
// The pointer read at `read` is where the program put it at `put` (see
// platform::Backend::stands_where_put).
bool StandsWherePut(TPoint read, TPoint put);
// Moves there and clicks `clicks` times as one batch.
platform::ClickSent ClickAt(TPoint screen, int clicks);
// The same, only if the pointer stands at `expected` (see
// platform::Backend::move_pointer_from and click_from).
bool MovePointerFrom(TPoint expected, TPoint to);
platform::ClickSent ClickFrom(TPoint expected, TPoint screen, int clicks);
// A turn's clicking begins or is over (see Backend::set_burst).
void SetBurst(bool on);
// Clicks are made inside the program for the pane (platform::InputMode::InPane):
// the pointer is the user's alone.
bool ClicksInPane();
uint64_t NowMs();
// When the user last pressed a key into the program's windows (see
// platform::Backend::last_key_ms).
std::optional<uint64_t> LastKeyMs();
bool OpenInDesktopBrowser(const std::string& address);
// The program needs the user (see platform::Backend::request_attention).
void RequestAttention(const std::string& title, const std::string& text);
void EndAttention();

}  // namespace rediv::ui::desktop
