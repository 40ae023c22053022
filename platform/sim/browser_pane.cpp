// The browser pane: navigations are recorded and load as the test says;
// the reach of a press, and when the page has taken the clicks.
#include "platform/sim/desktop.h"

#include <algorithm>

#include "platform/sim/recorded_peer.h"

namespace rediv::platform::sim {
namespace {

using platform::ControlSpec;
using platform::PeerEvents;

class SimBrowserPeer : public SimPeer<platform::BrowserPeer> {
 public:
  using SimPeer::SimPeer;
  bool navigate(const std::string& address) override {
    if (c_.desktop->refuse_navigation) return false;
    c_.desktop->Navigated(c_, address);
    return true;
  }
  platform::PaneDocument document() override { return c_.desktop->DocumentShown(); }
  platform::Session session() override { return c_.desktop->SessionNow(); }
  platform::PaneWindowState window_state() override { return c_.desktop->WindowStateOf(c_); }
  bool on_visible_area(Point screen) override { return c_.desktop->OnVisibleArea(c_, screen); }
  bool on_monitor(Point screen) override { return c_.desktop->OnMonitor(screen); }
  platform::Uppermost uppermost_at(Point screen) override { return c_.desktop->UppermostAt(screen); }
  void when_input_received(std::function<void(const platform::InputReceipt&)> done) override {
    c_.desktop->WhenInputReceived(std::move(done));
  }
  void when_input_delivered(std::function<void()> done) override { c_.desktop->WhenInputDelivered(std::move(done)); }
};

// What a desktop gives for a pane it cannot realise, when not null.
class StubBrowserPeer final : public platform::BrowserPeer {
 public:
  explicit StubBrowserPeer(SimDesktop& desktop) : desktop_(desktop) {}
  bool navigate(const std::string&) override { return false; }
  // Shows nothing, so tells nothing; no session keeps it from input it never gets.
  platform::PaneDocument document() override { return {"", 0, false, false}; }
  platform::Session session() override { return platform::Session::Own; }
  platform::PaneWindowState window_state() override { return {}; }
  bool on_visible_area(Point) override { return false; }
  bool on_monitor(Point) override { return false; }
  platform::Uppermost uppermost_at(Point) override { return platform::Uppermost::Nothing; }
  void when_input_received(std::function<void(const platform::InputReceipt&)> done) override {
    desktop_.post([done = std::move(done)] { done({}); });
  }
  void when_input_delivered(std::function<void()> done) override { desktop_.post(std::move(done)); }

