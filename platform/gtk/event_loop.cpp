#include "platform/gtk/event_loop.h"

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>

#include <vector>

namespace rediv::platform::gtk {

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
  // way stopped first, so it says its last.
  const auto end = +[](gpointer self) -> gboolean {
    auto* loop = static_cast<EventLoop*>(self);
    if (loop->end_asked_) {
      auto asked = loop->end_asked_;
      asked();
    } else {
      loop->quit();
    }
    return G_SOURCE_CONTINUE;
  };
  const unsigned term = g_unix_signal_add(SIGTERM, end, this);
  const unsigned interrupt = g_unix_signal_add(SIGINT, end, this);
  const unsigned hang_up = g_unix_signal_add(SIGHUP, end, this);
  while (!quit_) iterate();
  quit_ = false;
  g_source_remove(term);
  g_source_remove(interrupt);
  g_source_remove(hang_up);
}

void EventLoop::quit() {
  quit_ = true;
  g_main_context_wakeup(nullptr);
}

void EventLoop::post(std::function<void()> task) {
  auto* source = new Source{this, 0, false, std::move(task)};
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
  while (!expired && !quit_ && !done()) iterate();
  if (!expired) g_source_remove(deadline);
}

void EventLoop::run_until(const bool& closed) {
  while (!closed && !quit_) iterate();
}

}  // namespace rediv::platform::gtk
