#include "platform/gtk/page_address.h"

#include <array>
#include <cctype>
#include <cmath>

namespace rediv::gtk {

namespace {

bool starts_with_scheme(std::string_view address) {
  // Schemes that are followed by something other than "//".
  constexpr std::array<std::string_view, 5> opaque{"about:", "data:", "javascript:", "mailto:", "blob:"};
  for (auto scheme : opaque) {
    if (address.size() >= scheme.size()) {
      bool same = true;
      for (size_t i = 0; i < scheme.size() && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(address[i])) == scheme[i];
      }
      if (same) return true;
    }
  }
  const size_t colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

std::string page_address(std::string_view address) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!address.empty() && blank(address.front())) address.remove_prefix(1);
  while (!address.empty() && blank(address.back())) address.remove_suffix(1);
  if (address.empty()) return "about:blank";
  if (starts_with_scheme(address)) return std::string(address);
  return "http://" + std::string(address);
}

int32_t load_progress_position(double fraction) {
  if (!(fraction > 0)) return 0;  // also NaN
  const double percent = std::round(fraction * 100.0);
  return percent >= 99.0 ? 99 : static_cast<int32_t>(percent);
}

}  // namespace rediv::gtk
