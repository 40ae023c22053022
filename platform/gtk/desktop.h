// The Linux desktop: GTK 3 windows, a WebKitGTK browser pane and the real
// pointer through XTest.
//
// What this desktop implements ([x]), the defaults of platform/backend.h it
// keeps ([ ], with what the default does), and where the desktop decides:
// [x] Desktop: X11 with the real pointer (forced under Wayland, through
//     Xwayland); one window pixel is one screen pixel (the window scale is
//     pinned to 1). Clicks inside the program: Wayland too, where the session
//     has it (display_choice.h); then no X request is made, the readout is the
//     pointer over the program's own windows, in their coordinates, and every
//     window's origin is where GDK has it.
// [x] Event loop: GLib's default main context; posted tasks and timers are
//     its sources, modal boxes run nested loops on it, the clock is GLib's
//     monotonic one.
// [x] Pointer: moves and clicks through XTest on GDK's own X connection; they
//     go to the server with the next request the program waits for (a reading
//     of the pointer, say) or when the loop next turns. During a burst a
//     reading waits busily for its reply. Clicks inside the program
//     (InputMode::InPane): GDK button events for the web view's own window,
//     handed to gtk_main_do_event at once; the X server hears of none of them.
// [x] Look and move as one step (move_pointer_from, click_from): the
//     reading and the move inside one X server grab.
// [ ] Pointer read back (stands_where_put): not there (the default takes the
//     pointer as the program's only where it was put; nothing rounds here).
// [x] Pointer moves (when_pointer_moves): XInput 2 raw motion events on the
//     root window, from whatever moves the pointer (XTest included); on
//     native Wayland, the motion events of the program's own windows; an X
//     server without XInput 2 tells none (the readout then reads on its
//     timer, and says so).
// [x] Keys: every key press a form's window is handed, seen on the window
//     before the widget with the keyboard, the web view included (tried on
//     X11; GDK hands Wayland's keys the same way); the program makes no keys
//     of its own.
// [x] Session (session()): locked as systemd-logind's LockedHint of the
//     program's session says, a screen saver running as
//     org.freedesktop.ScreenSaver or org.gnome.ScreenSaver says (kept from
//     their signals, session_watch.h; a service that does not answer tells
//     nothing, and the session counts as the user's). Never Disconnected:
//     nothing here tells of a session without a screen.
// [x] Reach facts (ui/reach.h decides, beside the session): the main window
//     shown, iconified, taking input (no GTK grab of a modal box or an open
//     list elsewhere); the pane's visible area; the monitors; the X server's
//     uppermost top-level at the point, the main window's own (its frame under
//     a window manager) or another (a screen locker's window over the screen
//     too, such as i3lock's, which tells logind nothing).
// [x] Clicks landed: once the page in the pane has handled each of its
//     presses and releases at the point aimed at (a script of the program's
//     own reports each one); one the page took elsewhere, or not within
//     kLongestInputWaitMs, is missed.
// [x] Browser pane: a WebKitGTK web view in an ephemeral web context; its
//     events reach the program from the loop, never inside navigate().
// [x] Document shown (document()): the address committed to, the main
//     resource's HTTP status, and whether it is the engine's error page.
// [x] Client origin: asked of the X server at each configure event and
//     whenever the last answer is older than 100 ms, not taken from the window
//     manager's configure events (weston's are off by its frame, or missing).
// [x] Boxes: the next-fight notice is a modeless window above the main window
//     (transient for it, kept above); the other boxes are modal, and the
//     program's windows leave the always-on-top band while one is open. A
//     box shown while none of the program's windows is (the first notice) is
//     kept above, so that another program's window kept on top hides none.
// [x] Window place: always on top and the position of windows are requests:
//     the window manager, where there is one, decides.
// [x] Pointer claim: an X selection per screen, owned by a window of the
//     program's own (pointer_claim.h); Wayland has no pointer to claim.
// [x] Keep awake: the session's screen saver inhibit
//     (org.freedesktop.ScreenSaver), else the X server's MIT-SCREEN-SAVER
//     suspend (none on Wayland).
// [x] Attention: the main window's urgency hint (X11; cleared when the window
//     becomes active, or at end_attention) and a desktop notification where
//     the session bus has a notification server.
// [x] Unrealised controls: a control with no window to live in is a stub (a
//     pane that navigates nowhere and is never reached).
#pragma once

