// A drop-down list with editable text that completes what the user types.
#pragma once

#include <string>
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

  // Typing: a character that makes the typed text the beginning of an item
  // (ignoring letter case) chooses the first such item and completes the
  // text to it, highlighting the completed tail; otherwise no item is chosen.
  void TypeChar(const std::string& utf8_char);
  void Backspace();

 protected:
  platform::ControlSpec Description() const override;
  void peer_char_typed(const std::string& utf8_char) override { TypeChar(utf8_char); }
  void peer_backspace() override { Backspace(); }
  void peer_item_chosen(int index) override { SetItemIndex(index); }

 private:
  void SetState(int index, const std::string& text, int sel_start, int sel_length);

  int item_index_ = -1;
  std::string text_;
  int sel_start_ = 0;
  int sel_length_ = 0;
};

}  // namespace rediv::ui
