// The one interface between the program's widget layer and a desktop.
//
// The widget layer (ui/) owns every control's state and behaviour; a backend
// only realises controls as native peers, delivers the user's input and the
// browser pane's events back through PeerEvents, and provides the loop,
// timers, modal boxes and the pointer. Backends never include ui/ headers.
// All text is UTF-8. Every callback into PeerEvents and every timer tick is
// made from the backend's event loop on the one UI thread, never from inside
// a call the widget layer made (create_*, navigate, set_*).
//
// Clicks come in one of two ways (Backend::set_input_mode), chosen once at
// start: with the user's real pointer (the default: click_at moves it there
// and presses), or made inside the program for the browser pane (the
// pointer is never moved and plays no part; a window over the pane does not
// take them). Either way the page's own record tells where a click landed
// (BrowserPeer::when_input_received).
//
// A virtual with a body here is a default a backend may keep: each backend's
// desktop.h opens with its list of features, "[x]" for what it implements
// and "[ ]" for a default it keeps, named with the function. Peer's setters
// are the exception: a control of a kind without that property ignores it,
// and each backend realises each setter for the kinds that have it.
// tools/backend_features.py checks both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rediv::platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Kind {
  Form,
  Label,
  Edit,
  CheckBox,
  ComboBox,
  Button,
  SpeedButton,
  Panel,
  Memo,
  Image,
  ProgressBar,
  Browser,
};

enum class SysColor { None, ButtonFace, GrayText, Window };

struct Color {
  SysColor sys = SysColor::None;  // a system colour, or None for rgb
  uint32_t rgb = 0;               // 0xRRGGBB
  bool is_set = false;            // false: the control's own default
  friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
  std::string family = "Arial";
  int height_px = 12;
  bool bold = true;
  uint32_t rgb = 0x800000;  // maroon
  friend bool operator==(const Font&, const Font&) = default;
};

// Everything a backend needs to create one native peer. Bounds are relative to
// the parent's client area (the form's, or a panel's for its children).
struct ControlSpec {
  Kind kind = Kind::Label;
  std::string name;   // "Edit1", "Form1", ...
  Rect bounds;        // for a form: outer left/top, client width/height
  std::string text;   // caption / text; for a memo its lines joined by "\r\n"
  int underline = -1; // labels: byte index in text of the accelerator char
  Font font;
  Color color;
  int tab_order = -1;         // -1: takes no part in tabbing
  bool read_only = false;     // memo
  bool takes_focus = true;    // false for the speed button
  bool auto_size = false;     // labels that size themselves to their text
  bool stretch = false;       // pictures
  bool raised = false;        // panel bevel
  bool smooth = false;        // progress bar
  int max_length = 0;         // edits; 0 = unlimited
  std::string label_text;     // labelled edit: the caption above the box
  Rect label_bounds;          // labelled edit: where that caption sits
  std::vector<std::string> items;  // combo box
  int item_index = -1;             // combo box
  int item_height = 0;             // combo box
  std::string picture;        // pictures: asset name ("parchment", ...)
  // Forms only.
  bool topmost = false;
  bool fixed_border = false;  // not resizable
  bool close_box_only = false;// no minimise/maximise
  bool title_bar_buttons = true;  // false: no title-bar buttons at all
  std::string icon;           // window icon asset name
};

// Input and events a peer reports back to its control. Implemented by ui/.
class PeerEvents {
 public:
  virtual ~PeerEvents() = default;
  virtual void peer_clicked() {}                          // buttons, check boxes (after toggling)
  virtual void peer_checked_changed(bool /*checked*/) {}  // check box toggled by the user
  virtual void peer_text_edited(const std::string& /*text*/) {}  // edit boxes
  // Combo box text. Typed characters and Backspace come as such; every other
  // change of the text by the user (Delete, cut, paste, drag) comes as
  // peer_text_edited with the whole new text. The selection and the caret
  // (a selection of length 0), in characters, are reported whenever the user
  // changes them (Ctrl+A, the mouse, Shift+arrows, arrows, Home/End), before
  // the next typed character is reported.
  virtual void peer_char_typed(const std::string& /*utf8_char*/) {}
  virtual void peer_backspace() {}
  virtual void peer_selection_changed(int /*start*/, int /*length*/) {}
  virtual void peer_item_chosen(int /*index*/) {}         // combo box list / arrow keys
  virtual void peer_close_requested() {}                  // forms
  // Browser pane: the engine's facts as it gives them; ui/ shapes them for
  // the program. Progress and its maximum as reported, whenever reported
  // (also after the load has ended); the status text; a top-level load the
  // page began itself (a link, a script: the program's own navigations need
  // not be reported); and the end, finished or failed, of the newest load.
  virtual void peer_progress(int32_t /*progress*/, int32_t /*progress_max*/) {}
  virtual void peer_status_text(const std::string& /*text*/) {}
  virtual void peer_load_started() {}
  virtual void peer_load_finished() {}
};

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void set_bounds(const Rect&) {}
  virtual void set_text(const std::string& /*utf8*/) {}
  virtual void set_label(const std::string& /*shown*/, int /*underline byte index or -1*/) {}
  virtual void set_visible(bool) {}
  virtual void set_checked(bool) {}
  virtual void set_item_index(int) {}
  // Combo box: the highlighted part of the text, in characters (not bytes).
  virtual void set_selection(int /*start*/, int /*length*/) {}
  virtual void set_progress(int /*min*/, int /*max*/, int /*position*/) {}
};

