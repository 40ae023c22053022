#include "ui/application.h"

#include <utility>

#include "ui/form.h"
#include "ui/run_log.h"

namespace rediv::ui {

TApplication* Application = nullptr;

TApplication::TApplication(platform::Backend& backend)
    : backend_(backend),
      held_([&backend](std::function<void()> task) { backend.post(std::move(task)); },
            [this](const std::function<void()>& handler) { Dispatch(handler); }) {
  Application = this;
  backend_.set_end_asked([this](bool now) { AskedToEnd(now); });
}

TApplication::~TApplication() {
  backend_.set_end_asked(nullptr);
  // Forms go in reverse order of creation, while Application still points here
  // so that their timers can stop.
  while (!forms_.empty()) forms_.pop_back();
  if (Application == this) Application = nullptr;
}

bool TApplication::SetInputMode(platform::InputMode mode) {
  if (!backend_.set_input_mode(mode)) return false;
  input_mode_ = mode;
  return true;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  backend_.set_title(title_);
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  TForm* raw = form.get();
  forms_.push_back(std::move(form));
  if (!main_form_) main_form_ = raw;
  raw->Create(backend_);
}

void TApplication::Run() {
  if (!main_form_ || terminated_) return;
  main_form_->Show();
  backend_.run_loop();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  backend_.quit();
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

std::string TApplication::ErrorBoxText(const std::string& message) {
  std::string text = message;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

void TApplication::ShowException(const std::exception& error) {
  const std::string text = ErrorBoxText(error.what());
  run_log::ErrorBox(text);
  backend_.show_error(title_, text);
}

void TApplication::ProcessEvents(unsigned ms, const std::function<bool()>& done) {
  backend_.pump_events(ms, done);
}

bool TApplication::Stopping() {
  if (!stopping_ && backend_.end_asked_pending()) AskedToEnd(false);
  return stopping_;
}

void TApplication::AskedToEnd(bool now) {
  const bool again = stopping_;
  stopping_ = true;
  if (now) {
    if (auto finish = std::exchange(finish_turn_, nullptr)) finish();
    run_log::Flush();
    if (main_form_) main_form_->Hide();
    Terminate();
    return;
  }
  if (again) return;
  // After the turn under way, as the user's own close would come.
  DeliverInput([this] {
    if (main_form_) {
      main_form_->Close();
    } else {
      Terminate();
    }
  });
}

void ShowMessage(const std::string& text) {
  Application->Backend().show_notice(Application->Title(), text);
}

void ShowModelessMessage(const std::string& text) {
  Application->Backend().show_modeless_notice(Application->Title(), text);
}

void CloseModelessMessage() { Application->Backend().close_modeless_notice(); }

}  // namespace rediv::ui
