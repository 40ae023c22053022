// A simulated desktop for tests: a virtual clock drives timers and posted
// tasks deterministically, a virtual pointer records every operation, the
// browser pane records navigations and lets a test raise its events, and
// modal boxes are visible to the test, which answers them while the loop
// (and so the timers) keeps running inside them.
//
// What this desktop implements ([x]); it keeps none of platform/backend.h's
// defaults:
// [x] Desktop: one screen the test sets (1920 x 1080 unless it says), other
//     programs' windows as rectangles covering it.
// [x] Event loop: virtual time only: timers, posted tasks and page loads run
//     when the test advances the clock; nothing waits on a real clock.
// [x] Pointer: the pointer and clicks are recorded operations; a test can
//     have clicks refused, and readings come back off by a set rounding.
//     Bursts are recorded. Clicks inside the program (InputMode::InPane)
//     unless the test says the desktop cannot.
// [x] Pointer moves (when_pointer_moves): told only when the test says the
//     desktop tells them; else the readout reads the pointer on its timer.
// [x] Keys: the user's keys are the test's (SimControl::Key, TypeChar,
//     Backspace) into a control that takes input; each is noted at its
//     virtual time.
// [x] Reach facts (ui/reach.h decides): the session as the test sets it; the
//     main form shown, minimised, taking input unless a box is open; the
//     pane's area on the client area; the screen; a covering window or an
//     open box uppermost at the point, else the pane.
// [x] Clicks landed: after input_delivery_ms, unless the test sends them
//     astray (taken elsewhere, or never taken until kLongestInputWaitMs).
// [x] Browser pane: loads nothing: navigations are recorded and the test
//     raises the engine's events (or lets each navigation load by itself);
//     the document a load shows is the address, unless the test serves another.
// [x] Client origin: the one the test sets; each query is counted.
// [x] Boxes: answered by the test; a box nobody answers stops the run. Modal
//     boxes take the forms out of the always-on-top band while open; the
//     next-fight notice is modeless.
// [x] Window place: a form is in the always-on-top band when it asks, is
//     shown and no box is open; it lies where the test says.
// [x] Pointer claim: one per SimDisplay, which tests share between desktops
//     to play programs on one display; a desktop holds it until it is
//     destroyed (its process ends).
// [x] Keep awake: every call is recorded.
// [x] Attention: every request is recorded, and whether one stands now.
// [x] Unrealised controls: the test names controls to leave unrealised, given
//     as null or as stubs, as a desktop may.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace rediv::platform::sim {

using platform::Point;

// Thrown when the simulation cannot go on (a box nobody answers, a loop that
// runs past its limit). Not a std::exception, so the program under test
// cannot swallow it.
struct SimStall {
  std::string what;
};

struct PointerOp {
  // PaneDown, PaneUp: made inside the program for the pane (InputMode::InPane),
  // at a screen point; the pointer stays where it is.
  enum Kind { Query, Move, Down, Up, Sleep, Navigate, PaneDown, PaneUp } kind;
  Point at;            // the pointer position the operation acted at (PaneDown, PaneUp: the point aimed at)
  uint64_t time = 0;   // virtual ms
  unsigned ms = 0;     // Sleep
  std::string address; // Navigate; Down and Up: the page shown then ("" while one loads)
};

struct SimBox {
  enum Kind { Notice, Error } kind;
  std::string caption;
  std::string text;
  uint64_t opened_at = 0;
  uint64_t closed_at = 0;
  bool open = true;
  bool modeless = false;   // shown without disabling anything; the program went on
  platform::Rect screen_rect;  // where it lies on the screen
  void Ok() { open = false; }
};

class SimDesktop;

// What programs on one display share: who holds the pointer's claim.
struct SimDisplay {
  const SimDesktop* pointer_claimed_by = nullptr;
};

// The recorded state of one native control.
struct SimControl {
  platform::ControlSpec desc;
  platform::PeerEvents* events = nullptr;
  SimDesktop* desktop = nullptr;
  SimControl* parent = nullptr;
  bool alive = true;
  std::string text;
  std::string shown;  // labels: the text as drawn
  int underline = -1;
  bool visible = true;
  bool checked = false;
  int item_index = -1;
  int sel_start = 0;
  int sel_length = 0;
  int progress_min = 0, progress_max = 100, progress_pos = 0;
  platform::Rect bounds;
  int label_updates = 0;  // how often a label was redrawn
  bool shown_on_screen = false;  // forms
  int show_count = 0;            // forms
  bool topmost_now = false;      // forms: in the always-on-top band now
  bool minimised = false;        // forms: iconified by the user

