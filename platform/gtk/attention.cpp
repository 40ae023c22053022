#include "platform/gtk/attention.h"

namespace rediv::platform::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 2000;

}  // namespace

Attention::~Attention() {
  if (calls_) {
    g_cancellable_cancel(calls_);
    g_object_unref(calls_);
  }
  forget_window();
  if (bus_) g_object_unref(bus_);
}

// The main window is destroyed before the desktop that holds this: the weak
// pointer clears window_ then, so nothing is asked of a window that is gone.
void Attention::forget_window() {
  if (!window_) return;
  if (watch_) g_signal_handler_disconnect(window_, watch_);
  g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  window_ = nullptr;
  watch_ = 0;
}

void Attention::request(GtkWindow* window, const std::string& title, const std::string& text) {
  if (window && window != window_) {
    forget_window();
    window_ = window;
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    // The hint stays until cleared: the user who comes to the window has
    // seen it (a window that has the keyboard already keeps it until then).
    watch_ = g_signal_connect(window_, "notify::is-active", G_CALLBACK(activated), this);
  }
  if (window_) gtk_window_set_urgency_hint(window_, TRUE);

  if (!bus_ && !no_bus_) {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    no_bus_ = !bus_;
  }
  if (!bus_) return;
  if (!calls_) calls_ = g_cancellable_new();
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("rediv-bot"));
  // A session without a notification server answers with an error, which is left at that.
  g_dbus_connection_call(bus_, kService, kPath, kService, "Notify",
                         g_variant_new("(susssasa{sv}i)", "Rediv Bot", shown_, "rediv-bot", title.c_str(),
                                       text.c_str(), &actions, &hints, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, calls_, notified,
                         this);
}

void Attention::end() {
  if (window_) gtk_window_set_urgency_hint(window_, FALSE);
  if (!bus_ || shown_ == 0) return;
  g_dbus_connection_call(bus_, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", shown_), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, calls_, nullptr, nullptr);
  shown_ = 0;
}

void Attention::notified(GObject* bus, GAsyncResult* result, void* self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    g_error_free(error);  // no server, or the desktop is gone: self may be too
    return;
  }
  g_variant_get(reply, "(u)", &static_cast<Attention*>(self)->shown_);
  g_variant_unref(reply);
}

void Attention::activated(GtkWindow* window, GParamSpec*, void*) {
  if (gtk_window_is_active(window)) gtk_window_set_urgency_hint(window, FALSE);
}

}  // namespace rediv::platform::gtk
