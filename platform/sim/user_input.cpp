// The user's input to the recorded controls, dropped where a desktop would
// drop it.
#include "platform/sim/desktop.h"

#include <algorithm>

namespace rediv::platform::sim {

namespace {

size_t CharCount(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string FirstChars(const std::string& s, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      if (chars == n) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

}  // namespace

bool SimControl::Interactive() const {
  if (!alive || !visible || desktop->ModalDepth() > 0) return false;
  for (const SimControl* p = parent; p; p = p->parent) {
    if (!p->alive || !p->visible) return false;
    if (p->desc.kind == platform::Kind::Form && !p->shown_on_screen) return false;
  }
  return desc.kind != platform::Kind::Form || shown_on_screen;
}

void SimControl::Click() {
  if (!Interactive()) return;
  if (desc.kind == platform::Kind::CheckBox) {
    checked = !checked;
    events->peer_checked_changed(checked);
  } else {
    events->peer_clicked();
  }
}

void SimControl::EditText(const std::string& new_text) {
  if (!Interactive()) return;
  text = new_text;
  if (desc.max_length > 0 && CharCount(text) > static_cast<size_t>(desc.max_length)) {
    text = FirstChars(text, static_cast<size_t>(desc.max_length));
  }
  events->peer_text_edited(text);
}

void SimControl::TypeChar(const std::string& utf8_char) {
  if (!Interactive()) return;
  desktop->KeyPressed();
  events->peer_char_typed(utf8_char);
}

void SimControl::Backspace() {
  if (!Interactive()) return;
  desktop->KeyPressed();
  events->peer_backspace();
}

void SimControl::Key() {
  if (Interactive()) desktop->KeyPressed();
}

void SimControl::Select(int start, int length) {
  if (!Interactive()) return;
  sel_start = start;
  sel_length = length;
  events->peer_selection_changed(start, length);
}

void SimControl::ChooseItem(int index) {
  if (Interactive()) events->peer_item_chosen(index);
}

void SimControl::RequestClose() {
  if (Interactive()) events->peer_close_requested();
}

}  // namespace rediv::platform::sim
