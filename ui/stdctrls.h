// The plain controls: labels, edit boxes, check boxes, buttons, panel, memo
// and pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/accelerator.h"
#include "ui/control.h"

namespace rediv::ui {

using TNotifyEvent = std::function<void()>;

class TLabel : public TControl {
 public:
  TLabel(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::Label) {}
  const std::string& Caption() const { return caption_; }
  // A caption set to the text it already has changes nothing (no redraw).
  void SetCaption(const std::string& caption);
  const ShownCaption& Shown() const { return shown_; }
  bool AutoSize = false;

 protected:
  platform::ControlSpec Description() const override;

 private:
  std::string caption_;
  ShownCaption shown_;
};

class TEdit : public TControl {
 public:
  TEdit(TControl* parent, std::string name) : TEdit(parent, std::move(name), platform::Kind::Edit) {}
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // The text as the user's own editing would leave it: cut to MaxLength,
  // shown, and OnChange runs if it changed.
  void UserSetText(const std::string& text);
  int MaxLength = 0;  // characters; 0 = no limit on typing
  TNotifyEvent OnChange;  // the user changed the text

 protected:
  TEdit(TControl* parent, std::string name, platform::Kind kind) : TControl(parent, std::move(name), kind) {}
  platform::ControlSpec Description() const override;
  void peer_text_edited(const std::string& text) override;

 private:
  std::string text_;
};

// An edit box with its caption label above it.
class TLabeledEdit : public TEdit {
 public:
  TLabeledEdit(TControl* parent, std::string name) : TEdit(parent, std::move(name)) {}
  std::string EditLabelCaption;
  TRect EditLabelBounds;

 protected:
  platform::ControlSpec Description() const override;
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::CheckBox) {}
  std::string Caption;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // The box changed as by the user's click: shown, and OnClick runs.
  void UserClick();
  // Runs on every change of the box by the user (mouse or space bar).
  TNotifyEvent OnClick;

 protected:
  platform::ControlSpec Description() const override;
  void peer_checked_changed(bool checked) override;

 private:
  bool checked_ = false;
};

class TButton : public TControl {
 public:
  TButton(TControl* parent, std::string name) : TButton(parent, std::move(name), platform::Kind::Button) {}
  std::string Caption;
  TNotifyEvent OnClick;

 protected:
  TButton(TControl* parent, std::string name, platform::Kind kind) : TControl(parent, std::move(name), kind) {}
  platform::ControlSpec Description() const override;
  void peer_clicked() override;
};

// A button that never takes the keyboard focus.
class TSpeedButton : public TButton {
 public:
  TSpeedButton(TControl* parent, std::string name) : TButton(parent, std::move(name), platform::Kind::SpeedButton) {}

 protected:
  platform::ControlSpec Description() const override;
};

class TPanel : public TControl {
 public:
  TPanel(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::Panel) {}
  bool BevelRaised = true;

 protected:
  platform::ControlSpec Description() const override;
};

class TMemo : public TControl {
 public:
  TMemo(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::Memo) {}
  std::vector<std::string> Lines;
  bool ReadOnly = false;
  std::string Text() const;

 protected:
  platform::ControlSpec Description() const override;
};

class TImage : public TControl {
 public:
  TImage(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::Image) {}
  std::string Picture;  // asset name
  bool Stretch = false;

 protected:
  platform::ControlSpec Description() const override;
};

}  // namespace rediv::ui
