// Which of the engine's load ends the pane reports: the newest navigation's,
// once. A load cut short by a newer navigation ends too, before the newer
// one or after it, and WebKit may say by then that the view is not loading
// although the newer one has yet to begin.
#pragma once

#include <string>

namespace rediv::platform::gtk {

class LoadEnds {
 public:
  void requested(const std::string& address);
  // A load began or went on (the program's or one the page began itself).
  void began() { awaiting_ = true; }
  void cancelled(const std::string& address);
  // A load ended; true when this end is to be reported.
  bool ended(bool engine_still_loading);
  // The engine is gone: true when a load's end was still due.
  bool abandoned();

  bool awaiting() const { return awaiting_; }
  const std::string& newest() const { return requested_; }

 private:
  void reported();

  std::string requested_;
  bool awaiting_ = false;   // a load has begun whose end is not reported yet
  int unended_ = 0;         // navigations asked for since the last end reported
  bool cut_short_ = false;  // the load now ending was cut short by a newer navigation
};

}  // namespace rediv::platform::gtk
