#include "platform/win32/pane_loads.h"

namespace rediv::platform::win32 {

namespace {

// What NavigateError's StatusCode says about the load.
enum class Failure {
  Http,       // the server answered with an error status
  NoViewer,   // the document came, but the engine has nothing to show it with
  NoAnswer,   // refused, no answer, name not found, cut off, cancelled
};

Failure failure_of(long status) {
  if (status >= 100 && status <= 999) return Failure::Http;
  // REGDB_E_CLASSNOTREG: Wine without its HTML engine answers every load
  // that reached the server so; the server's answer itself was fine.
  if (static_cast<unsigned long>(status) == 0x80040154UL) return Failure::NoViewer;
  return Failure::NoAnswer;
}

}  // namespace

void PaneLoadTracker::start() {
  ++generation_;
  waiting_ = true;
  reached_ = false;
  failed_ = false;
}

bool PaneLoadTracker::finish() {
  if (!waiting_) return false;
  waiting_ = false;
  reached_ = false;
  return true;
}

void PaneLoadTracker::program_navigates() { start(); }

void PaneLoadTracker::refused() {
  waiting_ = false;
  reached_ = false;
}

void PaneLoadTracker::before_navigate(bool inside_program_call) {
  if (!inside_program_call) start();
}

void PaneLoadTracker::navigate_complete(const std::string& address) {
  if (waiting_) reached_ = true;
  // After a failure the control navigates to its own error page
  // (res://ieframe.dll/...) by itself: the failed load's facts stay.
  if (!failed_) document_ = {address, 0, false};
}

bool PaneLoadTracker::document_complete() {
  // Before the new document is reached, a completion belongs to the one the
  // navigation is replacing.
  if (!reached_) return false;
  return finish();
}

bool PaneLoadTracker::navigate_error(const std::string& address, long status) {
  switch (failure_of(status)) {
    case Failure::Http:
      failed_ = true;
      document_ = {address, static_cast<int>(status), false};
      break;
    case Failure::NoViewer:
      if (!failed_) document_ = {address, 0, false};
      break;
    case Failure::NoAnswer:
      failed_ = true;
      document_ = {address, 0, true};
      break;
  }
  return finish();
}

}  // namespace rediv::platform::win32
