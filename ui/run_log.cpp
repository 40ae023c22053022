#include "ui/run_log.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iostream>

namespace rediv::ui::run_log {
namespace {

std::ostream* g_out = &std::cout;
std::ostream* g_err = &std::cerr;

std::string WallClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::function<std::string()> g_clock = WallClock;

// The activity column is as wide as the longest name, so the pages line up.
constexpr size_t kActivityWidth = 7;

size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// A line stays one line whatever a page address or an error message holds.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

void Write(std::ostream* out, const std::string& line) {
  if (!out) return;
  *out << g_clock() << ' ' << OneLine(ShortenToken(line)) << '\n';
  out->flush();
}

std::string Column(const std::string& activity) {
  const size_t n = Characters(activity);
  return activity + std::string(n < kActivityWidth ? kActivityWidth - n : 0, ' ');
}

bool StartsField(const std::string& text, size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return before == '?' || before == '&' || before == '#' || before == ';';
}

bool TokenAt(const std::string& text, size_t at) {
  static constexpr char kName[] = "token=";
  for (size_t i = 0; i + 1 < sizeof kName; ++i) {
    if (at + i >= text.size() || std::tolower(static_cast<unsigned char>(text[at + i])) != kName[i]) return false;
  }
  return StartsField(text, at);
}

}  // namespace

void SetOutput(std::ostream* out) { g_out = out; }
void SetErrorOutput(std::ostream* err) { g_err = err; }
void SetClock(std::function<std::string()> now) { g_clock = now ? std::move(now) : WallClock; }

void Turn(const std::string& activity, const std::string& page, const Outcome& outcome) {
  std::string line = Column(activity);
  if (!page.empty()) line += ' ' + page;
  line += " — kliknięć: " + std::to_string(outcome.clicks);
  if (outcome.failed) {
    line += "; przerwano błędem";
  } else if (!outcome.skipped.empty()) {
    line += "; pominięto: " + outcome.skipped;
  }
  Write(g_out, line);
}

void ErrorBox(const std::string& text) { Write(g_out, Column("błąd") + " — " + text); }

void Skip(const std::string& text) { Write(g_err, text); }

std::string ShortenToken(const std::string& address) {
  constexpr size_t kKept = 6;
  constexpr size_t kNameLength = 6;  // "token="
  std::string out = address;
  for (size_t at = 0; at < out.size(); ++at) {
    if (!TokenAt(out, at)) continue;
    const size_t value = at + kNameLength;
    size_t end = out.find_first_of("&#; ", value);
    if (end == std::string::npos) end = out.size();
    const size_t length = end - value;
    const size_t kept = std::min(kKept, length / 2);
    if (kept < length) out.replace(value + kept, length - kept, "…");
    at = value;
  }
  return out;
}

}  // namespace rediv::ui::run_log
