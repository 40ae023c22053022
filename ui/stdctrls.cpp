/*
 * Keeps the state of the plain controls and carries it both ways between the program and the
 * platform peers. Each Description extends its base's spec with the control's current fields.
 * Setters store a changed value and pass it to the peer if there is one, without running a
 * handler. User edits arrive through the peer_ methods, which do run handlers; check box and
 * button clicks go through Application->DeliverInput.
 */
#include "ui/stdctrls.h"

#include "ui/application.h"
#include "ui/utf8.h"

namespace rediv::ui {

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  shown_ = StripAccelerator(caption_);
  if (peer()) peer()->set_label(shown_.text, shown_.underline);
}

platform::ControlSpec TLabel::Description() const {
  auto desc = TControl::Description();
  desc.text = shown_.text;
  desc.underline = shown_.underline;
  desc.auto_size = AutoSize;
  return desc;
}

void TEdit::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  if (peer()) peer()->set_text(text_);
}

// The peer is given the whole text first, because peer_text_edited writes to it only when it has
// to cut.
void TEdit::UserSetText(const std::string& text) {
  if (peer()) peer()->set_text(text);
  peer_text_edited(text);
}

platform::ControlSpec TEdit::Description() const {
  auto desc = TControl::Description();
  desc.text = text_;
  desc.max_length = MaxLength;
  return desc;
}

void TEdit::peer_text_edited(const std::string& text) {
  // MaxLength counts decoded characters, not bytes: with a limit of 3, "żabka" becomes "żab",
  // which is four bytes.
  auto chars = utf8::Decode(text);
  if (MaxLength > 0 && chars.size() > static_cast<size_t>(MaxLength)) {
    chars.resize(static_cast<size_t>(MaxLength));
    const std::string kept = utf8::Encode(chars);
    if (peer()) peer()->set_text(kept);
    // Typing past the limit of a full box restores the shown text but changes nothing, so OnChange
    // does not run.
    if (kept == text_) return;
    text_ = kept;
  } else {
    if (text == text_) return;
    text_ = text;
  }
  if (OnChange) OnChange();
}

platform::ControlSpec TLabeledEdit::Description() const {
  auto desc = TEdit::Description();
  desc.label_text = EditLabelCaption;
  desc.label_bounds = EditLabelBounds;
  return desc;
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (peer()) peer()->set_checked(checked_);
}

void TCheckBox::UserClick() {
  // checked_ is left alone here; peer_checked_changed sets it on delivery, together with OnClick.
  const bool checked = !checked_;
  if (peer()) peer()->set_checked(checked);
  peer_checked_changed(checked);
}

platform::ControlSpec TCheckBox::Description() const {
  auto desc = TControl::Description();
  desc.text = Caption;
  return desc;
}

// The change reaches the program as a whole, state and handler together, so
// a running cycle that holds input sees the box as it was.
void TCheckBox::peer_checked_changed(bool checked) {
  Application->DeliverInput([this, checked] {
    checked_ = checked;
    if (OnClick) OnClick();
  });
}

platform::ControlSpec TButton::Description() const {
  auto desc = TControl::Description();
  desc.text = Caption;
  return desc;
}

void TButton::peer_clicked() {
  Application->DeliverInput([this] {
    if (OnClick) OnClick();
  });
}

platform::ControlSpec TSpeedButton::Description() const {
  auto desc = TButton::Description();
  desc.takes_focus = false;
  return desc;
}

platform::ControlSpec TPanel::Description() const {
  auto desc = TControl::Description();
  desc.raised = BevelRaised;
  return desc;
}

std::string TMemo::Text() const {
  std::string text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    // Testing the index rather than the text keeps empty leading lines: "" and "a" give "\r\na".
    // No break follows the last line.
    if (i) text += "\r\n";
    text += Lines[i];
  }
  return text;
}

platform::ControlSpec TMemo::Description() const {
  auto desc = TControl::Description();
  desc.text = Text();
  desc.read_only = ReadOnly;
  return desc;
}

platform::ControlSpec TImage::Description() const {
  auto desc = TControl::Description();
  desc.picture = Picture;
  desc.stretch = Stretch;
  return desc;
}

}  // namespace rediv::ui
