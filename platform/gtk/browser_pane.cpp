#include "platform/gtk/browser_pane.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/pane_loads.h"
#include "platform/gtk/style.h"
#include "platform/gtk/text_utils.h"
#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

namespace {

// A click counts once the page shown has handled its presses and releases
// where they were aimed: the web process takes the pane's events one at a
// time, long after the widget got them, and a window manager can move the
// pointer under a release it held back. The script lives in a world of its
// own, out of the page's reach.
constexpr const char* kInputWorld = "rediv";
constexpr const char* kInputChannel = "redivInput";
constexpr const char* kButtonScript =
    "['mousedown', 'mouseup'].forEach(function (type) {"
    "  window.addEventListener(type, function (e) {"
    "    if (e.button === 0)"
    "      window.webkit.messageHandlers.redivInput.postMessage(type[5] + ',' + e.screenX + ',' + e.screenY);"
    "  }, true);"
    "});";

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
              EventLoop& loop, WebKitWebContext* context, XPointer& pointer, const SessionWatch& session)
      : WidgetPeer(new_view(context), std::move(area), control),
        events_(events),
        loop_(loop),
        pointer_(pointer),
        session_(session) {
    view_ = WEBKIT_WEB_VIEW(widget());
    pointer_.set_pane_view(widget());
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
                       peer->page_gone();
                       if (peer->loads_.abandoned()) peer->ended();
                     }),
                     this);
    watch_buttons();
    g_signal_connect(view_, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) {
                       if (e->type == GDK_BUTTON_PRESS && e->button == 1) {
                         static_cast<BrowserPeer*>(self)->handed(ClickLedger::Button::Press, e);
                       }
                       return FALSE;
                     }),
                     this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) {
                       if (e->type == GDK_BUTTON_RELEASE && e->button == 1) {
                         auto* peer = static_cast<BrowserPeer*>(self);
                         peer->handed(ClickLedger::Button::Release, e);
                         peer->delivered(
                             {static_cast<int>(std::lround(e->x_root)), static_cast<int>(std::lround(e->y_root))});
                       }
                       return FALSE;
                     }),
                     this);
  }

  ~BrowserPeer() override {
    *alive_ = false;
    if (pointer_.pane_view() == widget()) pointer_.set_pane_view(nullptr);
    disconnect_handlers(widget(), this);
    g_signal_handlers_disconnect_matched(content_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    for (auto& waiter : waiters_) {
      if (waiter.timeout) g_source_remove(waiter.timeout);
    }
    if (delivery_timeout_) g_source_remove(delivery_timeout_);
  }

  platform::Session session() override { return session_.state(); }

  platform::PaneWindowState window_state() override {
    platform::PaneWindowState state;
    GtkWidget* top = gtk_widget_get_toplevel(widget());
    if (!gtk_widget_is_toplevel(top) || !gtk_widget_get_visible(top) || !gtk_widget_get_mapped(top)) return state;
    const GdkWindowState shown = gdk_window_get_state(gtk_widget_get_window(top));
    state.shown = !(shown & GDK_WINDOW_STATE_WITHDRAWN);
    state.minimised = shown & GDK_WINDOW_STATE_ICONIFIED;
    state.takes_input = gtk_widget_is_sensitive(widget()) && !input_held_elsewhere();
    return state;
  }

  bool on_visible_area(platform::Point screen) override {
    GtkWidget* top = gtk_widget_get_toplevel(widget());
    return on_drawn_area(top, server_origin(gtk_widget_get_window(top)), screen);
  }

  bool on_monitor(platform::Point screen) override { return on_a_monitor(screen); }

  // The X server's stacking: the top-level uppermost at the point must be
  // the main window's own (its frame under a window manager).
  platform::Uppermost uppermost_at(platform::Point screen) override {
    const unsigned long uppermost = pointer_top_level_at(screen);
    if (uppermost == 0) return platform::Uppermost::Nothing;
    if (uppermost != frame_) frame_ = pointer_.top_level_of(gtk_widget_get_window(gtk_widget_get_toplevel(widget())));
    return uppermost == frame_ ? platform::Uppermost::Pane : platform::Uppermost::OtherWindow;
  }

  void when_input_received(std::function<void(const platform::InputReceipt&)> done) override {
    ClickLedger& clicks = pointer_.clicks();
    const uint64_t from = reported_ + 1, upto = clicks.sent_count();
    reported_ = upto;
    if (clicks.settled_count() >= upto) {
      const platform::InputReceipt receipt = clicks.receipt(from, upto);
      clicks.forget(from);
      loop_.post([done = std::move(done), receipt] { done(receipt); });
      return;
    }
    waiters_.push_back({from, upto, std::move(done), 0, this});
    Waiter& waiter = waiters_.back();
    waiter.timeout = g_timeout_add(platform::kLongestInputWaitMs, given_up, &waiter);
  }

  void when_input_delivered(std::function<void()> done) override {
    const uint64_t upto = pointer_.clicks().releases_sent();
    if (pointer_.clicks().releases_handed() >= upto) {
      loop_.post(std::move(done));
      return;
    }
    deliveries_.push_back({upto, std::move(done)});
    if (!delivery_timeout_) {
      delivery_timeout_ = g_timeout_add(platform::kLongestInputWaitMs, delivery_given_up, this);
    }
  }

  platform::PaneDocument document() override {
    // The view's address is the newest load's from its start; the page
    // shown is the one committed last.
    platform::PaneDocument shown;
    if (!committed_) return shown;
    shown.address = committed_address_;
    shown.error_page = error_document_;
    if (WebKitWebResource* main = webkit_web_view_get_main_resource(view_)) {
      if (WebKitURIResponse* response = webkit_web_resource_get_response(main)) {
        shown.http_status = static_cast<int>(webkit_uri_response_get_status_code(response));
      }
    }
    return shown;
  }

  bool navigate(const std::string& address) override {
    loads_.requested(address);
    error_page_for_.clear();
    webkit_web_view_load_uri(view_, address.c_str());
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

  struct Waiter {
    uint64_t from, upto;
    std::function<void(const platform::InputReceipt&)> done;
    guint timeout;
    BrowserPeer* peer;
  };

  // The top-level window uppermost at the point in the X server's stacking
  // (0: none). Every click asks afresh: the loop runs between two clicks of
  // a burst, and a window may have come in between.
  unsigned long pointer_top_level_at(platform::Point screen) {
    return gtk::uppermost_at(pointer_.top_levels(), screen.x, screen.y);
  }

  // A press is taken by a GTK grab (a modal box, an open drop-down list)
  // that the pane is not part of.
  bool input_held_elsewhere() const {
    GtkWidget* grab = gtk_grab_get_current();
    return grab && grab != widget() && !gtk_widget_is_ancestor(widget(), grab);
  }

  // Where the top-level lies, asked of the X server (gdk_window_get_origin
  // translates coordinates there), as the form's client origin is.
  static platform::Point server_origin(GdkWindow* top_window) {
    int x = 0, y = 0;
    gdk_window_get_origin(top_window, &x, &y);
    return {x, y};
  }

  // The pane's allocation clipped by each of its ancestors, on the screen.
  bool on_drawn_area(GtkWidget* top, platform::Point origin, platform::Point screen) const {
    if (!gtk_widget_is_drawable(widget())) return false;
    GdkRectangle visible{0, 0, 0, 0};
    for (GtkWidget* w = widget(); w; w = w == top ? nullptr : gtk_widget_get_parent(w)) {
      GdkRectangle area{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
      if (!gtk_widget_translate_coordinates(w, top, 0, 0, &area.x, &area.y)) return false;
      if (w == widget()) {
        visible = area;
      } else if (!gdk_rectangle_intersect(&visible, &area, &visible)) {
        return false;
      }
    }
    const int x = screen.x - origin.x, y = screen.y - origin.y;
    return x >= visible.x && y >= visible.y && x < visible.x + visible.width && y < visible.y + visible.height;
  }

  static bool on_a_monitor(platform::Point screen) {
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      GdkRectangle area;
      gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
      if (screen.x >= area.x && screen.y >= area.y && screen.x < area.x + area.width &&
          screen.y < area.y + area.height) {
        return true;
      }
    }
    return false;
  }

  void watch_buttons() {
    content_ = webkit_web_view_get_user_content_manager(view_);
    g_signal_connect(content_, (std::string("script-message-received::") + kInputChannel).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                       static_cast<BrowserPeer*>(self)->page_took(result);
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler_in_world(content_, kInputChannel, kInputWorld);
    WebKitUserScript* script =
        webkit_user_script_new_for_world(kButtonScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kInputWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }

  // "d,x,y" for a press, "u,x,y" for a release, at a screen point.
  void page_took(WebKitJavascriptResult* result) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    char kind = 0;
    int x = 0, y = 0;
    const bool read = text && std::sscanf(text, "%c,%d,%d", &kind, &x, &y) == 3 && (kind == 'd' || kind == 'u');
    g_free(text);
    if (!read) return;
    pointer_.clicks().taken(kind == 'd' ? ClickLedger::Button::Press : ClickLedger::Button::Release, {x, y});
    settle_waiters();
  }

  // With clicks made inside the program, the user's presses and releases
  // reach the page as the program's do: the ledger is told which are whose.
  void handed(ClickLedger::Button button, const GdkEventButton* e) {
    if (!pointer_.clicks_in_pane()) return;
    pointer_.clicks().handed_to_view(
        button, {static_cast<int>(std::lround(e->x_root)), static_cast<int>(std::lround(e->y_root))},
        pointer_.handing_own_click());
  }

  // The pane's window has been handed a release, ours or the user's.
  void delivered(platform::Point screen) {
    pointer_.clicks().handed(screen);
    settle_deliveries();
  }

  // Called from the loop (the widget's event, the wait's end): the waits
  // that are over end at once, with no turn of the loop in between.
  void settle_deliveries() {
    while (!deliveries_.empty() && deliveries_.front().upto <= pointer_.clicks().releases_handed()) {
      auto done = std::move(deliveries_.front().done);
      deliveries_.pop_front();
      done();
    }
    if (deliveries_.empty() && delivery_timeout_) {
      g_source_remove(delivery_timeout_);
      delivery_timeout_ = 0;
    }
  }

  // The releases still missing went to another window.
  static gboolean delivery_given_up(gpointer data) {
    auto* peer = static_cast<BrowserPeer*>(data);
    peer->delivery_timeout_ = 0;
    peer->pointer_.clicks().give_up_handing();
    peer->settle_deliveries();
    return G_SOURCE_REMOVE;
  }

  void settle_waiters() {
    ClickLedger& clicks = pointer_.clicks();
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if (it->upto <= clicks.settled_count()) {
        g_source_remove(it->timeout);
        report(*it);
        it = waiters_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void report(Waiter& waiter) {
    const platform::InputReceipt receipt = pointer_.clicks().receipt(waiter.from, waiter.upto);
    pointer_.clicks().forget(waiter.from);
    loop_.post([done = std::move(waiter.done), receipt] { done(receipt); });
  }

  // The clicks still open went to another window: the wait ends.
  // The page's process is gone (a crash, or a terminal's Ctrl+C, which
  // reaches the engine's processes too): no word will come on the clicks
  // still open, which are missed now rather than when the wait runs out.
  void page_gone() {
    pointer_.clicks().give_up(pointer_.clicks().sent_count());
    settle_waiters();
  }

  static gboolean given_up(gpointer data) {
    auto* waiter = static_cast<Waiter*>(data);
    BrowserPeer* peer = waiter->peer;
    peer->pointer_.clicks().give_up(waiter->upto);
    waiter->timeout = 0;
    for (auto it = peer->waiters_.begin(); it != peer->waiters_.end(); ++it) {
      if (&*it == waiter) {
        peer->report(*it);
        peer->waiters_.erase(it);
        break;
      }
    }
    peer->settle_waiters();
    return G_SOURCE_REMOVE;
  }

  void load_changed(WebKitLoadEvent event) {
    const char* uri = webkit_web_view_get_uri(view_);
    const std::string address = uri && *uri ? uri : loads_.newest();
    if (event == WEBKIT_LOAD_STARTED) showing_error_page_ = !error_page_for_.empty() && address == error_page_for_;
    if (showing_error_page_) {
      if (event == WEBKIT_LOAD_FINISHED) error_page_for_.clear(), showing_error_page_ = false;
      return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) committed_ = true, error_document_ = false, committed_address_ = address;
    if (event != WEBKIT_LOAD_FINISHED) {
      if (event == WEBKIT_LOAD_STARTED) deliver([](platform::PeerEvents& e) { e.peer_load_started(); });
      loads_.began();
      load_text_ = address;
      update_status();
      return;
    }
    if (loads_.ended(webkit_web_view_is_loading(view_))) ended();
  }

  void load_failed(const gchar* uri, const GError* error) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
      loads_.cancelled(uri ? uri : "");
      return;
    }
    // WebKit shows its own error page next, as a load of the same address.
    if (uri) error_page_for_ = uri;
    committed_ = true;
    error_document_ = true;
    committed_address_ = uri ? uri : "";
  }

  void ended() {
    last_progress_ = -1;
    load_text_.clear();
    update_status();
    deliver([](platform::PeerEvents& e) { e.peer_load_finished(); });
  }

  void progressed() {
    if (!webkit_web_view_is_loading(view_) || showing_error_page_) return;
    const int32_t position = load_percent(webkit_web_view_get_estimated_load_progress(view_));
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
  XPointer& pointer_;
  const SessionWatch& session_;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::list<Waiter> waiters_;
  uint64_t reported_ = 0;  // the last click a when_input_received call has covered
  struct Delivery {
    uint64_t upto;  // releases
    std::function<void()> done;
  };
  std::deque<Delivery> deliveries_;
  guint delivery_timeout_ = 0;
  unsigned long frame_ = 0;  // the child of the root that holds the main window
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  LoadEnds loads_;
  std::string error_page_for_;
  bool showing_error_page_ = false;
  bool committed_ = false;       // some document has been shown
  bool error_document_ = false;  // the one shown is the engine's error page
  std::string committed_address_;
  std::string load_text_;
  std::string hover_text_;
  std::string status_;
  int32_t last_progress_ = -1;
};

}  // namespace

std::unique_ptr<platform::BrowserPeer> make_browser(const platform::ControlSpec& control,
                                                    std::shared_ptr<ChildArea> area, platform::PeerEvents* events,
                                                    EventLoop& loop, WebKitWebContext* context,
                                                    XPointer& pointer, const SessionWatch& session) {
  return std::make_unique<BrowserPeer>(control, std::move(area), events, loop, context, pointer, session);
}

WebKitWebContext* new_ephemeral_web_context() { return webkit_web_context_new_ephemeral(); }

}  // namespace rediv::platform::gtk
