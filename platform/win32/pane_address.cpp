#include "platform/win32/pane_address.h"

#include <cctype>

namespace rediv::platform::win32 {

namespace {

// A scheme is letters, digits, '+', '-', '.' after a first letter, then ':'.
// "host:8000" looks like one too, so a digit after the colon means a port.
bool has_scheme(const std::string& a) {
  if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const auto c = static_cast<unsigned char>(a[i]);
    if (c == ':') {
      return i + 1 < a.size() && !std::isdigit(static_cast<unsigned char>(a[i + 1]));
    }
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

}  // namespace

std::string pane_address(const std::string& address) {
  if (address.empty()) return "about:blank";
  if (has_scheme(address)) return address;
  return "http://" + address;
}

}  // namespace rediv::platform::win32