#include "platform/backend.h"
#include "platform/gtk/attention.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/keep_awake.h"
#include "platform/gtk/key_watch.h"
#include "platform/gtk/modal_boxes.h"
#include "platform/gtk/window_list.h"
#include "platform/gtk/pointer.h"
#include "platform/gtk/pointer_claim.h"
#include "platform/gtk/pointer_motion.h"
#include "platform/gtk/session_watch.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace rediv::platform::gtk {

class GtkDesktop final : public platform::Backend {
 public:
  explicit GtkDesktop(_XDisplay* display)
      : pointer_(display), motion_(display), modeless_(windows_), claim_(display) {}
  ~GtkDesktop() override;

  std::unique_ptr<platform::FormPeer> create_form(const platform::ControlSpec&, platform::PeerEvents*) override;
  std::unique_ptr<platform::BrowserPeer> create_browser(const platform::ControlSpec&, platform::Peer* parent,
                                                        platform::PeerEvents*) override;
  std::unique_ptr<platform::Peer> create_control(const platform::ControlSpec&, platform::Peer* parent,
                                                 platform::PeerEvents*) override;
  void set_title(const std::string& title) override;

  void run_loop() override { loop_.run(); }
  void quit() override { loop_.quit(); }
  void set_end_asked(std::function<void(bool now)> asked) override {
    loop_.set_end_asked(asked ? std::function<void()>([asked] { asked(false); }) : nullptr);
  }
  bool end_asked_pending() override { return loop_.end_signalled(); }
  void post(std::function<void()> task) override { loop_.post(std::move(task)); }
  platform::TimerId start_timer(unsigned interval_ms, std::function<void()> tick) override {
    return loop_.start_timer(interval_ms, std::move(tick));
  }
  void stop_timer(platform::TimerId id) override { loop_.stop_timer(id); }

  void show_notice(const std::string& caption, const std::string& text) override;
  void show_error(const std::string& caption, const std::string& text) override;
  void show_modeless_notice(const std::string& caption, const std::string& text) override {
    modeless_.show(caption, text);
  }
  void close_modeless_notice() override { modeless_.close(); }

  platform::Point cursor_pos() override { return pointer_.position(); }
  void set_cursor_pos(platform::Point screen) override { pointer_.move_to(screen); }
  platform::ClickSent click_at(platform::Point screen, int clicks) override { return pointer_.click_at(screen, clicks); }
  platform::ClickSent click_from(platform::Point expected, platform::Point screen, int clicks) override {
    return pointer_.click_from(expected, screen, clicks);
  }
  bool move_pointer_from(platform::Point expected, platform::Point to) override { return pointer_.move_from(expected, to); }
  void set_burst(bool on) override { pointer_.set_burst(on); }
  bool when_pointer_moves(std::function<void()> moved) override { return motion_.watch(std::move(moved)); }
  bool set_input_mode(platform::InputMode mode) override {
    pointer_.set_input_mode(mode);
    return true;
  }

  bool claim_pointer() override { return claim_.take(); }
  void pump_events(unsigned ms, const std::function<bool()>& done) override { loop_.pump(ms, done); }
  uint64_t now_ms() override;
  std::optional<uint64_t> last_key_ms() override;

  void keep_awake(bool on) override { awake_.set(on); }
  void request_attention(const std::string& title, const std::string& text) override {
    attention_.request(windows_.main_window(), title, text);
  }
  void end_attention() override { attention_.end(); }
  bool open_in_desktop_browser(const std::string& address) override;
  void report_fatal(const std::string& message) override;

 private:
  WebKitWebContext* web_context();

  EventLoop loop_;
  XPointer pointer_;
  PointerMotion motion_;
  WindowList windows_;
  KeyWatch keys_;
  ModelessNotice modeless_;
  WebKitWebContext* web_context_ = nullptr;
  bool titled_ = false;
  KeepAwake awake_;
  SessionWatch session_;
  Attention attention_;
  PointerClaim claim_;
};

}  // namespace rediv::platform::gtk
