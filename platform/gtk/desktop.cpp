/*
 * Builds the peers for a form's controls and answers the desktop requests that take more than a
 * forward to one helper. A control request first asks for its parent's child area; with one, the
 * control's kind picks the maker, and without one the caller gets a stub rather than null. Forms
 * and boxes share one window list, which tells a box whether there is a main window. Peers are
 * handed references to members of the desktop, so it has to outlive them.
 */
#include "platform/gtk/desktop.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/gtk/browser_pane.h"
#include "platform/gtk/control_peers.h"
#include "platform/gtk/form_window.h"
#include "platform/gtk/modal_boxes.h"
#include "platform/gtk/painted_controls.h"

namespace rediv::platform::gtk {

namespace {

// Stands in for a pane that has no window to live in.
class NoBrowser final : public platform::BrowserPeer {
 public:
  explicit NoBrowser(EventLoop& loop) : loop_(loop) {}
  bool navigate(const std::string&) override { return false; }
  // Shows nothing, so tells nothing; no session keeps it from input it never gets.
  platform::PaneDocument document() override { return {"", 0, false, false}; }
  platform::Session session() override { return platform::Session::Own; }
  platform::PaneWindowState window_state() override { return {}; }
  bool on_visible_area(platform::Point) override { return false; }
  bool on_monitor(platform::Point) override { return false; }
  platform::Uppermost uppermost_at(platform::Point) override { return platform::Uppermost::Nothing; }
  void when_input_received(std::function<void(const platform::InputReceipt&)> done) override {
    // Answered from the loop and not inside this call, so the caller's remaining code runs first.
    // The receipt is a default-made one, as no input was handled; done must hold a function, since
    // calling an empty one throws.
    loop_.post([done = std::move(done)] { done({}); });
  }
  void when_input_delivered(std::function<void()> done) override { loop_.post(std::move(done)); }

 private:
  EventLoop& loop_;
};

}  // namespace

GtkDesktop::~GtkDesktop() {
  if (web_context_) g_object_unref(web_context_);
}

// Made when the first browser with a child area is created, then shared by later ones. The
// reference is held here until the destructor drops it.
WebKitWebContext* GtkDesktop::web_context() {
  if (!web_context_) web_context_ = new_ephemeral_web_context();
  return web_context_;
}

std::unique_ptr<platform::FormPeer> GtkDesktop::create_form(const platform::ControlSpec& control,
                                                            platform::PeerEvents* events) {
  return make_form(control, events, windows_, keys_);
}

std::unique_ptr<platform::BrowserPeer> GtkDesktop::create_browser(const platform::ControlSpec& control,
                                                                  platform::Peer* parent,
                                                                  platform::PeerEvents* events) {
  auto area = child_area_of(parent);
  if (!area) return std::make_unique<NoBrowser>(loop_);
  return make_browser(control, std::move(area), events, loop_, web_context(), pointer_, session_);
}

std::unique_ptr<platform::Peer> GtkDesktop::create_control(const platform::ControlSpec& control,
                                                           platform::Peer* parent, platform::PeerEvents* events) {
  auto area = child_area_of(parent);
  if (!area) return std::make_unique<platform::Peer>();
  using platform::Kind;
  switch (control.kind) {
    // Labels and images are given only the area's canvas; the kinds below are handed the area
    // itself.
    case Kind::Label:
      return make_label(control, area->canvas());
    case Kind::Image:
      return make_picture(control, area->canvas());
    case Kind::Edit:
      return make_edit(control, std::move(area), events);
    case Kind::CheckBox:
      return make_check_box(control, std::move(area), events);
    case Kind::ComboBox:
      return make_combo_box(control, std::move(area), events);
    case Kind::Button:
    case Kind::SpeedButton:
      return make_button(control, std::move(area), events);
    case Kind::Panel:
      return make_panel(control, std::move(area));
    case Kind::Memo:
      return make_memo(control, std::move(area));
    case Kind::ProgressBar:
      return make_progress_bar(control, std::move(area));
    // These two have create functions of their own and end at the stub here. Naming them instead
    // of using a default lets a compiler that checks enum switches point out a new kind.
    case Kind::Form:
    case Kind::Browser:
      break;
  }
  return std::make_unique<platform::Peer>();
}

void GtkDesktop::set_title(const std::string& title) {
  // GLib takes the application name once.
  if (titled_) return;
  titled_ = true;
  g_set_application_name(title.c_str());
}

void GtkDesktop::show_notice(const std::string& caption, const std::string& text) {
  // Has to live until the box has returned, so it is a named local and not a temporary. The flag
  // passed to the box is true when the list has no main window.
  BoxScope box(windows_);
  run_notice_box(loop_, caption, text, !windows_.main_window());
}

void GtkDesktop::show_error(const std::string& caption, const std::string& text) {
  BoxScope box(windows_);
  run_error_box(loop_, caption, text, !windows_.main_window());
}

// Microseconds cut down to whole milliseconds: 1234999 gives 1234. The clock is monotonic, so only
// differences between two readings mean anything, and setting the system time does not disturb
// them.
uint64_t GtkDesktop::now_ms() { return static_cast<uint64_t>(g_get_monotonic_time() / 1000); }

std::optional<uint64_t> GtkDesktop::last_key_ms() { return keys_.last_ms(); }

// True means that a handler for the scheme exists and its start was asked for, not that a browser
// opened: the launch has no callback to report a failure. Text without a scheme, such as
// "page.html", returns false.
bool GtkDesktop::open_in_desktop_browser(const std::string& address) {
  char* scheme = g_uri_parse_scheme(address.c_str());
  if (!scheme) return false;
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme);
  g_free(scheme);
  if (!handler) return false;
  // Only its existence mattered; the launch below looks the handler up again from the address.
  g_object_unref(handler);
  // Started in the background: the program does not wait for the browser.
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, nullptr, nullptr);
  return true;
}

void GtkDesktop::report_fatal(const std::string& message) {
  // Written before the box, so the message is out even if the box cannot be shown.
  std::fprintf(stderr, "Rediv Bot: %s\n", message.c_str());
  show_error("Rediv Bot", message);
}

}  // namespace rediv::platform::gtk