  // User input, as the desktop would deliver it. Input to a control whose
  // window is disabled (a box is open) or hidden is dropped, as on a desktop.
  bool Interactive() const;
  // What the control shows: a label's drawn text, else its text.
  std::string ShownText() const { return desc.kind == platform::Kind::Label ? shown : text; }
  void Click();                              // buttons; check boxes toggle
  void EditText(const std::string& text);    // edit boxes: the user's new text
  void TypeChar(const std::string& utf8_char);  // combo box
  void Backspace();                          // combo box
  // A key pressed while this control has the keyboard (the pane's page, a
  // box of the panel) that changes nothing the program is told of.
  void Key();
  void Select(int start, int length);        // combo box: the user selects or moves the caret
  void ChooseItem(int index);                // combo box list
  void RequestClose();                       // forms
};

class SimDesktop : public platform::Backend {
 public:
  SimDesktop();
  ~SimDesktop() override;

  // --- Test side -------------------------------------------------------
  uint64_t Now() const { return now_; }
  // Runs everything that falls due in the next ms of virtual time.
  void Advance(uint64_t ms);
  // Runs events until pred() holds, at most ms of virtual time.
  bool AdvanceUntil(uint64_t ms, const std::function<bool()>& pred);
  // Schedules a test action at a virtual time from now.
  void After(uint64_t ms, std::function<void()> action);

  SimControl& Control(const std::string& name);
  bool HasControl(const std::string& name) const;
  // Creation order of every control peer, by name.
  const std::vector<std::string>& CreationOrder() const { return creation_order_; }
  SimControl* ParentOf(const std::string& name);

  // The monitor, and other programs' windows lying over the main window.
  platform::Rect screen{0, 0, 1920, 1080};
  std::vector<platform::Rect> covering;
  // How long after a click the page has taken it (input_delivery_ms), and
  // the pane's window has been handed it (window_delivery_ms: a window
  // manager that grabs the press holds the rest back meanwhile).
  uint64_t input_delivery_ms = 0;
  uint64_t window_delivery_ms = 0;
  // The next this many clicks go astray: the page takes them elsewhere (known
  // once delivered) or, when astray_clicks_lost, never (known when the wait
  // runs out).
  int clicks_astray = 0;
  bool astray_clicks_lost = false;
  int clicks_pressed = 0;  // presses made, all told
  // Whether this desktop can make clicks inside the program, and the mode set.
  bool clicks_in_pane_available = true;
  platform::InputMode input_mode = platform::InputMode::RealPointer;
  // The next this many clicks are not made: the desktop answers
  // click_refusal (PointerOffTarget: the pointer moved, nothing pressed;
  // Refused: nothing happened).
  int clicks_refused = 0;
  platform::ClickSent click_refusal = platform::ClickSent::PointerOffTarget;
  // The session's input goes elsewhere (locked, the secure desktop, a
  // screen saver) or nowhere (a disconnected remote session).
  bool session_locked = false;
  bool screen_saver_running = false;
  bool session_disconnected = false;

  void SetClientOrigin(Point origin) { client_origin_ = origin; }
  Point ClientOrigin() const { return client_origin_; }
  int client_origin_queries = 0;

  // A desktop that maps points with rounding reads the pointer back on a
  // grid this coarse (a point put between reads as the one before it), and
  // takes a reading this many pixels off in each direction as the point put.
  int readback_grid = 1;
  int readback_slack = 0;
  // The display this desktop's program runs on; give two desktops the same
  // one to play two programs on one display.
  std::shared_ptr<SimDisplay> display = std::make_shared<SimDisplay>();
  int pointer_claims_asked = 0;
  bool HoldsPointerClaim() const { return display->pointer_claimed_by == this; }

  // Whether the desktop tells of the pointer's moves (when_pointer_moves):
  // each move, the user's or the program's, is then told from the loop at
  // the virtual time it is made. Off by default, as the readout's timer
  // is the one way every desktop has.
  bool tells_pointer_moves = false;
  // The user moves the mouse.
  void MoveUserPointer(Point p) {
    pointer_ = p;
    PointerMoved();
  }
  Point PointerPos() const { return pointer_; }
  const std::vector<PointerOp>& Ops() const { return ops_; }
  // Told of each operation as the program makes it (from inside its call).
  std::function<void(const PointerOp&)> on_op;
  void ClearOps() { ops_.clear(); }
  std::vector<PointerOp> OpsOf(std::initializer_list<PointerOp::Kind> kinds) const;

