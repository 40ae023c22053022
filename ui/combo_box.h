// A drop-down list with editable text that completes what the user types.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/control.h"

namespace rediv::ui {

class TComboBox : public TControl {
 public:
  TComboBox(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::ComboBox) {}

  std::vector<std::string> Items;
  int ItemHeight = 0;

  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);
  const std::string& Text() const { return text_; }
  // The highlighted (completed) tail of the text, in characters.
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }

  // Typing: the character replaces the selection (or goes in at the caret).
  // When the text then is the beginning of an item (ignoring letter case),
  // the first such item is chosen and the text completed to it, the
  // completed tail highlighted; otherwise no item is chosen.
  void TypeChar(const std::string& utf8_char);
  // Deletes the selection, or the character before the caret; no item is chosen.
  void Backspace();
  // The user changed the text some other way (Delete, cut, paste): a text
  // equal to an item's chooses it, any other chooses none.
  void EditText(const std::string& text);
  // The user moved the caret or changed the selection (in characters).
  void Select(int start, int length);

 protected:
  platform::ControlSpec Description() const override;
  void peer_char_typed(const std::string& utf8_char) override { TypeChar(utf8_char); }
  void peer_backspace() override { Backspace(); }
  void peer_text_edited(const std::string& text) override { EditText(text); }
  void peer_selection_changed(int start, int length) override { Select(start, length); }
  void peer_item_chosen(int index) override { SetItemIndex(index); }

 private:
  void SetState(int index, const std::string& text, int sel_start, int sel_length);
  // The selection as character offsets into a text of len characters.
  std::pair<size_t, size_t> SelectionIn(size_t len) const;

  int item_index_ = -1;
  std::string text_;
  int sel_start_ = 0;
  int sel_length_ = 0;
};

}  // namespace rediv::ui
