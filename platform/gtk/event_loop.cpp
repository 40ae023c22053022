#include "platform/gtk/event_loop.h"

#include "platform/backend.h"

#include <glib-unix.h>
#include <glib.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

namespace rediv::platform::gtk {

namespace {

volatile sig_atomic_t g_end_signal = 0;  // a signal asked the program to end, not yet told
int g_wake_fd = -1;                      // the loop's end of the pipe the handler writes to

void on_end_signal(int) {
  g_end_signal = 1;
  const int saved = errno;
  if (g_wake_fd >= 0) {
    const char byte = 0;
    if (write(g_wake_fd, &byte, 1) < 0) {
      // A full pipe has woken the loop already.
    }
  }
  errno = saved;
}

}  // namespace

// GLib holds this as callback data, and forget() deletes it when its source is destroyed.
struct EventLoop::Source {
  EventLoop* loop;
  unsigned id = 0;
  bool periodic;
  std::function<void()> run;
};

int EventLoop::dispatch(void* data) {
  auto* source = static_cast<Source*>(data);
  // GLib holds the callback data until this returns, so the task may stop
  // its own timer.
  source->run();
  return source->periodic ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void EventLoop::forget(void* data) {
  auto* source = static_cast<Source*>(data);
  if (!source->loop->closing_) {
    source->loop->sources_.erase(source->id);
    source->loop->timers_.erase(source->id);
  }
  delete source;
}

EventLoop::~EventLoop() {
  // Removing a source calls forget() at once. The flag and the copied ids keep it from changing
  // the sets during this loop.
  closing_ = true;
  const std::vector<unsigned> ids(sources_.begin(), sources_.end());
  for (unsigned id : ids) g_source_remove(id);
}

void EventLoop::iterate() {
  g_main_context_iteration(nullptr, TRUE);
}

void EventLoop::run() {
  // Asked to end (a terminal's Ctrl+C or its closing, a session that logs
  // out, kill): the program ends as when the window closes, a turn under
  // way stopped first, so it says its last. The handler only notes the
  // signal, which the program then sees before its next press even in the
  // middle of a wait, and wakes the loop to tell of it.
  int wake[2];
  if (!g_unix_open_pipe(wake, FD_CLOEXEC, nullptr)) wake[0] = wake[1] = -1;
  unsigned watch = 0;
  if (wake[0] >= 0) {
    g_unix_set_fd_nonblocking(wake[0], TRUE, nullptr);
    g_unix_set_fd_nonblocking(wake[1], TRUE, nullptr);
    g_wake_fd = wake[1];
    watch = g_unix_fd_add(
        wake[0], G_IO_IN,
        [](int fd, GIOCondition, gpointer self) -> gboolean {
          char bytes[16];
          while (read(fd, bytes, sizeof bytes) > 0) {
          }
          static_cast<EventLoop*>(self)->tell_end_signal();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction before[3];
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &action, &before[i]);
  while (!quit_) iterate();
  quit_ = false;
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
  if (watch) g_source_remove(watch);
  g_wake_fd = -1;
  for (int fd : wake) {
    if (fd >= 0) close(fd);
  }
}

bool EventLoop::end_signalled() const { return g_end_signal != 0; }

void EventLoop::tell_end_signal() {
  if (!g_end_signal) return;
  g_end_signal = 0;
  if (end_asked_) {
    auto asked = end_asked_;
    asked();
  } else {
    quit();
  }
}

void EventLoop::quit() {
  quit_ = true;
  // Ends an iteration that is blocked waiting for events, so the flag is noticed without one.
  g_main_context_wakeup(nullptr);
}

void EventLoop::post(std::function<void()> task) {
  auto* source = new Source{this, 0, false, std::move(task)};
  // Default priority puts tasks level with timers, ahead of GLib's usual idle work.
  source->id = g_idle_add_full(G_PRIORITY_DEFAULT, dispatch, source, forget);
  sources_.insert(source->id);
}

platform::TimerId EventLoop::start_timer(unsigned interval_ms, std::function<void()> tick) {
  auto* source = new Source{this, 0, true, std::move(tick)};
  source->id = g_timeout_add_full(G_PRIORITY_DEFAULT, interval_ms, dispatch, source, forget);
  if (source->id == 0) return 0;
  sources_.insert(source->id);
  timers_.insert(source->id);
  return source->id;
}

void EventLoop::stop_timer(platform::TimerId id) {
  // Ids of posted tasks and of timers already gone are ignored.
  if (timers_.count(id)) g_source_remove(id);
}

void EventLoop::pump(unsigned ms, const std::function<bool()>& done) {
  bool expired = false;
  const unsigned deadline = g_timeout_add_full(
      G_PRIORITY_HIGH, ms,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  // Wakes the loop to ask done() again, with nothing else to wake it.
  const unsigned recheck = g_timeout_add_full(
      G_PRIORITY_HIGH, platform::Backend::kPumpRecheckMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  while (!expired && !quit_ && !done()) iterate();
  g_source_remove(recheck);
  if (!expired) g_source_remove(deadline);
}

void EventLoop::run_until(const bool& closed) {
  while (!closed && !quit_) iterate();
}

}  // namespace rediv::platform::gtk
