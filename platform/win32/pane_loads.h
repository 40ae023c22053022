// Decides, from the WebBrowser control's events, when the pane's latest
// navigation has finished, so the program hears about it exactly once and
// never about a load that a newer navigation replaced.
//
// Order of the control's events for one top-level load: BeforeNavigate2, then
// NavigateComplete2 when the document is reached, then DocumentComplete; or
// NavigateError when it fails (and then possibly an error page of its own,
// whose completion is not the program's business).
//
// It also keeps which document the pane shows: the address a top-level load
// reached, the HTTP status a failed one was answered with, and whether the
// engine put its own page up for a load that got no answer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace rediv::platform::win32 {

class PaneLoadTracker {
 public:
  // The program is about to ask the control for a navigation; refused() when
  // the control turned it down (then no event for it will follow).
  void program_navigates();
  void refused();
  // BeforeNavigate2 of the top frame. Inside the program's own Navigate call it
  // is that navigation; otherwise the page started one (a link, a script).
  void before_navigate(bool inside_program_call);
  // NavigateComplete2 of the top frame: the document at address is shown.
  void navigate_complete(const std::string& address);
  // These return true when they end the latest navigation.
  bool document_complete();  // DocumentComplete of the top frame
  // NavigateError of the top frame, with its StatusCode: an HTTP status
  // (404, 500) or the HRESULT of a load that got no answer (INET_E_...).
  bool navigate_error(const std::string& address, long status);

  // The document shown now, as the control's events told it.
  const PaneDocument& document() const { return document_; }

  // Changes with every navigation; a finish reported for an older one is stale.
  uint64_t generation() const { return generation_; }
  bool loading() const { return waiting_; }

 private:
  void start();
  bool finish();

  uint64_t generation_ = 0;
  bool waiting_ = false;
  bool reached_ = false;
  bool failed_ = false;  // the latest navigation failed: what the control shows next is its error page
  PaneDocument document_;
};

}  // namespace rediv::platform::win32
