// The Windows desktop: the application window that owns the taskbar button,
// the message loop, timers, posted tasks, modal boxes and the pointer.
//
// What this desktop implements ([x]), the defaults of platform/backend.h it
// keeps ([ ], with what the default does), and where the desktop decides:
// [x] Desktop: 32-bit Win32 (mingw-w64 i686), common controls 6 through the
//     manifest; an application window that never shows owns the program's
//     windows and its taskbar button.
// [x] Event loop: the UI thread's message loop; pumps and boxes handle the
//     same messages the same way, posted tasks and timers are messages of the
//     application window, the clock is GetTickCount64.
// [x] Pointer: a click moves the pointer, checks that it stands at the point,
//     and then travels with the move again as one SendInput batch. Clicks
//     inside the program (InputMode::InPane): the mouse messages of a real
//     click, posted to the engine's input window under the point; the
//     pointer is neither moved nor read.
// [x] Pointer read back (stands_where_put): as far off as the monitor's
//     scaling may read a point back still counts as where it was put
//     (slack_at, scaling.h).
// [ ] Look and move as one step (move_pointer_from, click_from): not there
//     (the default reads the pointer and then moves it: a move of the
//     user's between the two goes unseen).
// [ ] Burst (set_burst): not there (the default does nothing; each reading
//     is as fast outside a turn).
// [x] Pointer moves (when_pointer_moves): the mouse's raw input, in the
//     background too (every mouse and SendInput's moves, anywhere on the
//     screen; not SetCursorPos); where it cannot be had, none (the readout
//     then reads on its timer, and says so).
// [x] Keys: every key-down message a loop of the program takes for a window
//     of a form (the WebBrowser control's own windows included); the
//     program makes no keys of its own.
// [x] Session (session()): the session's input desktop, the user's or not
//     (locked, the secure desktop), a screen saver running, or no session
//     (disconnected), as session_watch.h keeps them.
// [x] Reach facts (ui/reach.h decides, beside the session): the main window
//     shown, minimised, enabled; the
//     pane's part of the client area; the monitors' work areas; the window
//     WindowFromPoint finds at the point, the pane's or another.
// [x] Clicks landed: a mouse hook (the real pointer's) or a message hook
//     (clicks inside the program) sees each press and release taken from the
//     queue, and a click landed when the pane's window took them all at the
//     point aimed at; one not taken within kLongestInputWaitMs is missed.
// [x] Browser pane: the system WebBrowser control hosted in place (OLE), its
//     events delivered from the loop with the engine's own values.
// [x] Document shown (document()): the load events' facts, with the
//     control's own address once the load has ended (pane_events.h).
// [x] Client origin: ClientToScreen of the form's window, asked each time.
// [x] Boxes: modal boxes disable the program's windows and take them out of
//     the always-on-top band while open; the next-fight notice is modeless.
//     Under Wine (where it is tested) owned windows stay topmost whatever
//     they ask, so leaving the band while a box is open is not seen there.
// [x] Window place: the main window fits its monitor's work area, again after
//     a display change; always on top is WS_EX_TOPMOST.
// [x] Pointer claim: a named mutex of the session (pointer_claim.h).
// [x] Keep awake: the display and the system stay awake through the thread's
//     execution state.
// [x] Attention: the taskbar button flashes until the program comes to the
//     front, as for a box that waits, or until end_attention.
// [x] Unrealised controls: a control whose window cannot be made, or whose
//     parent has none, is null.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/gdi_cache.h"
#include "platform/win32/pointer.h"
#include "platform/win32/pointer_claim.h"
#include "platform/win32/pointer_motion.h"
#include "platform/win32/session_watch.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class Win32Backend final : public Backend {
 public:
  // Null when the desktop cannot give what the program needs (already told).
  static std::unique_ptr<Win32Backend> create();
  ~Win32Backend() override;

  std::unique_ptr<FormPeer> create_form(const ControlSpec&, PeerEvents*) override;
  std::unique_ptr<BrowserPeer> create_browser(const ControlSpec&, Peer* parent, PeerEvents*) override;
  std::unique_ptr<Peer> create_control(const ControlSpec&, Peer* parent, PeerEvents*) override;
  void set_title(const std::string&) override;

  void run_loop() override;
  void quit() override;
  void set_end_asked(std::function<void(bool now)> asked) override { end_asked_ = std::move(asked); }
  bool end_asked_pending() override;
  void post(std::function<void()> task) override;
  TimerId start_timer(unsigned interval_ms, std::function<void()> tick) override;
  void stop_timer(TimerId) override;

  void show_notice(const std::string& caption, const std::string& text) override;
  void show_error(const std::string& caption, const std::string& text) override;
  void show_modeless_notice(const std::string& caption, const std::string& text) override;
  void close_modeless_notice() override;

  Point cursor_pos() override;
  void set_cursor_pos(Point) override;
  bool stands_where_put(Point read, Point put) override;
  ClickSent click_at(Point screen, int clicks) override;
  bool set_input_mode(InputMode mode) override;
  bool claim_pointer() override { return claim_.take(); }
  bool when_pointer_moves(std::function<void()> moved) override;
  void pump_events(unsigned ms, const std::function<bool()>& done) override;
  uint64_t now_ms() override;
  std::optional<uint64_t> last_key_ms() override { return last_key_ms_; }

  void keep_awake(bool on) override;  // keep_awake.cpp
  void request_attention(const std::string& title, const std::string& text) override;
  void end_attention() override { stop_flashing(); }
  bool open_in_desktop_browser(const std::string& address) override;
  void report_fatal(const std::string& message) override;

  // For the peers.
  HINSTANCE instance() const { return instance_; }
  HWND app_window() const { return app_window_; }
  GdiCache& gdi() { return gdi_; }
  int next_control_id() { return next_control_id_++; }
  void form_created(HWND form);
  void form_destroyed(HWND form);
  void form_shown();
  void form_activated(HWND form);
  // Keyboard messages meant for an embedded object go through it first; it
  // says what becomes of them.
  enum class KeyRoute {
    NotMine,   // as any other message (dialog navigation included)
    Consumed,  // handled by the filter
    Window,    // straight to the window, past the dialog navigation
  };
  using KeyFilter = std::function<KeyRoute(MSG&)>;
  void add_key_filter(void* owner, KeyFilter filter);
  void remove_key_filter(void* owner);

  PointerInput& pointer() { return *pointer_; }
  // Whether the session takes the program's input now (see SessionWatch).
  Session session() const { return session_ ? session_->state() : Session::Own; }
  void modeless_notice_gone(HWND box);
  // A modal box is about to wait for the user. When another program is in
  // front, the taskbar button flashes, once for the box, until the program
  // comes to the front.
  void box_waits();
  // The window's place was moved to fit its monitor but it does not fit
  // whole: the user is told once, from the loop, after it is first shown.
  void window_cut_off(const Rect& outer, const Rect& work);

  // One message of any loop of the program (the main one, a pump, a box's).
  void handle_message(MSG& msg);
  // The window a modal box should stay above.
  HWND box_owner() const;
  std::string caption_for_fatal() const;
  // The application window's message that tells of the console's closing.
  static constexpr UINT kConsoleClosing = WM_APP + 2;

 private:
  // The application window's message that runs the posted tasks.
  static constexpr UINT kRunTasks = WM_APP + 1;

  Win32Backend() = default;
  bool init();
  static LRESULT CALLBACK app_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT on_app_message(UINT, WPARAM, LPARAM);
  void run_next_task();
  // The desktop's requests to end (session_end.cpp).
  void watch_for_end();
  void stop_watching_for_end();
  void tell_end(bool now);
  LRESULT on_end_message(UINT msg, WPARAM wp);
  void run_timer(UINT_PTR id);
  void stop_flashing();
  bool is_own_form(HWND w) const;

  HINSTANCE instance_ = nullptr;
  HWND app_window_ = nullptr;
  bool ole_ready_ = false;
  bool app_window_shown_ = false;
  std::string title_;
  GdiCache gdi_;
  int next_control_id_ = 100;
  std::vector<HWND> forms_;
  HWND last_active_form_ = nullptr;

  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;

  TimerId next_timer_ = 1;
  std::map<TimerId, std::shared_ptr<std::function<void()>>> timers_;

  std::vector<std::pair<void*, KeyFilter>> key_filters_;
  bool awake_ = false;
  InputMode input_mode_ = InputMode::RealPointer;
  std::unique_ptr<PointerInput> pointer_;
  std::unique_ptr<PointerMotion> motion_;
  std::unique_ptr<SessionWatch> session_;
  PointerClaim claim_;
  HWND modeless_notice_ = nullptr;
  bool told_cut_off_ = false;
  bool flashing_ = false;
  std::optional<uint64_t> last_key_ms_;
  std::function<void(bool now)> end_asked_;
};

}  // namespace rediv::platform::win32
