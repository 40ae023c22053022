// The Linux desktop: GTK 3 windows, a WebKitGTK browser pane and the real
// pointer through XTest.
#pragma once

#include "platform/backend.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/keep_awake.h"
#include "platform/gtk/window_list.h"
#include "platform/gtk/x_pointer.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace rediv::gtk {

class GtkDesktop final : public platform::Backend {
 public:
  explicit GtkDesktop(XPointer pointer) : pointer_(pointer) {}
  ~GtkDesktop() override;

  std::unique_ptr<platform::FormPeer> create_form(const platform::ControlSpec&, platform::PeerEvents*) override;
  std::unique_ptr<platform::BrowserPeer> create_browser(const platform::ControlSpec&, platform::Peer* parent,
                                                        platform::PeerEvents*) override;
  std::unique_ptr<platform::Peer> create_control(const platform::ControlSpec&, platform::Peer* parent,
                                                 platform::PeerEvents*) override;
  void set_title(const std::string& title) override;

  void run_loop() override { loop_.run(); }
  void quit() override { loop_.quit(); }
  void post(std::function<void()> task) override { loop_.post(std::move(task)); }
  platform::TimerId start_timer(unsigned interval_ms, std::function<void()> tick) override {
    return loop_.start_timer(interval_ms, std::move(tick));
  }
  void stop_timer(platform::TimerId id) override { loop_.stop_timer(id); }

  void show_notice(const std::string& caption, const std::string& text) override;
  void show_error(const std::string& caption, const std::string& text) override;

  platform::Point cursor_pos() override { return pointer_.position(); }
  void set_cursor_pos(platform::Point screen) override { pointer_.move_to(screen); }
  void left_down() override { pointer_.press(); }
  void left_up() override { pointer_.release(); }

  void sleep_blocking(unsigned ms) override;
  void pump_events(unsigned ms, const std::function<bool()>& done) override { loop_.pump(ms, done); }
  uint64_t now_ms() override;

  void keep_awake(bool on) override { awake_.set(on); }
  bool open_in_desktop_browser(const std::string& address) override;
  void report_fatal(const std::string& message) override;

 private:
  WebKitWebContext* web_context();

  XPointer pointer_;
  EventLoop loop_;
  WindowList windows_;
  WebKitWebContext* web_context_ = nullptr;
  bool titled_ = false;
  KeepAwake awake_;
};

}  // namespace rediv::gtk
