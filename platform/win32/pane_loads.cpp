#include "platform/win32/pane_loads.h"

namespace rediv::platform::win32 {

void PaneLoadTracker::start() {
  ++generation_;
  waiting_ = true;
  reached_ = false;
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

void PaneLoadTracker::navigate_complete() {
  if (waiting_) reached_ = true;
}

bool PaneLoadTracker::document_complete() {
  // Before the new document is reached, a completion belongs to the one the
  // navigation is replacing.
  if (!reached_) return false;
  return finish();
}

bool PaneLoadTracker::navigate_error() { return finish(); }

}  // namespace rediv::platform::win32
