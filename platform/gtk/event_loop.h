// The program's one event loop on GLib's default main context: posted tasks,
// periodic timers, waits that keep events flowing, and the nested loops of
// modal boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "platform/backend.h"

namespace rediv::platform::gtk {

class EventLoop {
 public:
  EventLoop() = default;
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs until quit(); a quit() asked for before returns at once.
  void run();
  void quit();

  // Told, from the loop, when a signal asks the program to end; without it
  // the loop quits.
  void set_end_asked(std::function<void()> asked) { end_asked_ = std::move(asked); }
  // Whether such a signal has come and the loop has not told of it yet.
  bool end_signalled() const;

  // Runs the task once from the loop, after the tasks posted before it.
  void post(std::function<void()> task);

  platform::TimerId start_timer(unsigned interval_ms, std::function<void()> tick);
  void stop_timer(platform::TimerId id);

  // Handles events until done() holds (asked before each event), ms have
  // passed, or the program quits.
  void pump(unsigned ms, const std::function<bool()>& done);

  // Handles events until *closed becomes true or the program quits.
  void run_until(const bool& closed);

 private:
  void iterate();
  void tell_end_signal();
  struct Source;
  static int dispatch(void* source);
  static void forget(void* source);

  std::set<unsigned> sources_;  // live timers and posted tasks, by GLib id
  std::set<unsigned> timers_;
  bool quit_ = false;
  std::function<void()> end_asked_;
  bool closing_ = false;
};

}  // namespace rediv::platform::gtk
