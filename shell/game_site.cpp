/*
 * Holds the current game site in one string, starting from the build setting, and checks the form
 * of a replacement. SetGameSite stores what it is given unchecked, so callers run CheckGameSite
 * first.
 */
#include "shell/game_site.h"

#include <cctype>

#ifndef REDIV_DEFAULT_GAME_SITE
#define REDIV_DEFAULT_GAME_SITE "http://gra.example"
#endif
#ifndef REDIV_FORUM_ADDRESS
#define REDIV_FORUM_ADDRESS "http://forum.example/rediv-bot"
#endif

namespace rediv {
namespace {

// A local static is built on first use, so it is ready even when another static initialiser asks
// for it.
std::string& Current() {
  static std::string site = REDIV_DEFAULT_GAME_SITE;
  return site;
}

bool IsHostChar(char c) {
  // The cast keeps bytes above 127 from reaching isalnum as negative values, which is undefined.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string> CheckGameSite(std::string_view address) {
  std::string_view rest;
  if (address.starts_with("http://")) {
    rest = address.substr(7);
  } else if (address.starts_with("https://")) {
    rest = address.substr(8);
  } else {
    return std::nullopt;
  }
  const size_t colon = rest.find(':');
  // Without a colon, npos makes the host take all of rest. A slash then fails the character check,
  // which also rules out paths.
  std::string_view host = rest.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.') return std::nullopt;
  for (char c : host) {
    if (!IsHostChar(c)) return std::nullopt;
  }
  if (colon != std::string_view::npos) {
    std::string_view port = rest.substr(colon + 1);
    // Five digits keep the value at 99999 or less, so it cannot overflow. "65536" is then refused
    // by range, while "00080" passes as 80.
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
  }
  return std::string(address);
}

const std::string& GameSite() { return Current(); }

void SetGameSite(std::string address) { Current() = std::move(address); }

std::string BuiltInGameSite() { return REDIV_DEFAULT_GAME_SITE; }

std::string ForumAddress() { return REDIV_FORUM_ADDRESS; }

}  // namespace rediv
