#include "ui/desktop.h"

#include "ui/application.h"

namespace rediv::ui::desktop {

TPoint CursorPos() { return Application->Backend().cursor_pos(); }
void MovePointer(TPoint screen) { Application->Backend().set_cursor_pos(screen); }
bool StandsWherePut(TPoint read, TPoint put) { return Application->Backend().stands_where_put(read, put); }
platform::ClickSent ClickAt(TPoint screen, int clicks) { return Application->Backend().click_at(screen, clicks); }
bool MovePointerFrom(TPoint expected, TPoint to) { return Application->Backend().move_pointer_from(expected, to); }
platform::ClickSent ClickFrom(TPoint expected, TPoint screen, int clicks) {
  return Application->Backend().click_from(expected, screen, clicks);
}
void SetBurst(bool on) { Application->Backend().set_burst(on); }
bool ClicksInPane() { return Application && Application->InputMode() == platform::InputMode::InPane; }
uint64_t NowMs() { return Application->Backend().now_ms(); }
std::optional<uint64_t> LastKeyMs() { return Application->Backend().last_key_ms(); }
bool OpenInDesktopBrowser(const std::string& address) {
  return Application->Backend().open_in_desktop_browser(address);
}
void RequestAttention(const std::string& title, const std::string& text) {
  Application->Backend().request_attention(title, text);
}
void EndAttention() { Application->Backend().end_attention(); }

}  // namespace rediv::ui::desktop
