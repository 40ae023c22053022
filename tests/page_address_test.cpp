// The address the browser pane is handed for the one the program gives it,
// on every desktop.
#include <gtest/gtest.h>

#include "ui/page_address.h"

namespace rediv::ui {
namespace {

TEST(PageAddress, TakesAddressesAsTheUserMeansThem) {
  const struct {
    const char* given;
    const char* loaded;
  } cases[] = {
      // Nothing is the empty page.
      {"", "about:blank"},
      {" \t ", "about:blank"},
      // A bare host, with a port or a path: plain HTTP, as the game serves.
      {"127.0.0.1:8000", "http://127.0.0.1:8000"},
      {"127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3", "http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3"},
      {"localhost:8000", "http://localhost:8000"},
      {"localhost:8000/Game/", "http://localhost:8000/Game/"},
      {"localhost:8000?x=1", "http://localhost:8000?x=1"},
      {"gra.example", "http://gra.example"},
      {"example.com", "http://example.com"},
      {"example.com/a:b", "http://example.com/a:b"},
      {"www.example.com/a://b", "http://www.example.com/a://b"},
      {"1http://gra.example", "http://1http://gra.example"},
      // A scheme is kept, whatever follows it and however it is written.
      {"http://127.0.0.1:8000/", "http://127.0.0.1:8000/"},
      {"http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3", "http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3"},
      {"https://example.com", "https://example.com"},
      {"HTTPS://Gra.example/x#", "HTTPS://Gra.example/x#"},
      {"file:///tmp/page.html", "file:///tmp/page.html"},
      {"about:blank", "about:blank"},
      {"ABOUT:blank", "ABOUT:blank"},
      {"javascript:void(0)", "javascript:void(0)"},
      {"foo:bar", "foo:bar"},
      {"tel:+48123", "tel:+48123"},
      // Blanks around an address are no part of it.
      {"  http://gra.example/  ", "http://gra.example/"},
      {"\tgra.example\r\n", "http://gra.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageAddress(c.given), c.loaded) << "given \"" << c.given << '"';
}

}  // namespace
}  // namespace rediv::ui
