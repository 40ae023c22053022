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

platform::ControlSpec TLabel::Spec() const {
  auto spec = TControl::Spec();
  spec.text = shown_.text;
  spec.underline = shown_.underline;
  spec.auto_size = AutoSize;
  return spec;
}

void TEdit::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  if (peer()) peer()->set_text(text_);
}

platform::ControlSpec TEdit::Spec() const {
  auto spec = TControl::Spec();
  spec.text = text_;
  spec.max_length = MaxLength;
  return spec;
}

void TEdit::peer_text_edited(const std::string& text) {
  auto chars = utf8::Decode(text);
  if (MaxLength > 0 && chars.size() > static_cast<size_t>(MaxLength)) {
    chars.resize(static_cast<size_t>(MaxLength));
    text_ = utf8::Encode(chars);
    if (peer()) peer()->set_text(text_);
    return;
  }
  text_ = text;
}

platform::ControlSpec TLabeledEdit::Spec() const {
  auto spec = TEdit::Spec();
  spec.label_text = EditLabelCaption;
  spec.label_bounds = EditLabelBounds;
  return spec;
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (peer()) peer()->set_checked(checked_);
}

platform::ControlSpec TCheckBox::Spec() const {
  auto spec = TControl::Spec();
  spec.text = Caption;
  return spec;
}

// The change reaches the program as a whole, state and handler together, so
// a running cycle that holds input sees the box as it was.
void TCheckBox::peer_checked_changed(bool checked) {
  Application->DeliverInput([this, checked] {
    checked_ = checked;
    if (OnClick) OnClick();
  });
}

platform::ControlSpec TButton::Spec() const {
  auto spec = TControl::Spec();
  spec.text = Caption;
  return spec;
}

void TButton::peer_clicked() {
  Application->DeliverInput([this] {
    if (OnClick) OnClick();
  });
}

platform::ControlSpec TSpeedButton::Spec() const {
  auto spec = TButton::Spec();
  spec.takes_focus = false;
  return spec;
}

platform::ControlSpec TPanel::Spec() const {
  auto spec = TControl::Spec();
  spec.raised = BevelRaised;
  return spec;
}

std::string TMemo::Text() const {
  std::string text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i) text += "\r\n";
    text += Lines[i];
  }
  return text;
}

platform::ControlSpec TMemo::Spec() const {
  auto spec = TControl::Spec();
  spec.text = Text();
  spec.read_only = ReadOnly;
  return spec;
}

platform::ControlSpec TImage::Spec() const {
  auto spec = TControl::Spec();
  spec.picture = Picture;
  spec.stretch = Stretch;
  return spec;
}

}  // namespace rediv::ui
