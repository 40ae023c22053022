#include "platform/gtk/browser_peer.h"

#include <webkit2/webkit2.h>

#include "platform/gtk/page_address.h"
#include "platform/gtk/style.h"
#include "platform/gtk/widget_peer.h"

namespace rediv::gtk {

namespace {

GtkWidget* new_view(WebKitWebContext* context) {
  GtkWidget* view = webkit_web_view_new_with_context(context);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  // Plain drawing works on every X server, Xvfb included.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  return view;
}

class BrowserPeer final : public WidgetPeer<platform::BrowserPeer> {
 public:
  BrowserPeer(const platform::ControlSpec& control, std::shared_ptr<ChildArea> area, platform::PeerEvents* events,
              EventLoop& loop, WebKitWebContext* context)
      : WidgetPeer(new_view(context), std::move(area), control), events_(events), loop_(loop) {
    view_ = WEBKIT_WEB_VIEW(widget());
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       static_cast<BrowserPeer*>(self)->load_changed(event);
                     }),
                     this);
    g_signal_connect(view_, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
                       static_cast<BrowserPeer*>(self)->load_failed(uri, error);
                       return FALSE;
                     }),
                     this);
    g_signal_connect(view_, "notify::estimated-load-progress",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                       static_cast<BrowserPeer*>(self)->progressed();
                     }),
                     this);
    g_signal_connect(view_, "mouse-target-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
                       static_cast<BrowserPeer*>(self)->hovered(hit);
                     }),
                     this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                       auto* peer = static_cast<BrowserPeer*>(self);
                       if (peer->awaiting_end_) peer->ended();
                     }),
                     this);
  }

  ~BrowserPeer() override {
    *alive_ = false;
    disconnect_handlers(widget(), this);
  }

  bool navigate(const std::string& address) override {
    const std::string uri = page_address(address);
    requested_ = uri;
    error_page_for_.clear();
    awaiting_end_ = true;
    webkit_web_view_load_uri(view_, uri.c_str());
    return true;
  }

 private:
  // Delivers from the loop, and only while this pane exists.
  void deliver(std::function<void(platform::PeerEvents&)> event) {
    std::weak_ptr<bool> alive = alive_;
    platform::PeerEvents* events = events_;
    loop_.post([alive, events, event = std::move(event)] {
      auto still = alive.lock();
      if (still && *still) event(*events);
    });
  }

  void load_changed(WebKitLoadEvent event) {
    const char* uri = webkit_web_view_get_uri(view_);
    const std::string address = uri && *uri ? uri : requested_;
    if (event == WEBKIT_LOAD_STARTED) showing_error_page_ = !error_page_for_.empty() && address == error_page_for_;
    if (showing_error_page_) {
      if (event == WEBKIT_LOAD_FINISHED) error_page_for_.clear(), showing_error_page_ = false;
      return;
    }
    if (event != WEBKIT_LOAD_FINISHED) {
      awaiting_end_ = true;
      load_text_ = address;
      update_status();
      return;
    }
    // A newer navigation still pending means this load was cut short by it:
    // only the newest load's end counts.
    if (webkit_web_view_is_loading(view_)) return;
    ended();
  }

  void load_failed(const gchar* uri, const GError* error) {
    // WebKit shows its own error page next, as a load of the same address.
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    if (!cancelled && uri) error_page_for_ = uri;
  }

  void ended() {
    awaiting_end_ = false;
    last_progress_ = -1;
    load_text_.clear();
    update_status();
    deliver([](platform::PeerEvents& e) {
      e.peer_progress(-1, 100);
      e.peer_load_finished();
    });
  }

  void progressed() {
    if (!webkit_web_view_is_loading(view_) || showing_error_page_) return;
    const int32_t position = load_progress_position(webkit_web_view_get_estimated_load_progress(view_));
    if (position == last_progress_) return;
    last_progress_ = position;
    deliver([position](platform::PeerEvents& e) { e.peer_progress(position, 100); });
  }

  void hovered(WebKitHitTestResult* hit) {
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    hover_text_ = link ? link : "";
    update_status();
  }

  void update_status() {
    const std::string text = hover_text_.empty() ? load_text_ : hover_text_;
    if (text == status_) return;
    status_ = text;
    deliver([text](platform::PeerEvents& e) { e.peer_status_text(text); });
  }

  platform::PeerEvents* events_;
  EventLoop& loop_;
  WebKitWebView* view_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string requested_;
  std::string error_page_for_;
  bool showing_error_page_ = false;
  bool awaiting_end_ = false;  // a load has begun whose end is not reported yet
  std::string load_text_;
  std::string hover_text_;
  std::string status_;
  int32_t last_progress_ = -1;
};

}  // namespace

std::unique_ptr<platform::BrowserPeer> make_browser(const platform::ControlSpec& control,
                                                    std::shared_ptr<ChildArea> area, platform::PeerEvents* events,
                                                    EventLoop& loop, WebKitWebContext* context) {
  return std::make_unique<BrowserPeer>(control, std::move(area), events, loop, context);
}

WebKitWebContext* new_ephemeral_web_context() { return webkit_web_context_new_ephemeral(); }

}  // namespace rediv::gtk
