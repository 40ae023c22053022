#include "platform/sim/desktop.h"

namespace rediv::platform {

// The simulated desktop as a program's backend: it runs with nobody at the
// desk, so every box is answered at once and the run ends straight away.
std::unique_ptr<Backend> create_backend(int, char**, InputMode) {
  auto desktop = std::make_unique<sim::SimDesktop>();
  desktop->on_box = [](sim::SimBox& box) { box.Ok(); };
  return desktop;
}

}  // namespace rediv::platform
