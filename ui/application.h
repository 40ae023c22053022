// The application object: title, the forms, the message loop, the central
// error box and the hold that keeps other handlers out of a running cycle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "ui/held_events.h"

namespace rediv::ui {

class TForm;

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
  template <class T, class... Args>
  void CreateForm(T*& ref, Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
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
  void DeliverInput(std::function<void()> handler) { held_.Input(std::move(handler)); }
  // What waits while a cycle's turn holds the pane (see HeldEvents).
  HeldEvents& Held() { return held_; }

  // Runs the event loop for up to ms, or until done() holds.
  void ProcessEvents(unsigned ms, const std::function<bool()>& done);

  // The program is asked to end (the desktop asks, or the user closes the
  // main window): no timer ticks again, a turn under way presses nothing
  // more and ends, and then the main window closes. With now (the session
  // ends), the turn under way is finished and the log written before this
  // returns.
  void AskedToEnd(bool now);
  bool Stopping();
  // The turn under way, for an end that cannot wait for it to see the stop
  // by itself (null: none is).
  void SetTurnFinisher(std::function<void()> finish) { finish_turn_ = std::move(finish); }

  platform::Backend& Backend() const { return backend_; }
  // How the program's clicks are made (see platform::InputMode): asks the
  // desktop, before the first form; false when it cannot click so.
  bool SetInputMode(platform::InputMode mode);
  platform::InputMode InputMode() const { return input_mode_; }

 private:
  void Adopt(std::unique_ptr<TForm> form);

  platform::Backend& backend_;
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  bool stopping_ = false;
  std::function<void()> finish_turn_;
  HeldEvents held_;
  platform::InputMode input_mode_ = platform::InputMode::RealPointer;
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