class FormPeer : public Peer {
 public:
  virtual void show() = 0;
  virtual void hide() = 0;
  // Screen point of the client area's top-left corner.
  virtual Point client_origin() = 0;
};

// Whether a click at a screen point would reach the browser pane now; the
// widget layer decides it (ui/reach.h) from the pane's facts below.
enum class Reach {
  Reachable,
  OutsidePane,      // the point is not on the pane's visible area
  OffScreen,        // the point is on no monitor (or under the taskbar's work-area edge)
  WindowHidden,     // the pane's window is not shown
  WindowMinimised,  // the pane's window is minimised (iconified)
  WindowDisabled,   // the pane's window takes no input (a modal box is open)
  Covered,          // another window (the program's own notice included) lies over the point
  SessionLocked,    // the input goes to another desktop: a locked session, the secure desktop
  ScreenSaver,      // a screen saver runs: it takes the input
  SessionDisconnected,  // the session has no screen or input of its own (a disconnected remote session)
};

// The pane's facts, as the desktop tells them.
enum class Session {
  Own,           // the user's desktop takes the input
  Locked,        // the input goes to another desktop: locked, the secure desktop
  ScreenSaver,   // a screen saver runs (the session itself is not locked)
  Disconnected,  // no screen or input at all (a disconnected remote session)
};
struct PaneWindowState {
  bool shown = false;        // the pane's top-level window is on the screen
  bool minimised = false;    // iconified
  bool takes_input = false;  // enabled: no modal box, no grab elsewhere
};
enum class Uppermost {
  Pane,         // a press at the point goes to the pane's window
  OtherWindow,  // to another window (the program's own notice included)
  Nothing,      // to no window at all
};

// How the program's clicks reach the browser pane.
enum class InputMode {
  RealPointer,  // the user's pointer is moved to the point and pressed there
  InPane,       // made inside the program for the pane; the pointer stays the user's
};

// What became of a click the desktop was asked to make.
enum class ClickSent {
  Whole,             // the move, every press and every release went into the desktop's input
  PointerOffTarget,  // after the move the pointer was not at the point aimed at; nothing was pressed
  Refused,           // the desktop took none or only part of it (a release always follows a press taken)
  PointerTaken,      // the pointer did not stand where the program expected it (the user has it); nothing was done
};

// What became of clicks sent to the pane: a click landed when the page took
// each of its presses and releases at the point aimed at; it missed when the
// page took one elsewhere, or not within kLongestInputWaitMs.
struct InputReceipt {
  int landed = 0;
  int missed = 0;
  friend bool operator==(const InputReceipt&, const InputReceipt&) = default;
};

// How long a backend waits for the pane to take a click before it counts it
// as missed. A busy machine's browser engine can take its input seconds late.
constexpr unsigned kLongestInputWaitMs = 10000;

// The document the pane shows, as its engine tells it.
struct PaneDocument {
  std::string address;      // where the shown document came from, after redirects ("" for none)
  int http_status = 0;      // the HTTP status its main resource was answered with; 0 when not known
  bool error_page = false;  // the engine's own page for a load that failed (no answer, refused, cut off)
  bool told = true;         // false: this desktop cannot tell (nothing above is known)
  friend bool operator==(const PaneDocument&, const PaneDocument&) = default;
};

