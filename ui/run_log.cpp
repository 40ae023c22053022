#include "ui/run_log.h"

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

void Write(std::ostream* out, const std::string& line) {
  if (!out) return;
  *out << g_clock() << ' ' << line << '\n';
  out->flush();
}

}  // namespace

void SetOutput(std::ostream* out) { g_out = out; }
void SetErrorOutput(std::ostream* err) { g_err = err; }
void SetClock(std::function<std::string()> now) { g_clock = now ? std::move(now) : WallClock; }

void Turn(const std::string& activity, const std::string& page, const std::string& outcome) {
  std::string line = activity;
  if (!page.empty()) line += ' ' + ShortenToken(page);
  Write(g_out, line + ": " + outcome);
}

void ErrorBox(const std::string& text) { Write(g_out, "error box: " + text); }

void Skip(const std::string& text) { Write(g_err, text); }

std::string ShortenToken(const std::string& address) {
  constexpr size_t kKept = 6;
  std::string out = address;
  size_t at = 0;
  while ((at = out.find("token=", at)) != std::string::npos) {
    if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&') {
      at += 6;
      continue;
    }
    const size_t value = at + 6;
    size_t end = out.find_first_of("&#", value);
    if (end == std::string::npos) end = out.size();
    if (end - value > kKept) out.replace(value + kKept, end - value - kKept, "…");
    at = value;
  }
  return out;
}

}  // namespace rediv::ui::run_log
