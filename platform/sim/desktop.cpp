#include "platform/sim/desktop.h"

#include <algorithm>

namespace rediv::platform::sim {
namespace {

using platform::ControlSpec;
using platform::PeerEvents;

size_t CharCount(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string FirstChars(const std::string& s, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      if (chars == n) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

template <class Base>
class SimPeer : public Base {
 public:
  explicit SimPeer(SimControl& c) : c_(c) {}
  ~SimPeer() override { c_.alive = false; }
  void set_bounds(const platform::Rect& r) override { c_.bounds = r; }
  void set_text(const std::string& t) override { c_.text = t; }
  void set_label(const std::string& shown, int underline) override {
    c_.shown = shown;
    c_.underline = underline;
    ++c_.label_updates;
  }
  void set_visible(bool v) override { c_.visible = v; }
  void set_checked(bool v) override { c_.checked = v; }
  void set_item_index(int i) override { c_.item_index = i; }
  void set_selection(int start, int length) override {
    c_.sel_start = start;
    c_.sel_length = length;
  }
  void set_progress(int min, int max, int pos) override {
    c_.progress_min = min;
    c_.progress_max = max;
    c_.progress_pos = pos;
  }

 protected:
  SimControl& c_;
};

class SimFormPeer : public SimPeer<platform::FormPeer> {
 public:
  using SimPeer::SimPeer;
  void show() override {
    c_.visible = true;
    c_.shown_on_screen = true;
    ++c_.show_count;
    c_.topmost_now = c_.desc.topmost && c_.desktop->ModalDepth() == 0;
  }
  void hide() override {
    c_.visible = false;
    c_.shown_on_screen = false;
  }
  Point client_origin() override {
    ++c_.desktop->client_origin_queries;
    return c_.desktop->ClientOrigin();
  }
};

class SimBrowserPeer : public SimPeer<platform::BrowserPeer> {
 public:
  using SimPeer::SimPeer;
  bool navigate(const std::string& address) override {
    if (c_.desktop->refuse_navigation) return false;
    c_.desktop->Navigated(c_, address);
    return true;
  }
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

}  // namespace

// --- SimControl: the user's input -------------------------------------

bool SimControl::Interactive() const {
  if (!alive || !visible || desktop->ModalDepth() > 0) return false;
  for (const SimControl* p = parent; p; p = p->parent) {
    if (!p->alive || !p->visible) return false;
    if (p->desc.kind == platform::Kind::Form && !p->shown_on_screen) return false;
  }
  return desc.kind != platform::Kind::Form || shown_on_screen;
}

void SimControl::Click() {
  if (!Interactive()) return;
  if (desc.kind == platform::Kind::CheckBox) {
    checked = !checked;
    events->peer_checked_changed(checked);
  } else {
    events->peer_clicked();
  }
}

void SimControl::EditText(const std::string& new_text) {
  if (!Interactive()) return;
  text = new_text;
  if (desc.max_length > 0 && CharCount(text) > static_cast<size_t>(desc.max_length)) {
    text = FirstChars(text, static_cast<size_t>(desc.max_length));
  }
  events->peer_text_edited(text);
}

void SimControl::TypeChar(const std::string& utf8_char) {
  if (Interactive()) events->peer_char_typed(utf8_char);
}

void SimControl::Backspace() {
  if (Interactive()) events->peer_backspace();
}

void SimControl::Select(int start, int length) {
  if (!Interactive()) return;
  sel_start = start;
  sel_length = length;
  events->peer_selection_changed(start, length);
}

void SimControl::ChooseItem(int index) {
  if (Interactive()) events->peer_item_chosen(index);
}

void SimControl::RequestClose() {
  if (Interactive()) events->peer_close_requested();
}

// --- SimDesktop ----------------------------------------------------------

SimDesktop::SimDesktop() = default;
SimDesktop::~SimDesktop() = default;

void SimDesktop::Schedule(uint64_t time, std::function<void()> run) {
  queue_.emplace(std::make_pair(time, seq_++), std::move(run));
}

bool SimDesktop::Step(uint64_t limit) {
  if (queue_.empty()) return false;
  auto it = queue_.begin();
  if (it->first.first > limit) return false;
  auto run = std::move(it->second);
  now_ = std::max(now_, it->first.first);
  queue_.erase(it);
  run();
  return true;
}

void SimDesktop::Advance(uint64_t ms) {
  const uint64_t target = now_ + ms;
  while (Step(target)) {
  }
  now_ = std::max(now_, target);
}

bool SimDesktop::AdvanceUntil(uint64_t ms, const std::function<bool()>& pred) {
  const uint64_t target = now_ + ms;
  while (!pred() && Step(target)) {
  }
  if (pred()) return true;
  now_ = std::max(now_, target);
  return false;
}

void SimDesktop::After(uint64_t ms, std::function<void()> action) { Schedule(now_ + ms, std::move(action)); }

SimControl& SimDesktop::Control(const std::string& name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) throw SimStall{"no control named " + name};
  return *it->second;
}

bool SimDesktop::HasControl(const std::string& name) const { return by_name_.count(name) != 0; }

SimControl* SimDesktop::ParentOf(const std::string& name) { return Control(name).parent; }

SimControl* SimDesktop::FormOf(SimControl& c) {
  SimControl* p = &c;
  while (p->parent) p = p->parent;
  return p;
}

std::vector<PointerOp> SimDesktop::OpsOf(std::initializer_list<PointerOp::Kind> kinds) const {
  std::vector<PointerOp> out;
  for (const auto& op : ops_) {
    if (std::find(kinds.begin(), kinds.end(), op.kind) != kinds.end()) out.push_back(op);
  }
  return out;
}

SimControl& SimDesktop::NewControl(const ControlSpec& desc, platform::Peer* parent, PeerEvents* ev) {
  auto c = std::make_unique<SimControl>();
  c->desc = desc;
  c->events = ev;
  c->desktop = this;
  c->text = desc.text;
  c->shown = desc.text;
  c->underline = desc.underline;
  c->item_index = desc.item_index;
  c->bounds = desc.bounds;
  c->visible = desc.kind != platform::Kind::Form;
  if (parent) {
    auto it = by_peer_.find(parent);
    if (it != by_peer_.end()) c->parent = it->second;
  }
  SimControl& ref = *c;
  controls_.push_back(std::move(c));
  const SimControl* form = FormOf(ref);
  const std::string qualified = form == &ref ? desc.name : form->desc.name + "." + desc.name;
  creation_order_.push_back(qualified);
  by_name_[qualified] = &ref;
  by_name_.emplace(desc.name, &ref);  // the first of a name also answers to it alone
  return ref;
}

std::unique_ptr<platform::FormPeer> SimDesktop::create_form(const ControlSpec& desc, PeerEvents* ev) {
  SimControl& c = NewControl(desc, nullptr, ev);
  auto peer = std::make_unique<SimFormPeer>(c);
  by_peer_[peer.get()] = &c;
  return peer;
}

// Neither a control named so nor the children of a parent this desktop did
// not realise (a stub).
bool SimDesktop::Unrealised(const ControlSpec& desc, platform::Peer* parent) const {
  return unrealised.count(desc.name) > 0 || (parent && !by_peer_.count(parent));
}

namespace {

// What a desktop gives for a pane it cannot realise, when not null.
class StubBrowserPeer final : public platform::BrowserPeer {
 public:
  explicit StubBrowserPeer(SimDesktop& desktop) : desktop_(desktop) {}
  bool navigate(const std::string&) override { return false; }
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

}  // namespace

std::unique_ptr<platform::BrowserPeer> SimDesktop::create_browser(const ControlSpec& desc, platform::Peer* parent,
                                                                  PeerEvents* ev) {
  if (Unrealised(desc, parent)) {
    return unrealised_as_stubs ? std::make_unique<StubBrowserPeer>(*this) : nullptr;
  }
  SimControl& c = NewControl(desc, parent, ev);
  auto peer = std::make_unique<SimBrowserPeer>(c);
  by_peer_[peer.get()] = &c;
  return peer;
}

std::unique_ptr<platform::Peer> SimDesktop::create_control(const ControlSpec& desc, platform::Peer* parent,
                                                           PeerEvents* ev) {
  if (Unrealised(desc, parent)) return unrealised_as_stubs ? std::make_unique<platform::Peer>() : nullptr;
  SimControl& c = NewControl(desc, parent, ev);
  auto peer = std::make_unique<SimPeer<platform::Peer>>(c);
  by_peer_[peer.get()] = &c;
  return peer;
}

void SimDesktop::run_loop() {
  loop_running_ = true;
  if (on_main_loop) {
    auto driver = std::move(on_main_loop);
    on_main_loop = nullptr;
    driver();
    quit_ = true;  // the test is done with the program
  }
  const uint64_t limit = now_ + main_loop_limit_ms;
  while (!quit_) {
    if (!Step(limit)) throw SimStall{"the main loop ran past its limit"};
  }
  loop_running_ = false;
}

void SimDesktop::post(std::function<void()> task) { Schedule(now_, std::move(task)); }

void SimDesktop::ScheduleTick(platform::TimerId id, uint64_t due) {
  const uint64_t generation = timers_.at(id).generation;
  Schedule(due, [this, id, due, generation] {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.generation != generation) return;
    // Ticks missed while the thread was blocked come as one.
    uint64_t next = due + it->second.interval;
    if (next <= now_) next = now_ + it->second.interval;
    ScheduleTick(id, next);
    auto tick = it->second.tick;
    tick();
  });
}

platform::TimerId SimDesktop::start_timer(unsigned interval_ms, std::function<void()> tick) {
  if (timers_.size() >= timer_limit || interval_ms == 0) return 0;
  const platform::TimerId id = next_timer_++;
  timers_[id] = Timer{interval_ms, std::move(tick), ++timer_generation_};
  ScheduleTick(id, now_ + interval_ms);
  return id;
}

void SimDesktop::stop_timer(platform::TimerId id) { timers_.erase(id); }

std::vector<unsigned> SimDesktop::TimerIntervals() const {
  std::vector<unsigned> out;
  for (const auto& [id, t] : timers_) out.push_back(t.interval);
  return out;
}

std::vector<SimBox*> SimDesktop::OpenBoxes() {
  std::vector<SimBox*> out;
  for (auto& b : boxes_) {
    if (b.open) out.push_back(&b);
  }
  return out;
}

namespace {
// A box of a few lines, centred on the screen as the desktops place it.
platform::Rect BoxRect(const platform::Rect& screen) {
  constexpr int kWidth = 360, kHeight = 150;
  return {screen.left + (screen.width - kWidth) / 2, screen.top + (screen.height - kHeight) / 2, kWidth, kHeight};
}
}  // namespace

void SimDesktop::show_modeless_notice(const std::string& caption, const std::string& text) {
  close_modeless_notice();
  boxes_.push_back(SimBox{SimBox::Notice, caption, text, now_, 0, true, true, BoxRect(screen)});
  if (on_box) on_box(boxes_.back());
}

void SimDesktop::close_modeless_notice() {
  for (auto& box : boxes_) {
    if (box.modeless && box.open) {
      box.open = false;
      box.closed_at = now_;
    }
  }
}

void SimDesktop::ShowBox(SimBox::Kind kind, const std::string& caption, const std::string& text) {
  boxes_.push_back(SimBox{kind, caption, text, now_, 0, true, false, BoxRect(screen)});
  SimBox& box = boxes_.back();
  ++modal_depth_;
  for (auto& c : controls_) {
    if (c->desc.kind == platform::Kind::Form) c->topmost_now = false;
  }
  if (on_box) on_box(box);
  const uint64_t limit = box.opened_at + box_limit_ms;
  while (box.open) {
    if (!Step(limit)) throw SimStall{"a box was left open: " + box.text};
  }
  box.closed_at = now_;
  if (--modal_depth_ == 0) {
    for (auto& c : controls_) {
      if (c->desc.kind == platform::Kind::Form && c->alive) c->topmost_now = c->desc.topmost && c->shown_on_screen;
    }
  }
}

void SimDesktop::show_notice(const std::string& caption, const std::string& text) {
  ShowBox(SimBox::Notice, caption, text);
}

void SimDesktop::show_error(const std::string& caption, const std::string& text) {
  ShowBox(SimBox::Error, caption, text);
}

Point SimDesktop::cursor_pos() {
  ops_.push_back({PointerOp::Query, pointer_, now_, 0, {}});
  return pointer_;
}

void SimDesktop::set_cursor_pos(Point p) {
  pointer_ = p;
  ops_.push_back({PointerOp::Move, pointer_, now_, 0, {}});
}

platform::ClickSent SimDesktop::click_at(Point p, int clicks) {
  if (clicks_refused > 0) {
    --clicks_refused;
    if (click_refusal == platform::ClickSent::PointerOffTarget) set_cursor_pos(p);
    return click_refusal;
  }
  set_cursor_pos(p);
  for (int i = 0; i < clicks; ++i) {
    ops_.push_back({PointerOp::Down, pointer_, now_, 0, ShownPage()});
    ops_.push_back({PointerOp::Up, pointer_, now_, 0, ShownPage()});
    ++clicks_pressed;
  }
  last_click_at_ = now_;
  Astray astray = Astray::No;
  if (clicks_astray > 0) {
    --clicks_astray;
    astray = astray_clicks_lost ? Astray::Lost : Astray::Elsewhere;
  }
  unreported_clicks_.push_back(astray);
  return platform::ClickSent::Whole;
}

namespace {
bool Inside(const platform::Rect& r, Point p) {
  return p.x >= r.left && p.y >= r.top && p.x < r.left + r.width && p.y < r.top + r.height;
}
}  // namespace

platform::Session SimDesktop::SessionNow() const {
  if (session_disconnected) return platform::Session::Disconnected;
  return session_locked ? platform::Session::Locked : platform::Session::Own;
}

platform::PaneWindowState SimDesktop::WindowStateOf(SimControl& pane) {
  const SimControl* form = FormOf(pane);
  return {form->shown_on_screen, form->minimised, modal_depth_ == 0};
}

bool SimDesktop::OnVisibleArea(SimControl& pane, Point p) {
  // The pane's area on the screen, clipped to the form's client area.
  const SimControl* form = FormOf(pane);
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
    if (box.open && Inside(box.screen_rect, p)) return platform::Uppermost::OtherWindow;
  }
  return platform::Uppermost::Pane;
}

void SimDesktop::WhenInputDelivered(std::function<void()> done) {
  Schedule(std::max(now_, last_click_at_ + window_delivery_ms), std::move(done));
}

void SimDesktop::WhenInputReceived(std::function<void(const platform::InputReceipt&)> done) {
  platform::InputReceipt receipt;
  bool lost = false;
  for (Astray a : unreported_clicks_) {
    (a == Astray::No ? receipt.landed : receipt.missed) += 1;
    lost = lost || a == Astray::Lost;
  }
  unreported_clicks_.clear();
  const uint64_t at = lost ? last_click_at_ + platform::kLongestInputWaitMs : last_click_at_ + input_delivery_ms;
  Schedule(std::max(now_, at), [done = std::move(done), receipt] { done(receipt); });
}

void SimDesktop::pump_events(unsigned ms, const std::function<bool()>& done) {
  const uint64_t target = now_ + ms;
  while (!done() && Step(target)) {
  }
  if (!done()) now_ = std::max(now_, target);
}

bool SimDesktop::open_in_desktop_browser(const std::string& address) {
  desktop_browser_opens.push_back(address);
  return !desktop_browser_fails;
}

SimControl* SimDesktop::Pane() {
  for (auto& c : controls_) {
    if (c->desc.kind == platform::Kind::Browser && c->alive) return c.get();
  }
  return nullptr;
}

void SimDesktop::Navigated(SimControl& pane, const std::string& address) {
  navigations_.push_back(address);
  ops_.push_back({PointerOp::Navigate, pointer_, now_, 0, address});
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
  if (SimControl* pane = Pane()) pane->events->peer_load_started();
}

void SimDesktop::RaiseStatusText(const std::string& text) {
  if (SimControl* pane = Pane()) pane->events->peer_status_text(text);
}

void SimDesktop::FinishLoad() {
  if (loading_ && !navigations_.empty()) shown_page_ = navigations_.back();
  loading_ = false;
  if (SimControl* pane = Pane()) pane->events->peer_load_finished();
}

}  // namespace rediv::platform::sim