  // Browser pane: navigations in order (the addresses the pane was handed);
  // raise its events as the engine would (delivered at once, as from the loop).
  const std::vector<std::string>& Navigations() const { return navigations_; }
  bool refuse_navigation = false;
  void RaiseProgress(int32_t progress, int32_t max);
  void RaiseStatusText(const std::string& text);
  void FinishLoad();     // the newest load has ended
  void StartPageLoad();  // the page begins a load of its own (a link, a script)
  // The page opens another of its own (a link, a form sent), shown at once.
  void PageOpens(const std::string& address);
  // The page the pane shows: the last navigation once it has finished; ""
  // while a navigation is still loading (a press then lands on no page for sure).
  const std::string& ShownPage() const { return loading_ ? no_page_ : shown_page_; }
  // What a load of an address shows once it has finished: by default the
  // address itself, answered 200; a test can redirect it (a login page),
  // fail it (the engine's error page) or answer it with an HTTP error.
  std::function<platform::PaneDocument(const std::string& address)> serve;
  // The document the pane shows: none while a load is on its way.
  platform::PaneDocument DocumentShown() const { return loading_ ? platform::PaneDocument{} : document_; }
  // When set, every navigation loads by itself: progress 10 of 100 at once,
  // 60 of 100 half-way, and finished after load_ms.
  void SetPageLoadTime(std::optional<uint64_t> load_ms) { page_load_ms_ = load_ms; }

  // Controls (by name) this desktop does not realise, answered as a desktop
  // may (see Backend in platform/backend.h): with null, or with stubs.
  std::set<std::string> unrealised;
  bool unrealised_as_stubs = false;

  // Boxes: every box shown, in order; the ones open now.
  const std::deque<SimBox>& Boxes() const { return boxes_; }
  std::vector<SimBox*> OpenBoxes();
  // Called when a box opens; it may answer at once, schedule an answer with
  // After(), or run the loop with Advance() and then answer.
  std::function<void(SimBox&)> on_box;
  // How long a box may stay open (virtual time) before the run is stopped.
  uint64_t box_limit_ms = 24ull * 3600 * 1000;
  int ModalDepth() const { return modal_depth_; }

  // The main loop runs this when it starts (the test drives the program from
  // inside the loop), and stops when the main window closes.
  std::function<void()> on_main_loop;
  uint64_t main_loop_limit_ms = 24ull * 3600 * 1000;
  bool LoopRunning() const { return loop_running_; }
  // The desktop asks the program to end, as from the loop: a signal (now
  // false) or the session ending (now: the process is gone once the
  // program's answer returns). Whether the loop was then told to quit.
  void AskToEnd(bool now);
  // A signal comes at this very moment, whatever the program is doing (a
  // test may call it from inside the program's own call): noted at once,
  // as a signal handler notes it, and told from the loop later.
  void SignalToEnd();
  bool Quitting() const { return quit_; }

  // Every set_burst call: on or off, and how many pointer operations there
  // were by then.
  struct BurstCall {
    bool on;
    size_t ops_before;
  };
  std::vector<BurstCall> burst_calls;

  // Every keep_awake call, in order, and whether the desktop is kept awake now.
  std::vector<bool> keep_awake_calls;
  bool KeptAwake() const { return !keep_awake_calls.empty() && keep_awake_calls.back(); }

  // Every request_attention's text, in order, and whether one stands now.
  std::vector<std::string> attention_requests;
  bool attention_wanted = false;

  std::vector<std::string> desktop_browser_opens;
  bool desktop_browser_fails = false;
  std::vector<std::string> fatal_messages;
  std::string title;
  size_t timer_limit = 1000;  // more live timers than this cannot be had
  size_t LiveTimers() const { return timers_.size(); }
  // Interval of the live timer whose ticks run fn-owner; for tests of timers.
  std::vector<unsigned> TimerIntervals() const;

