/*
 * Turns the engine's raw load events into the steady state and handler calls a form sees. Navigate
 * marks a load as under way; later peer_progress and peer_load_finished pass their numbers through
 * Report, which with peer_status_text shields the handlers from re-entry. Calls about input go to
 * the peer kept by MakePeer.
 */
#include "ui/browser_pane.h"

#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/form.h"
#include "ui/page_address.h"
#include "ui/reach.h"

namespace rediv::ui {

std::unique_ptr<platform::Peer> TWebBrowser::MakePeer(platform::Backend& backend,
                                                      const platform::ControlSpec& desc,
                                                      platform::Peer* parent_peer) {
  auto peer = backend.create_browser(desc, parent_peer, this);
  // Borrowed pointer: ownership leaves with the returned peer, so browser_ is usable only while
  // that peer lives.
  browser_ = peer.get();
  return peer;
}

void TWebBrowser::Navigate(const std::string& address) {
  std::string page = PageAddress(address);
  // State changes only after the peer accepts the address, so a refusal throws with busy_,
  // loading_ and location_ still describing the earlier load.
  if (!browser_ || !browser_->navigate(page)) {
    throw Exception("The browser refused to open " + address);
  }
  busy_ = true;
  loading_ = true;
  location_ = std::move(page);
}

platform::Reach TWebBrowser::ReachAt(const TForm& form, TPoint client, int64_t screen_x, int64_t screen_y) const {
  return ReachOf(browser_, BoundsRect(), form.ClientWidth(), form.ClientHeight(), client, screen_x, screen_y,
                 Application->InputMode());
}

void TWebBrowser::WhenInputReceived(std::function<void(const platform::InputReceipt&)> done) {
  if (browser_) {
    browser_->when_input_received(std::move(done));
  } else {
    // Without a peer, done is posted with an empty receipt, not called from inside this function.
    Application->Backend().post([done = std::move(done)] { done({}); });
  }
}

void TWebBrowser::WhenInputDelivered(std::function<void()> done) {
  if (browser_) {
    browser_->when_input_delivered(std::move(done));
  } else {
    Application->Backend().post(std::move(done));
  }
}

// A handler whose earlier run still has its error box open is not entered
// again, so a run of bad reports cannot stack boxes.
void TWebBrowser::peer_progress(int32_t progress, int32_t progress_max) {
  if (progress > 0 && progress_max >= 0) {
    if (!loading_) return;
    // 100 of 100 becomes 99 of 100; a maximum of 0 passes unchanged.
    if (progress_max > 0 && progress >= progress_max) progress = progress_max - 1;
  }
  Report(progress, progress_max);
}

void TWebBrowser::peer_load_finished() {
  loading_ = false;
  Report(-1, 100);
  // Cleared before OnDocumentComplete, so a Navigate made in that handler keeps its own busy_.
  busy_ = false;
  if (OnDocumentComplete) Application->Dispatch([this] { OnDocumentComplete(); });
}

void TWebBrowser::Report(int32_t progress, int32_t progress_max) {
  // Reports arriving while the handler runs are dropped, not queued.
  if (in_progress_handler_ || !OnProgressChange) return;
  in_progress_handler_ = true;
  Application->Dispatch([&] { OnProgressChange(progress, progress_max); });
  in_progress_handler_ = false;
}

void TWebBrowser::peer_status_text(const std::string& text) {
  if (in_status_handler_ || !OnStatusTextChange) return;
  in_status_handler_ = true;
  Application->Dispatch([&] { OnStatusTextChange(text); });
  in_status_handler_ = false;
}

}  // namespace rediv::ui
