/*
 * Runs chains of asynchronous D-Bus calls on the thread's main context, each callback starting the
 * next step, and records the outcomes in one shared SessionFacts. The login chain goes from the
 * system bus to the session's object path, then to a proxy whose cached LockedHint is read at once
 * and again on changes. Each saver has its own chain: a proxy, then a GetActive call, repeated
 * when the owner of its bus name changes. Failures go into the facts first and are then printed
 * through told. One cancellable covers the calls, so callbacks check for cancellation before they
 * use their data pointer.
 */
#include "platform/gtk/session_watch.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rediv::platform::gtk {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginManagerPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
// A service that takes longer is as good as absent for this run's clicks.
constexpr int kCallTimeoutMs = 1500;

// An answer that comes after the watch has gone: the cancellable was
// cancelled, and nothing of the watch may be touched.
bool cancelled(GError* error) {
  // On true the error is already freed and the callback must simply return; on false it still
  // belongs to the caller.
  if (!error || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return false;
  g_error_free(error);
  return true;
}

// Takes ownership of the error, so the caller must not use it afterwards. Null is accepted and
// gives "no answer".
std::string message_of(GError* error) {
  std::string text = error ? error->message : "no answer";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

// The addresses of this object and of the elements of savers_ become callback data, so neither may
// move while calls or handlers are outstanding.
SessionWatch::SessionWatch()
    : cancel_(g_cancellable_new()),
      savers_{{this, SessionSource::FreedesktopSaver, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
              {this, SessionSource::GnomeSaver, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"}} {
  // The question is opened here, before the bus is even reached, and stays open through the whole
  // login chain until the proxy's first reading or a failure closes it.
  facts_.asking(SessionSource::LockedHint);
  // The bus DBUS_SYSTEM_BUS_ADDRESS names when it is set, as every D-Bus client does.
  g_bus_get(G_BUS_TYPE_SYSTEM, cancel_, on_system_bus, this);
  for (Saver& saver : savers_) watch_saver(saver);
}

// Cancelling comes first, so that calls still under way finish with G_IO_ERROR_CANCELLED and their
// callbacks return without reading the freed watch.
SessionWatch::~SessionWatch() {
  g_cancellable_cancel(cancel_);
  if (login_session_) {
    // Another holder could keep the proxy alive after the unref below, so the handlers that carry
    // this pointer are removed explicitly.
    g_signal_handlers_disconnect_matched(login_session_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(login_session_);
  }
  for (Saver& saver : savers_) {
    if (!saver.proxy) continue;
    // These handlers were connected with the Saver as data, so matching on the watch would find
    // none of them. One call removes both the signal and the owner handler.
    g_signal_handlers_disconnect_matched(saver.proxy, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &saver);
    g_object_unref(saver.proxy);
  }
  if (system_) g_object_unref(system_);
  g_object_unref(cancel_);
}

// Can be called after any failure without repeating itself, since notes hands out each line once.
void SessionWatch::told() {
  for (const std::string& line : facts_.notes()) std::fprintf(stderr, "Rediv Bot: %s\n", line.c_str());
}

// --- systemd-logind ----------------------------------------------------------

void SessionWatch::on_system_bus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (cancelled(error)) return;
  auto* watch = static_cast<SessionWatch*>(data);
  if (!bus) {
    watch->facts_.gone(SessionSource::LockedHint, "no system bus: " + message_of(error));
    return watch->told();
  }
  watch->find_session(bus);
}

// The session this process belongs to; a process started outside one (by a
// service manager, say) may still have been given its session's id.
void SessionWatch::find_session(GDBusConnection* system) {
  // Takes over the reference that g_bus_get_finish returned; the destructor drops it.
  system_ = system;
  // Naming "(o)" as the reply type makes GIO turn a reply of another shape into an error, so
  // found_session can unpack it unchecked.
  g_dbus_connection_call(system_, kLogin, kLoginManagerPath, kLoginManager, "GetSessionByPID",
                         g_variant_new("(u)", static_cast<guint32>(getpid())), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel_, on_session_by_pid, this);
}

void SessionWatch::on_session_by_pid(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (cancelled(error)) return;
  auto* watch = static_cast<SessionWatch*>(data);
  // Not recorded as a failure yet: the text is passed along in case there is no session id to try
  // instead.
  if (!reply) return watch->ask_session_by_id(message_of(error));
  watch->found_session(reply, nullptr);
}

void SessionWatch::ask_session_by_id(const std::string& failed) {
  const char* id = std::getenv("XDG_SESSION_ID");
  // With the variable unset or empty the first call's error becomes the recorded reason; otherwise
  // the outcome of the second call counts.
  if (!id || !*id) {
    facts_.unanswered(SessionSource::LockedHint, failed);
    return told();
  }
  g_dbus_connection_call(system_, kLogin, kLoginManagerPath, kLoginManager, "GetSession", g_variant_new("(s)", id),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel_, on_session_by_id,
                         this);
}

void SessionWatch::on_session_by_id(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (cancelled(error)) return;
  static_cast<SessionWatch*>(data)->found_session(reply, error);
}

// Both lookups end here. It owns the reply or, when that is null, the error.
void SessionWatch::found_session(GVariant* reply, GError* error) {
  if (!reply) {
    facts_.unanswered(SessionSource::LockedHint, message_of(error));
    return told();
  }
  const char* path = nullptr;
  // "&o" borrows the string from the reply, so the reply is released only after watch_session has
  // used the path.
  g_variant_get(reply, "(&o)", &path);
  watch_session(path);
  g_variant_unref(reply);
}

// The session's own object, not ".../session/self": logind sends its
// PropertiesChanged from the session's real path. The proxy keeps the
// properties as the signals tell them.
void SessionWatch::watch_session(const char* path) {
  // If logind announces a change without the new value, this flag makes the proxy fetch it before
  // g-properties-changed is emitted, so the handler finds it in the cache.
  g_dbus_proxy_new(system_, G_DBUS_PROXY_FLAGS_GET_INVALIDATED_PROPERTIES, nullptr, kLogin, path, kLoginSession,
                   cancel_, on_session_proxy, this);
}

void SessionWatch::on_session_proxy(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
  if (cancelled(error)) return;
  auto* watch = static_cast<SessionWatch*>(data);
  if (!proxy) {
    watch->facts_.unanswered(SessionSource::LockedHint, message_of(error));
    return watch->told();
  }
  watch->login_session_ = proxy;
  g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(on_session_changed), watch);
  // The proxy loaded its properties while it was being made, so this reading needs no further
  // call. It counts as the reply to the question opened in the constructor.
  watch->read_locked_hint(false);
}

// Runs for a change of any property of the session; when LockedHint is not among them, the same
// value is recorded again.
void SessionWatch::on_session_changed(GDBusProxy*, GVariant*, char**, gpointer data) {
  static_cast<SessionWatch*>(data)->read_locked_hint(true);
}

void SessionWatch::read_locked_hint(bool signalled) {
  GVariant* hint = g_dbus_proxy_get_cached_property(login_session_, "LockedHint");
  if (!hint || !g_variant_is_of_type(hint, G_VARIANT_TYPE_BOOLEAN)) {
    // The name's owner tells the two causes apart: a running service without a usable property, or
    // no service at all.
    gchar* owner = g_dbus_proxy_get_name_owner(login_session_);
    facts_.gone(SessionSource::LockedHint,
                owner ? "the session has no LockedHint" : "systemd-logind is not on the system bus");
    g_free(owner);
    if (hint) g_variant_unref(hint);
    return told();
  }
  const bool locked = g_variant_get_boolean(hint);
  g_variant_unref(hint);
  if (signalled) {
    facts_.signalled(SessionSource::LockedHint, locked);
  } else {
    facts_.replied(SessionSource::LockedHint, locked);
  }
}

// --- the screen savers -------------------------------------------------------

void SessionWatch::watch_saver(Saver& saver) {
  facts_.asking(saver.source);
  // The savers' state comes from GetActive and ActiveChanged, so no properties are loaded, and
  // looking for a saver must not make the bus start one.
  const auto flags =
      static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START);
  // The name is passed twice, as bus name and as interface, because the two are spelled alike for
  // both savers.
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, flags, nullptr, saver.name, saver.path, saver.name, cancel_,
                           on_saver_proxy, &saver);
}

void SessionWatch::on_saver_proxy(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
  if (cancelled(error)) return;
  auto& saver = *static_cast<Saver*>(data);
  if (!proxy) {
    saver.watch->facts_.gone(saver.source, message_of(error));
    return saver.watch->told();
  }
  saver.proxy = proxy;
  g_signal_connect(proxy, "g-signal", G_CALLBACK(on_saver_signal), &saver);
  // A saver that starts (or starts again) after the program is asked then.
  g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(on_saver_owner), &saver);
  // A proxy is made even when nobody owns the name, so success here does not prove that a saver
  // runs; ask_saver checks that.
  saver.watch->ask_saver(saver);
}

