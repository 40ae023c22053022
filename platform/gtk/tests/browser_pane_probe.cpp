// Drives one browser pane of the GTK desktop from standard input and prints
// every event the pane delivers, one per line, for the pane's tests:
//
//   go <address>     navigate (the rest of the line, possibly empty)
//   click <x> <y>    a click at the screen point, and what the pane made of it
//   quit
//
// Output: "navigate <true|false>", "progress <position> <max>",
// "status <text>", "started", "finished", and "delivered inside navigate" should the
// pane ever deliver an event from inside a call the program made; for a
// click, "clicked <whole|refused>" and, once the pane knows,
// "received <landed> <missed>". With --background-clicks the clicks are
// made inside the program (InputMode::InPane).
#include <glib-unix.h>
#include <unistd.h>
#include <glib.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace {

using namespace rediv::platform;

class PrintedEvents final : public PeerEvents {
 public:
  bool inside_call = false;

  void peer_progress(int32_t progress, int32_t max) override {
    print("progress " + std::to_string(progress) + " " + std::to_string(max));
  }
  void peer_status_text(const std::string& text) override { print("status " + text); }
  void peer_load_started() override { print("started"); }
  void peer_load_finished() override { print("finished"); }

 private:
  void print(const std::string& line) const {
    if (inside_call) std::cout << "delivered inside navigate\n";
    std::cout << line << std::endl;
  }
};

struct Probe {
  Backend* backend;
  BrowserPeer* pane;
  PrintedEvents* events;
  std::string pending;
};

gboolean read_commands(gint fd, GIOCondition condition, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  char buffer[4096];
  const ssize_t got = (condition & G_IO_IN) ? read(fd, buffer, sizeof buffer) : 0;
  if (got <= 0) {
    probe->backend->quit();
    return G_SOURCE_REMOVE;
  }
  probe->pending.append(buffer, static_cast<size_t>(got));
  for (size_t end; (end = probe->pending.find('\n')) != std::string::npos;) {
    const std::string line = probe->pending.substr(0, end);
    probe->pending.erase(0, end + 1);
    if (line == "quit") {
      probe->backend->quit();
    } else if (line.rfind("click ", 0) == 0) {
      int x = 0, y = 0;
      if (std::sscanf(line.c_str(), "click %d %d", &x, &y) != 2) continue;
      const bool whole = probe->backend->click_at({x, y}, 1) == ClickSent::Whole;
      std::cout << "clicked " << (whole ? "whole" : "refused") << std::endl;
      probe->pane->when_input_received([](const InputReceipt& r) {
        std::cout << "received " << r.landed << " " << r.missed << std::endl;
      });
    } else if (line.rfind("go", 0) == 0) {
      const std::string address = line.size() > 3 ? line.substr(3) : "";
      probe->events->inside_call = true;
      const bool accepted = probe->pane->navigate(address);
      probe->events->inside_call = false;
      std::cout << "navigate " << (accepted ? "true" : "false") << std::endl;
    }
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool in_pane = argc > 1 && std::string(argv[1]) == "--background-clicks";
  const InputMode mode = in_pane ? InputMode::InPane : InputMode::RealPointer;
  auto backend = create_backend(argc, argv, mode);
  if (!backend || !backend->set_input_mode(mode)) return 1;

  PeerEvents form_events;
  ControlSpec form_control;
  form_control.kind = Kind::Form;
  form_control.name = "Probe";
  form_control.text = "Pane probe";
  form_control.bounds = {31, 177, 857, 649};
  auto form = backend->create_form(form_control, &form_events);

  PrintedEvents events;
  ControlSpec pane_control;
  pane_control.kind = Kind::Browser;
  pane_control.name = "Pane";
  pane_control.bounds = {0, -8, 857, 657};
  pane_control.tab_order = 0;
  auto pane = backend->create_browser(pane_control, form.get(), &events);
  form->show();

  Probe probe{backend.get(), pane.get(), &events, {}};
  g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), read_commands, &probe);
  std::cout << "ready" << std::endl;
  backend->run_loop();
  return 0;
}