  // --- Backend ---------------------------------------------------------
  std::unique_ptr<platform::FormPeer> create_form(const platform::ControlSpec&, platform::PeerEvents*) override;
  std::unique_ptr<platform::BrowserPeer> create_browser(const platform::ControlSpec&, platform::Peer*,
                                                        platform::PeerEvents*) override;
  std::unique_ptr<platform::Peer> create_control(const platform::ControlSpec&, platform::Peer*,
                                                 platform::PeerEvents*) override;
  void set_title(const std::string& t) override { title = t; }
  void run_loop() override;
  void quit() override { quit_ = true; }
  void set_end_asked(std::function<void(bool now)> asked) override { end_asked_ = std::move(asked); }
  bool end_asked_pending() override { return end_signalled_; }
  void post(std::function<void()> task) override;
  platform::TimerId start_timer(unsigned interval_ms, std::function<void()> tick) override;
  void stop_timer(platform::TimerId id) override;
  void show_notice(const std::string& caption, const std::string& text) override;
  void show_error(const std::string& caption, const std::string& text) override;
  void show_modeless_notice(const std::string& caption, const std::string& text) override;
  void close_modeless_notice() override;
  Point cursor_pos() override;
  void set_cursor_pos(Point p) override;
  bool stands_where_put(Point read, Point put) override;
  bool move_pointer_from(Point expected, Point to) override;
  platform::ClickSent click_from(Point expected, Point at, int clicks) override;
  platform::ClickSent click_at(Point screen, int clicks) override;
  bool set_input_mode(platform::InputMode mode) override {
    if (mode == platform::InputMode::InPane && !clicks_in_pane_available) return false;
    input_mode = mode;
    return true;
  }
  bool claim_pointer() override;
  void pump_events(unsigned ms, const std::function<bool()>& done) override;
  uint64_t now_ms() override { return now_; }
  std::optional<uint64_t> last_key_ms() override { return last_key_; }
  void KeyPressed() { last_key_ = now_; }  // by the controls
  void keep_awake(bool on) override { keep_awake_calls.push_back(on); }
  void set_burst(bool on) override { burst_calls.push_back({on, ops_.size()}); }
  void request_attention(const std::string&, const std::string& text) override {
    attention_requests.push_back(text);
    attention_wanted = true;
  }
  void end_attention() override { attention_wanted = false; }
  bool when_pointer_moves(std::function<void()> moved) override;
  bool open_in_desktop_browser(const std::string& address) override;
  void report_fatal(const std::string& message) override { fatal_messages.push_back(message); }

  // Used by the peers.
  SimControl& NewControl(const platform::ControlSpec& desc, platform::Peer* parent, platform::PeerEvents* ev);
  void Navigated(SimControl& pane, const std::string& address);
  platform::Session SessionNow() const;
  platform::PaneWindowState WindowStateOf(SimControl& pane);
  bool OnVisibleArea(SimControl& pane, Point screen);
  bool OnMonitor(Point screen) const;
  platform::Uppermost UppermostAt(Point screen) const;
  void WhenInputReceived(std::function<void(const platform::InputReceipt&)> done);
  void WhenInputDelivered(std::function<void()> done);
  SimControl* FormOf(SimControl& c);

 private:
  struct Event {
    uint64_t time;
    uint64_t seq;
    std::function<void()> run;
  };
  struct Timer {
    unsigned interval;
    std::function<void()> tick;
    uint64_t generation;
  };
  void Schedule(uint64_t time, std::function<void()> run);
  Point Reading() const;  // the pointer as the desktop reads it back
  void Record(PointerOp op);
  void PointerMoved();
  void ScheduleTick(platform::TimerId id, uint64_t due);
  // Runs the next event due no later than limit; false when there is none.
  bool Step(uint64_t limit);
  void ShowBox(SimBox::Kind kind, const std::string& caption, const std::string& text);
  SimControl* Pane();
  bool Unrealised(const platform::ControlSpec& desc, platform::Peer* parent) const;

  uint64_t now_ = 0;
  std::optional<uint64_t> last_key_;
  uint64_t seq_ = 0;
  std::multimap<std::pair<uint64_t, uint64_t>, std::function<void()>> queue_;
  std::map<platform::TimerId, Timer> timers_;
  platform::TimerId next_timer_ = 1;
  uint64_t timer_generation_ = 0;
  std::deque<std::unique_ptr<SimControl>> controls_;
  std::vector<std::string> creation_order_;
  std::map<std::string, SimControl*> by_name_;
  std::map<platform::Peer*, SimControl*> by_peer_;
  Point client_origin_{34, 203};
  Point pointer_{500, 400};
  std::vector<PointerOp> ops_;
  std::function<void()> pointer_moved_;
  std::vector<std::string> navigations_;
  std::optional<uint64_t> page_load_ms_;
  uint64_t load_generation_ = 0;
  std::deque<SimBox> boxes_;
  uint64_t last_click_at_ = 0;
  enum class Astray { No, Elsewhere, Lost };
  std::vector<Astray> unreported_clicks_;  // since the last WhenInputReceived
  bool loading_ = false;
  std::string shown_page_;
  platform::PaneDocument document_;
  const std::string no_page_;
  int modal_depth_ = 0;
  bool quit_ = false;
  std::function<void(bool now)> end_asked_;
  bool end_signalled_ = false;
  bool loop_running_ = false;
};

}  // namespace rediv::platform::sim
