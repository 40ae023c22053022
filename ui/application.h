// The application object: title, the forms, the message loop, the central
// error box and the hold that keeps other handlers out of a running cycle.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace rediv::ui {

class TForm;
class TTimer;

class TApplication {
 public:
  explicit TApplication(platform::Backend& backend);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize() {}
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates a form; the first one created becomes the main form. Creating it
  // realises its controls, starts its timers and runs its OnCreate handler.
  template <class T>
  void CreateForm(T*& ref) {
    auto form = std::make_unique<T>();
    ref = form.get();
    Adopt(std::move(form));
  }
  TForm* MainForm() const { return main_form_; }

  // Shows the main form and runs the message loop until it closes.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Runs a handler; an error it raises goes to the error box.
  void Dispatch(const std::function<void()>& handler);
  void ShowException(const std::exception& error);
  // The error box text: the message, with a full stop appended unless it is
  // empty or already ends in a character at or below ".".
  static std::string ErrorBoxText(const std::string& message);

  // User input (clicks, toggles, close requests): handled now, or after the
  // running cycle when one holds events.
  void DeliverInput(std::function<void()> handler);

  // While an EventHold lives, timer ticks and user input wait; after the hold
  // ends the input is handled, as it came, and then each timer that fell due
  // ticks once.
  class EventHold {
   public:
    explicit EventHold(TApplication& app) : app_(app) { ++app_.hold_depth_; }
    ~EventHold() { app_.EndHold(); }
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;

   private:
    TApplication& app_;
  };
  bool Holding() const { return hold_depth_ > 0; }
  void DeferTick(TTimer* timer);
  void RegisterTimer(TTimer* timer) { known_timers_.insert(timer); }
  void ForgetTimer(TTimer* timer);

  // Runs the event loop for up to ms, or until done() holds.
  void ProcessEvents(unsigned ms, const std::function<bool()>& done);

  platform::Backend& Backend() const { return backend_; }

 private:
  void Adopt(std::unique_ptr<TForm> form);
  void EndHold();
  void FlushDeferred();

  platform::Backend& backend_;
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  int hold_depth_ = 0;
  std::vector<TTimer*> deferred_ticks_;
  std::vector<std::function<void()>> deferred_input_;
  bool flush_posted_ = false;
  std::set<TTimer*> known_timers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The one application object of the run.
extern TApplication* Application;

// The notice: a modal box captioned with the application title.
void ShowMessage(const std::string& text);
// The same notice without the modality: it returns at once and disables
// nothing; a new one closes one still open.
void ShowModelessMessage(const std::string& text);
void CloseModelessMessage();

}  // namespace rediv::ui
