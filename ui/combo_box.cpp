#include "ui/combo_box.h"

#include "ui/utf8.h"

namespace rediv::ui {

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(Items.size())) index = -1;
  const std::string text = index >= 0 ? Items[static_cast<size_t>(index)] : std::string();
  SetState(index, text, 0, 0);
}

void TComboBox::TypeChar(const std::string& utf8_char) {
  // The typed character replaces the highlighted tail.
  std::u32string typed = utf8::Decode(text_);
  if (sel_length_ > 0) typed.resize(static_cast<size_t>(sel_start_));
  typed += utf8::Decode(utf8_char);

  for (size_t i = 0; i < Items.size(); ++i) {
    const std::u32string item = utf8::Decode(Items[i]);
    if (utf8::StartsWithIgnoringCase(item, typed)) {
      const int typed_len = static_cast<int>(typed.size());
      SetState(static_cast<int>(i), Items[i], typed_len, static_cast<int>(item.size()) - typed_len);
      return;
    }
  }
  const int len = static_cast<int>(typed.size());
  SetState(-1, utf8::Encode(typed), len, 0);
}

void TComboBox::Backspace() {
  std::u32string text = utf8::Decode(text_);
  if (sel_length_ > 0) {
    text.resize(static_cast<size_t>(sel_start_));
  } else if (!text.empty()) {
    text.pop_back();
  }
  const int len = static_cast<int>(text.size());
  SetState(-1, utf8::Encode(text), len, 0);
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