class BrowserPeer : public Peer {
 public:
  // Starts loading the address as given (ui/ has made it final: a scheme,
  // or "about:blank") and returns at once; false if the engine refused.
  virtual bool navigate(const std::string& address) = 0;
  // The document shown now; a load still on its way does not count until
  // the engine has committed to it.
  virtual PaneDocument document() = 0;
  // The facts a press at a screen point depends on, asked of the desktop
  // without moving the pointer, one at a time and in the rule's order.
  virtual Session session() = 0;
  virtual PaneWindowState window_state() = 0;
  // The point lies on the pane's part of its form's client area, as drawn.
  virtual bool on_visible_area(Point screen) = 0;
  // The point lies on a monitor, off the taskbar's part of it.
  virtual bool on_monitor(Point screen) = 0;
  virtual Uppermost uppermost_at(Point screen) = 0;
  // Calls done once, from the loop, when every click the backend sent before
  // this call has landed or missed (at once, posted, when none is
  // outstanding), with what became of the clicks sent since the clicks the
  // previous call reported on. A backend that cannot tell where a click
  // landed counts the clicks its pane received as landed and the rest, once
  // the wait runs out, as missed.
  virtual void when_input_received(std::function<void(const InputReceipt&)> done) = 0;
  // Calls done once, from the loop, when the pane's window has been handed
  // every press and release sent so far (at once, posted, when none is
  // outstanding), or kLongestInputWaitMs has passed. A window manager that
  // grabs a press holds the rest of the click back until it lets the press
  // through; a pointer move sent before then would carry the release along
  // to wherever it goes.
  virtual void when_input_delivered(std::function<void()> done) = 0;
};

using TimerId = uint32_t;

class Backend {
 public:
  virtual ~Backend() = default;

  // Peers. parent is null for forms, else the form's or a panel's peer.
  // A control the backend does not realise (a kind it has no native control
  // for, a parent that holds no children, a native window it could not make)
  // comes back either as null (the Windows desktop) or as a stub peer that
  // shows nothing, whose pane refuses every navigate (the GTK desktop). The
  // widget layer takes both alike: the control keeps its state and its
  // children get no peer either, and a pane without a working peer refuses
  // Navigate.
  virtual std::unique_ptr<FormPeer> create_form(const ControlSpec&, PeerEvents*) = 0;
  virtual std::unique_ptr<BrowserPeer> create_browser(const ControlSpec&, Peer* parent,
                                                      PeerEvents*) = 0;
  virtual std::unique_ptr<Peer> create_control(const ControlSpec&, Peer* parent,
                                               PeerEvents*) = 0;

  // The application's taskbar title (owner of every window's taskbar entry).
  virtual void set_title(const std::string&) = 0;

  // Event loop.
  virtual void run_loop() = 0;  // until quit()
  virtual void quit() = 0;
  // Whom to tell when the desktop asks the program to end (SIGTERM, SIGINT,
  // the session ending, its console closing); called from the loop. With
  // now, the program is done for once the call returns (Windows ends the
  // process when the session ends): whatever it has to finish, it finishes
  // inside the call. Without a handler the loop just quits.
  virtual void set_end_asked(std::function<void(bool now)> asked) = 0;
  // Whether the desktop has asked the program to end, its handler not yet
  // called: a signal that came a moment ago is known before the loop gets
  // to it, so that nothing is pressed after it.
  virtual bool end_asked_pending() = 0;
  virtual void post(std::function<void()> task) = 0;  // run once from the loop

  // Periodic timers; 0 when no timer can be had.
  virtual TimerId start_timer(unsigned interval_ms, std::function<void()> tick) = 0;
  virtual void stop_timer(TimerId) = 0;

  // Calls moved from the loop soon after the pointer moves, as often as the
  // desktop tells of a move (many times a frame, maybe): anywhere on the
  // screen where the desktop tells a program of every move, over the
  // program's own windows only where it tells a client of nothing else (a
  // native Wayland client). An empty function stops the calls. False, and
  // nothing will be called, where this desktop tells nothing of the
  // pointer's moves: it then says so once (standard error), and the caller
  // reads the pointer on a timer.
  virtual bool when_pointer_moves(std::function<void()> /*moved*/) { return false; }

  // Modal boxes: return when the user closes them. The loop runs inside; every
  // window of the program is disabled and leaves the always-on-top band meanwhile.
  virtual void show_notice(const std::string& caption, const std::string& text) = 0;
  virtual void show_error(const std::string& caption, const std::string& text) = 0;
  // The same notice box, but modeless: returns at once and disables nothing.
  // It stays above the main window until the user closes it. There is at most
  // one: showing another closes the one still open first.
  virtual void show_modeless_notice(const std::string& caption, const std::string& text) = 0;
  virtual void close_modeless_notice() = 0;  // nothing when none is open

