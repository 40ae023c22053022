// The progress bar and the browser pane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control.h"

namespace rediv::ui {

// Keeps its position inside its range: below Min reads back as Min, above
// Max as Max. A Max below Min cannot be taken.
class TProgressBar : public TControl {
 public:
  TProgressBar(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::ProgressBar) {}
  static constexpr const char* ClassName() { return "TProgressBar"; }

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMax(int max);
  void SetPosition(int position);
  bool Smooth = false;

 protected:
  platform::ControlSpec Description() const override;
  void PeerCreated() override;

 private:
  void Push();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

// The embedded browser. Its events arrive from the message loop, never from
// inside Navigate.
class TWebBrowser : public TControl {
 public:
  TWebBrowser(TControl* parent, std::string name) : TControl(parent, std::move(name), platform::Kind::Browser) {}

  void Navigate(const std::string& address);
  // True from a Navigate until that load has finished or failed.
  bool Busy() const { return busy_; }
  // The address of the last Navigate ("" before the first).
  const std::string& LocationURL() const { return location_; }
  // Whether a press at a screen point would go to the pane now.
  platform::Reach ReachAt(TPoint screen) const;
  // Calls done once the pane has received every pointer event sent so far.
  void WhenInputReceived(std::function<void()> done);

  std::function<void(int32_t Progress, int32_t ProgressMax)> OnProgressChange;
  std::function<void(const std::string& Text)> OnStatusTextChange;

 protected:
  std::unique_ptr<platform::Peer> MakePeer(platform::Backend& backend, const platform::ControlSpec& desc,
                                           platform::Peer* parent_peer) override;
  void peer_progress(int32_t progress, int32_t progress_max) override;
  void peer_status_text(const std::string& text) override;
  void peer_load_finished() override { busy_ = false; }

 private:
  platform::BrowserPeer* browser_ = nullptr;
  bool busy_ = false;
  std::string location_;
  bool in_progress_handler_ = false;
  bool in_status_handler_ = false;
};

}  // namespace rediv::ui
