#include "ui/combo_box.h"

#include <algorithm>

#include "ui/utf8.h"

namespace rediv::ui {

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(Items.size())) index = -1;
  const std::string text = index >= 0 ? Items[static_cast<size_t>(index)] : std::string();
  SetState(index, text, static_cast<int>(utf8::Decode(text).size()), 0);
}

std::pair<size_t, size_t> TComboBox::SelectionIn(size_t len) const {
  const size_t from = std::min(static_cast<size_t>(std::max(sel_start_, 0)), len);
  const size_t to = std::min(from + static_cast<size_t>(std::max(sel_length_, 0)), len);
  return {from, to};
}

void TComboBox::TypeChar(const std::string& utf8_char) {
  const std::u32string old = utf8::Decode(text_);
  const auto [from, to] = SelectionIn(old.size());
  const std::u32string typed = old.substr(0, from) + utf8::Decode(utf8_char) + old.substr(to);
  const int caret = static_cast<int>(from + utf8::Decode(utf8_char).size());

  for (size_t i = 0; i < Items.size(); ++i) {
    const std::u32string item = utf8::Decode(Items[i]);
    if (utf8::StartsWithIgnoringCase(item, typed)) {
      const int typed_len = static_cast<int>(typed.size());
      SetState(static_cast<int>(i), Items[i], typed_len, static_cast<int>(item.size()) - typed_len);
      return;
    }
  }
  SetState(-1, utf8::Encode(typed), caret, 0);
}

void TComboBox::Backspace() {
  std::u32string text = utf8::Decode(text_);
  auto [from, to] = SelectionIn(text.size());
  if (from == to && from > 0) --from;
  text.erase(from, to - from);
  SetState(-1, utf8::Encode(text), static_cast<int>(from), 0);
}

void TComboBox::EditText(const std::string& text) {
  int index = -1;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i] == text) {
      index = static_cast<int>(i);
      break;
    }
  }
  // The native box already shows this text: nothing goes back to it. The
  // caret is taken to be at the end until the desktop says otherwise.
  item_index_ = index;
  text_ = text;
  sel_start_ = static_cast<int>(utf8::Decode(text).size());
  sel_length_ = 0;
}

void TComboBox::Select(int start, int length) {
  const int len = static_cast<int>(utf8::Decode(text_).size());
  start = std::clamp(start, 0, len);
  length = std::clamp(length, 0, len - start);
  sel_start_ = start;
  sel_length_ = length;
}

void TComboBox::SetState(int index, const std::string& text, int sel_start, int sel_length) {
  const bool index_changed = index != item_index_;
  const bool text_changed = text != text_;
  const bool sel_changed = sel_start != sel_start_ || sel_length != sel_length_;
  item_index_ = index;
  text_ = text;
  sel_start_ = sel_start;
  sel_length_ = sel_length;
  if (!peer()) return;
  if (index_changed) peer()->set_item_index(item_index_);
  if (text_changed || index_changed) peer()->set_text(text_);
  if (sel_changed || text_changed || index_changed) peer()->set_selection(sel_start_, sel_length_);
}

platform::ControlSpec TComboBox::Description() const {
  auto desc = TControl::Description();
  desc.items = Items;
  desc.item_index = item_index_;
  desc.item_height = ItemHeight;
  desc.text = text_;
  return desc;
}

}  // namespace rediv::ui