  // The desktop pointer, in screen pixels; each call acts at once, in order.
  virtual Point cursor_pos() = 0;
  virtual void set_cursor_pos(Point) = 0;
  // Whether the pointer, read back at `read`, stands where the program put it
  // at `put`. A desktop that maps the program's points to the screen and back
  // with rounding may read a point back a pixel off; anything farther is the
  // user's move.
  virtual bool stands_where_put(Point read, Point put) { return read == put; }
  // Moves the pointer to `to` only if it stands at `expected` (as
  // stands_where_put tells), the look and the move as one step that no other
  // program's move comes between where the desktop can make it so; false,
  // and nothing moved, when the pointer is elsewhere: the user has it.
  virtual bool move_pointer_from(Point expected, Point to) {
    if (!stands_where_put(cursor_pos(), expected)) return false;
    set_cursor_pos(to);
    return true;
  }
  // click_at, from `expected` as move_pointer_from: PointerTaken when the
  // pointer was elsewhere.
  virtual ClickSent click_from(Point expected, Point screen, int clicks) {
    if (!stands_where_put(cursor_pos(), expected)) return ClickSent::PointerTaken;
    return click_at(screen, clicks);
  }
  // Moves the pointer to the screen point and presses and releases the
  // primary button `clicks` times there (1: a click, 2: a double click), as
  // one batch that neither the user's movement nor a later move can split.
  // With InputMode::InPane: presses and releases made inside the program for
  // the browser pane, at the pane's point under that screen point, in the
  // same order; the pointer is neither moved nor read.
  virtual ClickSent click_at(Point screen, int clicks) = 0;
  // How clicks are made from now on; false (and the mode unchanged) where
  // this desktop cannot make them so. Asked before the first window.
  virtual bool set_input_mode(InputMode mode) = 0;
  // Two programs that move the one pointer of a desktop would take it from
  // each other: one program at a time clicks with it on an X display (per
  // screen) or in a Windows session. Takes that claim for as long as this
  // backend lives, and the desktop itself frees it when the process ends,
  // however it ends; false, and nothing taken, when another program holds
  // it. Asked before the first window, only with InputMode::RealPointer.
  virtual bool claim_pointer() = 0;
  // A turn's clicking begins (on) or is over (off): its pointer calls and
  // reach checks follow each other closely. A backend may answer them faster
  // meanwhile, at some cost in processor time.
  virtual void set_burst(bool /*on*/) {}
  // When (now_ms's clock) the user last pressed a key into one of the
  // program's forms, whichever of its controls had the keyboard: the
  // browser pane's page and the panel's boxes alike; nullopt before the
  // first. Keys the program makes itself do not count. A desktop that
  // cannot tell answers nullopt always, and its list of what it implements
  // says so.
  virtual std::optional<uint64_t> last_key_ms() = 0;
  // Runs the event loop until done() holds or ms have passed, whichever
  // comes first. done() is asked after each event and at least every
  // kPumpRecheckMs besides: a wait for a time to pass (the user's hand two
  // seconds off the mouse) must end when it has, not at the next event, on
  // a desktop where nothing else wakes the loop while the pointer is still.
  static constexpr unsigned kPumpRecheckMs = 10;
  virtual void pump_events(unsigned ms, const std::function<bool()>& done) = 0;
  // Monotonic milliseconds.
  virtual uint64_t now_ms() = 0;

  // While on, the desktop's screen saver and power saving stay off (the
  // display lit, the system awake), as the program clicks in its window;
  // off lets go. A call that repeats the state in effect changes nothing,
  // and the backend lets go when it is destroyed. A desktop that cannot be
  // kept awake says so once (standard error) and the program goes on.
  virtual void keep_awake(bool on) = 0;

  // The program needs the user at the desk (the game asks for a login): the
  // desktop's own ways of asking for attention, as a desktop program asks
  // (the taskbar's urgency hint or flash, and a desktop notification with
  // the title and the text where the desktop has a server for them). The
  // request ends when the user brings the program to the front, or at
  // end_attention. Nothing is waited for; a desktop that has none of these
  // ways does nothing.
  virtual void request_attention(const std::string& title, const std::string& text) = 0;
  virtual void end_attention() = 0;

  // Hands an address to the desktop's default web browser; false on failure.
  virtual bool open_in_desktop_browser(const std::string& address) = 0;

  // The program cannot run; tell the user (before any window exists).
  virtual void report_fatal(const std::string& message) = 0;
};

// Each backend library defines this; an executable links exactly one backend.
// Returns null (after report_fatal-style reporting) when the desktop cannot
// give the program what it needs for clicks made in that mode.
std::unique_ptr<Backend> create_backend(int argc, char** argv, InputMode mode = InputMode::RealPointer);

}  // namespace rediv::platform
