/*
 * Decides whether the address a pane shows still counts as the page that was opened, and words the
 * reason when it does not. Split breaks each address into normalised Parts, so comparisons run on
 * lower-cased, unescaped text rather than on the raw strings. SameSite judges scheme, host and
 * port; its callers add the path and, for SamePage, the query. WrongPage looks at the document's
 * state first and compares addresses last.
 */
#include "ui/page_check.h"

#include <cctype>
#include <map>
#include <string_view>

namespace rediv::ui {
namespace {

struct Parts {
  std::string scheme, host, port, path;
  std::map<std::string, std::string> query;
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// `plus_is_space`: in a query, a form's "+" is a space (and "%2B" a plus).
std::string Unescaped(std::string_view text, bool plus_is_space = false) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (plus_is_space && text[i] == '+') {
      out += ' ';
      continue;
    }
    // Both digits must be there and be hex, or the '%' is kept as it stands: "%2B" gives 2 * 16 +
    // 11 = 43, a plus, while a final "%2" stays "%2".
    const int hi = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Parts Split(std::string_view address) {
  Parts p;
  const size_t hash = address.find('#');
  if (hash != std::string_view::npos) address = address.substr(0, hash);
  const size_t colon = address.find("://");
  if (colon != std::string_view::npos) {
    p.scheme = Lower(address.substr(0, colon));
    address.remove_prefix(colon + 3);
    const size_t end = address.find_first_of("/?");
    std::string_view authority = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view() : address.substr(end);
    // User info goes before the port is looked for, or the colon in "u:p@h" would be taken for the
    // port's.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    const size_t port = authority.rfind(':');
    // A colon with a ']' after it is inside a bracketed IPv6 host: "[::1]" has no port,
    // "[::1]:8000" has 8000.
    if (port != std::string_view::npos && authority.find(']', port) == std::string_view::npos) {
      p.port = std::string(authority.substr(port + 1));
      authority = authority.substr(0, port);
    }
    p.host = Lower(authority);
  }
  const size_t question = address.find('?');
  // The query is cut off before unescaping, so an escaped "%3F" stays part of the path.
  std::string path = Lower(Unescaped(address.substr(0, question)));
  while (!path.empty() && path.back() == '/') path.pop_back();
  // A lone "/" was stripped to nothing above, so it and a missing path compare equal.
  p.path = path.empty() ? "/" : path;
  if (question == std::string_view::npos) return p;
  std::string_view query = address.substr(question + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    const size_t eq = field.find('=');
    if (!field.empty()) {
      // Split at '&' and '=' before unescaping, so "%26" stays inside its value. A name without
      // '=' equals one with an empty value, and the last of repeated names wins.
      p.query[Lower(Unescaped(field.substr(0, eq), true))] =
          eq == std::string_view::npos ? "" : Lower(Unescaped(field.substr(eq + 1), true));
    }
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return p;
}

std::string PortOf(const Parts& p) {
  if (!p.port.empty()) return p.port;
  if (p.scheme == "http") return "80";
  if (p.scheme == "https") return "443";
  return "";
}

// A site answers on its name with "www." and without: either may send to the other.
std::string_view WithoutWww(std::string_view host) {
  if (host.size() > 4 && host.substr(0, 4) == "www.") host.remove_prefix(4);
  return host;
}

bool SameSite(const Parts& opened, const Parts& shown) {
  if (WithoutWww(opened.host) != WithoutWww(shown.host)) return false;
  if (opened.scheme == shown.scheme) return PortOf(opened) == PortOf(shown);
  // A site that moves its pages to https keeps them: on the default ports,
  // or on the port named.
  if (opened.scheme != "http" || shown.scheme != "https") return false;
  return opened.port.empty() ? shown.port.empty() || shown.port == "443" : opened.port == shown.port;
}

}  // namespace

// The order of arguments matters: opened "/a?x=1" accepts shown "/a?x=1&y=2", but not the other
// way round.
bool SamePage(const std::string& opened, const std::string& shown) {
  const Parts a = Split(opened), b = Split(shown);
  if (!SameSite(a, b) || a.path != b.path) return false;
  for (const auto& [key, value] : a.query) {
    auto it = b.query.find(key);
    if (it == b.query.end() || it->second != value) return false;
  }
  return true;
}

bool OnSameSite(const std::string& opened, const std::string& shown) { return SameSite(Split(opened), Split(shown)); }

bool SameSiteAndPath(const std::string& opened, const std::string& shown) {
  const Parts a = Split(opened), b = Split(shown);
  return SameSite(a, b) && a.path == b.path;
}

// Keeps letter case, escapes and a final slash, unlike Split: WrongPage puts the result into
// messages and does not compare it.
std::string PathOf(const std::string& address) {
  std::string_view rest = address;
  const size_t colon = rest.find("://");
  if (colon != std::string_view::npos) {
    rest.remove_prefix(colon + 3);
    const size_t slash = rest.find_first_of("/?#");
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  return rest.empty() ? "/" : std::string(rest);
}

std::string WrongPage(const std::string& opened, const platform::PaneDocument& shown) {
  if (!shown.told) return "";  // a desktop that cannot tell: the page is taken as opened
  const std::string was = "otwarto " + PathOf(opened);
  if (shown.error_page) return "strona się nie wczytała: " + was + ", jest strona błędu przeglądarki";
  if (shown.address.empty()) return "strona się nie wczytała: " + was + ", nie ma żadnej strony";
  // Tested before the addresses, as an error can come back at the very address opened.
  if (shown.http_status >= 400) {
    return "strona odpowiedziała błędem HTTP " + std::to_string(shown.http_status) + ": " + was + ", jest " +
           PathOf(shown.address);
  }
  if (!SamePage(opened, shown.address)) return "to nie ta strona: " + was + ", jest " + PathOf(shown.address);
  return "";
}

}  // namespace rediv::ui
