// The browser pane, TWebBrowser: the embedded browser and its rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control.h"

namespace rediv::ui {

// The embedded browser. Its events arrive from the message loop, never from
// inside Navigate. The pane's rules are kept here, the same on every desktop:
// Navigate hands the desktop the address PageAddress makes of the one given,
// and the engine's progress reaches OnProgressChange shaped so that
//   - while a load is under way, a report at or past a positive maximum
//     shows one below it (the bar is full only once the load has ended);
//   - the end of the newest load, finished or failed, is reported as
//     (-1, 100), which leaves the bar at 0;
//   - once it has ended, late reports of progress still to come (frames and
//     scripts after the top-level document) are dropped until a new load
//     begins, so the bar stays at 0 while nothing loads. The end of a load,
//     an empty one and a negative maximum (which the bar refuses) still go
//     through.
class TWebBrowser : public TControl {
 public:
  TWebBrowser(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::Browser) {}

  void Navigate(const std::string& address);
  // True from a Navigate until that load has finished or failed.
  bool Busy() const { return busy_; }
  // The address the last Navigate loads ("" before the first).
  const std::string& LocationURL() const { return location_; }
  // Whether a press at a point of the form's client area (and its screen
  // point, computed wide) would reach the pane now (see ui/reach.h).
  platform::Reach ReachAt(const TForm& form, TPoint client, int64_t screen_x, int64_t screen_y) const;
  // Loads the engine said began, the program's own or the page's (a link, a
  // script, a form sent): a count that only grows.
  uint64_t PageLoads() const { return page_loads_; }
  // The document the pane shows now (nothing without a working pane).
  platform::PaneDocument Document() const { return browser_ ? browser_->document() : platform::PaneDocument{}; }
  // Calls done once the page has taken or missed every click sent so far.
  void WhenInputReceived(std::function<void(const platform::InputReceipt&)> done);
  // Calls done once the pane's window has been handed every click sent so far.
  void WhenInputDelivered(std::function<void()> done);

  std::function<void(int32_t Progress, int32_t ProgressMax)> OnProgressChange;
  std::function<void(const std::string& Text)> OnStatusTextChange;
  // A top-level load has ended, the program's own or the page's (finished or failed).
  std::function<void()> OnDocumentComplete;

 protected:
  std::unique_ptr<platform::Peer> MakePeer(platform::Backend& backend, const platform::ControlSpec& desc,
                                           platform::Peer* parent_peer) override;
  void peer_progress(int32_t progress, int32_t progress_max) override;
  void peer_status_text(const std::string& text) override;
  void peer_load_started() override {
    loading_ = true;
    ++page_loads_;
  }
  void peer_load_finished() override;

 private:
  void Report(int32_t progress, int32_t progress_max);

  platform::BrowserPeer* browser_ = nullptr;
  bool busy_ = false;     // the program's own navigation has not ended yet
  bool loading_ = false;  // any top-level load, the page's own included
  uint64_t page_loads_ = 0;
  std::string location_;
  bool in_progress_handler_ = false;
  bool in_status_handler_ = false;
};

}  // namespace rediv::ui
