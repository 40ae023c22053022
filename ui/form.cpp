#include "ui/form.h"

#include "ui/application.h"
#include "ui/timer.h"

namespace rediv::ui {

TForm::TForm(std::string name) : TControl(nullptr, std::move(name), platform::Kind::Form) {}

TForm::~TForm() {
  // Controls go first, children before their parents, while the form's own
  // peer still exists.
  while (!components_.empty()) components_.pop_back();
}

void TForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (form_peer_) form_peer_->set_text(caption_);
}

void TForm::SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

platform::ControlSpec TForm::Description() const {
  auto desc = TControl::Description();
  desc.text = caption_;
  desc.topmost = AlwaysOnTop;
  desc.fixed_border = FixedBorder;
  desc.close_box_only = CloseBoxOnly;
  desc.title_bar_buttons = TitleBarButtons;
  desc.icon = Icon;
  return desc;
}

std::unique_ptr<platform::Peer> TForm::MakePeer(platform::Backend& backend,
                                                const platform::ControlSpec& desc,
                                                platform::Peer*) {
  auto peer = backend.create_form(desc, this);
  form_peer_ = peer.get();
  return peer;
}

void TForm::Create(platform::Backend& backend) {
  CreatePeers(backend);
  for (TTimer* timer : timers_) timer->Loaded();
  if (OnCreate) Application->Dispatch(OnCreate);
}

TPoint TForm::ClientOrigin() const { return form_peer_ ? form_peer_->client_origin() : TPoint{}; }

void TForm::Show() {
  showing_ = true;
  if (form_peer_) form_peer_->show();
}

void TForm::Hide() {
  showing_ = false;
  if (form_peer_) form_peer_->hide();
}

void TForm::Close() {
  Hide();
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::peer_close_requested() {
  // Closing the main window ends the program: a turn under way stops at once.
  if (Application->MainForm() == this) {
    Application->AskedToEnd(false);
    return;
  }
  Application->DeliverInput([this] { Close(); });
}

}  // namespace rediv::ui
