// Whether the session the program runs in is the user's to click in: asked
// of systemd-logind (its LockedHint of this process's session, system bus)
// and of the desktop's screen savers (org.freedesktop.ScreenSaver and
// GNOME's org.gnome.ScreenSaver, session bus), once at the start and then
// kept by their signals. Every call is asynchronous: a reach check reads
// what the services said last and never waits for a bus.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/gtk/session_facts.h"

typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GError GError;
typedef struct _GObject GObject;
typedef struct _GParamSpec GParamSpec;
typedef struct _GVariant GVariant;
typedef void* gpointer;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusProxy GDBusProxy;

namespace rediv::platform::gtk {

class SessionWatch {
 public:
  SessionWatch();
  ~SessionWatch();
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

  platform::Session state() const { return facts_.session(); }

 private:
  struct Saver {
    SessionWatch* watch;
    SessionSource source;
    const char* name;
    const char* path;
    GDBusProxy* proxy = nullptr;
  };

  void find_session(GDBusConnection* system);
  void ask_session_by_id(const std::string& failed);
  void found_session(GVariant* reply, GError* error);
  void watch_session(const char* path);
  void read_locked_hint(bool signalled);
  void watch_saver(Saver& saver);
  void ask_saver(Saver& saver);
  void told();

  // GIO's callbacks; user data: the watch, or for a saver its Saver.
  static void on_system_bus(GObject*, GAsyncResult* result, gpointer watch);
  static void on_session_by_pid(GObject* bus, GAsyncResult* result, gpointer watch);
  static void on_session_by_id(GObject* bus, GAsyncResult* result, gpointer watch);
  static void on_session_proxy(GObject*, GAsyncResult* result, gpointer watch);
  static void on_session_changed(GDBusProxy*, GVariant*, char**, gpointer watch);
  static void on_saver_proxy(GObject*, GAsyncResult* result, gpointer saver);
  static void on_saver_signal(GDBusProxy*, char*, char* signal, GVariant* parameters, gpointer saver);
  static void on_saver_owner(GObject*, GParamSpec*, gpointer saver);
  static void on_saver_active(GObject* proxy, GAsyncResult* result, gpointer saver);

  GCancellable* cancel_;
  GDBusConnection* system_ = nullptr;
  GDBusProxy* login_session_ = nullptr;
  Saver savers_[2];
  SessionFacts facts_;
};

}  // namespace rediv::platform::gtk
