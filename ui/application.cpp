#include "ui/application.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/form.h"
#include "ui/run_log.h"
#include "ui/timer.h"

namespace rediv::ui {

TApplication* Application = nullptr;

TApplication::TApplication(platform::Backend& backend) : backend_(backend) { Application = this; }

TApplication::~TApplication() {
  *alive_ = false;
  // Forms go in reverse order of creation, while Application still points here
  // so that their timers can stop.
  while (!forms_.empty()) forms_.pop_back();
  if (Application == this) Application = nullptr;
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

void TApplication::DeliverInput(std::function<void()> handler) {
  if (Holding()) {
    deferred_input_.push_back(std::move(handler));
    return;
  }
  Dispatch(handler);
}

void TApplication::DeferTick(TTimer* timer) {
  if (std::find(deferred_ticks_.begin(), deferred_ticks_.end(), timer) == deferred_ticks_.end()) {
    deferred_ticks_.push_back(timer);
  }
}

void TApplication::ForgetTimer(TTimer* timer) {
  known_timers_.erase(timer);
  deferred_ticks_.erase(std::remove(deferred_ticks_.begin(), deferred_ticks_.end(), timer),
                        deferred_ticks_.end());
}

void TApplication::EndHold() {
  if (--hold_depth_ > 0 || flush_posted_) return;
  if (deferred_ticks_.empty() && deferred_input_.empty()) return;
  flush_posted_ = true;
  std::weak_ptr<bool> alive = alive_;
  backend_.post([this, alive] {
    auto still = alive.lock();
    if (still && *still) FlushDeferred();
  });
}

void TApplication::FlushDeferred() {
  flush_posted_ = false;
  if (Holding()) return;  // a new hold began; its end posts another flush
  auto ticks = std::move(deferred_ticks_);
  auto input = std::move(deferred_input_);
  deferred_ticks_.clear();
  deferred_input_.clear();
  // The user's input goes first, as a desktop hands input over before timer
  // ticks: a box cleared during the turn keeps its activity's held tick from
  // running. A timer destroyed meanwhile has removed itself from
  // deferred_ticks_, but not from this copy: check it is still known.
  std::vector<uint64_t> runs;
  for (TTimer* timer : ticks) runs.push_back(known_timers_.count(timer) ? timer->Runs() : 0);
  for (auto& handler : input) DeliverInput(std::move(handler));
  for (size_t i = 0; i < ticks.size(); ++i) {
    TTimer* timer = ticks[i];
    if (!known_timers_.count(timer)) continue;
    // It ran meanwhile (an input's box let the timers run), or it is held
    // again and runs after that hold.
    if (timer->Runs() != runs[i]) continue;
    if (std::find(deferred_ticks_.begin(), deferred_ticks_.end(), timer) != deferred_ticks_.end()) continue;
    timer->Tick();
  }
}

void TApplication::ProcessEvents(unsigned ms, const std::function<bool()>& done) {
  backend_.pump_events(ms, done);
}

void ShowMessage(const std::string& text) {
  Application->Backend().show_notice(Application->Title(), text);
}

void ShowModelessMessage(const std::string& text) {
  Application->Backend().show_modeless_notice(Application->Title(), text);
}

void CloseModelessMessage() { Application->Backend().close_modeless_notice(); }

}  // namespace rediv::ui