void SessionWatch::on_saver_signal(GDBusProxy*, char*, char* signal, GVariant* parameters, gpointer data) {
  // g-signal passes on other signals of the interface too, and the type check must come before
  // unpacking.
  if (g_strcmp0(signal, "ActiveChanged") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  auto& saver = *static_cast<Saver*>(data);
  // g_variant_get writes a gboolean, which is an int, so a C++ bool would be too small here.
  gboolean active = FALSE;
  g_variant_get(parameters, "(b)", &active);
  saver.watch->facts_.signalled(saver.source, active);
}

// Fires when the name gains an owner and when it loses one; ask_saver sorts out which, asking the
// new owner or marking the saver gone.
void SessionWatch::on_saver_owner(GObject*, GParamSpec*, gpointer data) {
  auto& saver = *static_cast<Saver*>(data);
  saver.watch->ask_saver(saver);
}

void SessionWatch::ask_saver(Saver& saver) {
  gchar* owner = g_dbus_proxy_get_name_owner(saver.proxy);
  if (!owner) {
    facts_.gone(saver.source, std::string(saver.name) + " is not on the session bus");
    return told();
  }
  g_free(owner);
  // Opens a fresh question just before the call, so an ActiveChanged that arrives before the reply
  // wins over it.
  facts_.asking(saver.source);
  g_dbus_proxy_call(saver.proxy, "GetActive", nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel_,
                    on_saver_active, &saver);
}

void SessionWatch::on_saver_active(GObject* proxy, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(proxy), result, &error);
  if (cancelled(error)) return;
  auto& saver = *static_cast<Saver*>(data);
  // g_dbus_proxy_call takes no reply type, so the shape is checked here. A reply of the wrong
  // shape leaves error null, and the reason becomes "no answer".
  if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
    if (reply) g_variant_unref(reply);
    saver.watch->facts_.unanswered(saver.source, message_of(error));
    return saver.watch->told();
  }
  gboolean active = FALSE;
  g_variant_get(reply, "(b)", &active);
  g_variant_unref(reply);
  saver.watch->facts_.replied(saver.source, active);
}

}  // namespace rediv::platform::gtk