 private:
  SimDesktop& desktop_;
};

bool Inside(const platform::Rect& r, Point p) {
  // The right and bottom edges are outside: a width of 1920 from 0 holds 0 to 1919. A zero or
  // negative size holds no point, which OnVisibleArea() relies on when clipping leaves nothing.
  return p.x >= r.left && p.y >= r.top && p.x < r.left + r.width && p.y < r.top + r.height;
}

}  // namespace

std::unique_ptr<platform::BrowserPeer> SimDesktop::create_browser(const ControlSpec& desc, platform::Peer* parent,
                                                                  PeerEvents* ev) {
  if (Unrealised(desc, parent)) {
    return unrealised_as_stubs ? std::make_unique<StubBrowserPeer>(*this) : nullptr;
  }
  SimControl& c = NewControl(desc, parent, ev);
  auto peer = std::make_unique<SimBrowserPeer>(c);
  // Controls created later with this peer as parent find their record here; without the entry
  // Unrealised() would take them for children of a stub.
  by_peer_[peer.get()] = &c;
  return peer;
}

platform::Session SimDesktop::SessionNow() const {
  if (session_disconnected) return platform::Session::Disconnected;
  if (session_locked) return platform::Session::Locked;
  return screen_saver_running ? platform::Session::ScreenSaver : platform::Session::Own;
}

platform::PaneWindowState SimDesktop::WindowStateOf(SimControl& pane) {
  const SimControl* form = FormOf(pane);
  return {form->shown_on_screen, form->minimised, modal_depth_ == 0};
}

bool SimDesktop::OnVisibleArea(SimControl& pane, Point p) {
  // The pane's area on the screen, clipped to the form's client area.
  const SimControl* form = FormOf(pane);
  // Bounds count from the client origin. A pane at left -10, 200 wide, in a form 150 wide is
  // clipped to 0..150; with the origin at x 34 it covers screen columns 34 to 183.
  const int left = std::max(pane.bounds.left, 0), top = std::max(pane.bounds.top, 0);
  const int right = std::min(pane.bounds.left + pane.bounds.width, form->bounds.width);
  const int bottom = std::min(pane.bounds.top + pane.bounds.height, form->bounds.height);
  return Inside({client_origin_.x + left, client_origin_.y + top, right - left, bottom - top}, p);
}

bool SimDesktop::OnMonitor(Point p) const { return Inside(screen, p); }

platform::Uppermost SimDesktop::UppermostAt(Point p) const {
  for (const auto& r : covering) {
    if (Inside(r, p)) return platform::Uppermost::OtherWindow;
  }
  for (const auto& box : boxes_) {
    // Answered boxes stay in the list as a record, so only open ones may cover the point.
    if (box.open && Inside(box.screen_rect, p)) return platform::Uppermost::OtherWindow;
  }
  // Also the answer for a point outside the pane that nothing covers; OnVisibleArea() has to rule
  // that out.
  return platform::Uppermost::Pane;
}

void SimDesktop::WhenInputDelivered(std::function<void()> done) {
  // The delivery time may already have passed: a click at 1000 with a delay of 50, asked about at
  // 1200, is due at 1200.
  Schedule(std::max(now_, last_click_at_ + window_delivery_ms), std::move(done));
}

void SimDesktop::WhenInputReceived(std::function<void(const platform::InputReceipt&)> done) {
  platform::InputReceipt receipt;
  bool lost = false;
  for (Astray a : unreported_clicks_) {
    (a == Astray::No ? receipt.landed : receipt.missed) += 1;
    lost = lost || a == Astray::Lost;
  }
  // Cleared when asked, not when the receipt is delivered, so each click is counted in one receipt
  // only.
  unreported_clicks_.clear();
  // One lost click holds back the whole receipt until the longest wait after the last click has
  // run out, even if the other clicks landed.
  const uint64_t at = lost ? last_click_at_ + platform::kLongestInputWaitMs : last_click_at_ + input_delivery_ms;
  Schedule(std::max(now_, at), [done = std::move(done), receipt] { done(receipt); });
}

SimControl* SimDesktop::Pane() {
  for (auto& c : controls_) {
    // Records of dead panes are passed over, and the result can be null, so the functions that
    // raise events test it first.
    if (c->desc.kind == platform::Kind::Browser && c->alive) return c.get();
  }
  return nullptr;
}

void SimDesktop::Navigated(SimControl& pane, const std::string& address) {
  navigations_.push_back(address);
  Record({PointerOp::Navigate, pointer_, now_, 0, address});
  loading_ = true;
  const uint64_t generation = ++load_generation_;
  if (!page_load_ms_) return;
  const uint64_t load = *page_load_ms_;
  auto if_current = [this, generation, &pane](std::function<void()> f) {
    return [this, generation, &pane, f] {
      if (generation == load_generation_ && pane.alive) f();
    };
  };
  Schedule(now_, if_current([this] { RaiseProgress(10, 100); }));
  Schedule(now_ + load / 2, if_current([this] { RaiseProgress(60, 100); }));
  Schedule(now_ + load, if_current([this] { FinishLoad(); }));
}

void SimDesktop::RaiseProgress(int32_t progress, int32_t max) {
  if (SimControl* pane = Pane()) pane->events->peer_progress(progress, max);
}

void SimDesktop::StartPageLoad() {
  // Leaves the loading flag alone, so ShownPage() keeps its page during a load the page began
  // itself.
  if (SimControl* pane = Pane()) pane->events->peer_load_started();
}

void SimDesktop::PageOpens(const std::string& address) {
  StartPageLoad();
  shown_page_ = address;
  document_ = serve ? serve(address) : platform::PaneDocument{address, 200, false};
}

void SimDesktop::RaiseStatusText(const std::string& text) {
  if (SimControl* pane = Pane()) pane->events->peer_status_text(text);
}

void SimDesktop::FinishLoad() {
  if (loading_ && !navigations_.empty()) {
    shown_page_ = navigations_.back();
    document_ = serve ? serve(shown_page_) : platform::PaneDocument{shown_page_, 200, false};
  }
  loading_ = false;
  if (SimControl* pane = Pane()) pane->events->peer_load_finished();
}

}  // namespace rediv::platform::sim
