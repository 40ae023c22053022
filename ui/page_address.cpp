#include "ui/page_address.h"

#include <cctype>

namespace rediv::ui {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'. What
// follows a host's colon is a port: digits up to the end, a path, a query or
// a fragment.
bool HasScheme(std::string_view a) {
  if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  size_t colon = 1;
  while (colon < a.size() && a[colon] != ':') {
    const auto c = static_cast<unsigned char>(a[colon]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    ++colon;
  }
  if (colon == a.size()) return false;
  size_t end = colon + 1;
  while (end < a.size() && std::isdigit(static_cast<unsigned char>(a[end]))) ++end;
  const bool port = end > colon + 1 && (end == a.size() || a[end] == '/' || a[end] == '?' || a[end] == '#');
  return !port;
}

}  // namespace

std::string PageAddress(std::string_view address) {
  while (!address.empty() && Blank(address.front())) address.remove_prefix(1);
  while (!address.empty() && Blank(address.back())) address.remove_suffix(1);
  if (address.empty()) return "about:blank";
  if (HasScheme(address)) return std::string(address);
  return "http://" + std::string(address);
}

}  // namespace rediv::ui
