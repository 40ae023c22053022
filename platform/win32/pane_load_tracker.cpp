/*
 * Two flags carry a navigation through the control's events: waiting_ is set while one is open,
 * reached_ once its document has arrived. Every start, by the program or by the page, bumps
 * generation_ and drops what the previous one had reached. The two ending events share finish(),
 * which answers true only while waiting_ is still set, so a second ending event gives false.
 */
#include "platform/win32/pane_load_tracker.h"

#include <cmath>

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

PaneProgress pane_progress(int32_t progress, int32_t progress_max) {
  if (progress < 0) return {-1, 100};
  if (progress_max <= 0) return {0, 100};
  const double share = static_cast<double>(progress) / static_cast<double>(progress_max);
  // 997 of 1000 rounds to 100 and is held at 99, so progress alone cannot show a full bar.
  const auto position = static_cast<int32_t>(std::lround(share * 100.0));
  return {position > 99 ? 99 : position, 100};
}

}  // namespace rediv::platform::win32
