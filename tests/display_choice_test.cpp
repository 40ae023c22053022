// Which display the Linux program opens, chosen before GTK starts: X11 for
// the real pointer everywhere; Wayland first for clicks made inside the
// program, where the session says it has a compositor.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/display_choice.h"

namespace rediv::testing {
namespace {

using platform::InputMode;

struct Case {
  const char* what;
  InputMode mode;
  const char* wayland_display;  // null: not set
  const char* allowed;
};

TEST(DisplayChoice, BackendsByModeAndEnvironment) {
  const Case cases[] = {
      {"real pointer, X session", InputMode::RealPointer, nullptr, "x11"},
      {"real pointer under Wayland: Xwayland, for XTest", InputMode::RealPointer, "wayland-0", "x11"},
      {"background, X session", InputMode::InPane, nullptr, "x11"},
      {"background, WAYLAND_DISPLAY set but empty", InputMode::InPane, "", "x11"},
      {"background under Wayland: native, Xwayland left as the fallback", InputMode::InPane, "wayland-0",
       "wayland,x11"},
      {"background, a compositor's socket by path", InputMode::InPane, "/run/user/0/rediv-w", "wayland,x11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(platform::gtk::allowed_gdk_backends(c.mode, c.wayland_display)), c.allowed) << c.what;
  }
}

}  // namespace
}  // namespace rediv::testing
