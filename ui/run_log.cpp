#include "ui/run_log.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <map>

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

// No clock until the program gives its own: repeats are then summed up only
// by count and at the end.
uint64_t NoTicks() { return 0; }
std::function<uint64_t()> g_ticks = NoTicks;

size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// The activity column is as wide as the longest name, so the pages line up.
size_t g_activity_width = 0;

// A line stays one line whatever a page address or an error message holds.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

void Write(std::ostream* out, const std::string& line, const std::string& stamp) {
  if (!out) return;
  *out << stamp << ' ' << OneLine(ShortenToken(line)) << '\n';
  out->flush();
}

void Write(std::ostream* out, const std::string& line) { Write(out, line, g_clock()); }

// A skip that comes again and again (a run that cannot click, every tick all
// night) is written once; its repeats are counted and written as one line
// with the count and the time of the first ("… ×40 od 03:12") when something
// else comes for the same activity, every kSummaryEvery repeats, at the
// first repeat an hour or more after the last line written for them (a user
// reading the log in the morning sees how long it has gone on), and at the end.
constexpr int kSummaryEvery = 100;
constexpr uint64_t kSummaryAfterMs = 3600 * 1000;

struct Repeats {
  std::string line;
  std::string first_at;  // time stamp of the first of them
  int count = 0;         // all of them, the first included
  int written = 1;       // how many the last line written stood for
  uint64_t written_at = 0;  // when that line was written (g_ticks)
};

struct Stream {
  std::ostream** out;
  std::map<std::string, Repeats> by_key;
};

Stream g_turns{&g_out, {}};
Stream g_skips{&g_err, {}};

std::string HourMinute(const std::string& stamp) {
  // "2026-12-21 03:12:45" -> "03:12"
  return stamp.size() >= 16 ? stamp.substr(11, 5) : stamp;
}

void Summarise(Stream& stream, Repeats& r) {
  if (r.count > r.written) {
    Write(*stream.out, r.line + " ×" + std::to_string(r.count) + " od " + HourMinute(r.first_at));
    r.written = r.count;
    r.written_at = g_ticks();
  }
}

// A line that is no repeat ends the repeats of its key.
void EndRepeats(Stream& stream, const std::string& key) {
  auto it = stream.by_key.find(key);
  if (it == stream.by_key.end()) return;
  Summarise(stream, it->second);
  stream.by_key.erase(it);
}

// Writes a line that may repeat; key names what it is about (an activity).
void WriteRepeatable(Stream& stream, const std::string& key, const std::string& line) {
  auto it = stream.by_key.find(key);
  if (it != stream.by_key.end() && it->second.line == line) {
    Repeats& r = it->second;
    if (++r.count % kSummaryEvery == 0 || g_ticks() - r.written_at >= kSummaryAfterMs) Summarise(stream, r);
    return;
  }
  EndRepeats(stream, key);
  const std::string stamp = g_clock();
  Write(*stream.out, line, stamp);
  stream.by_key[key] = {line, stamp, 1, 1, g_ticks()};
}

// "Pominięto (arena): …" and "Chybione (arena): …" are about "arena".
std::string SkipKey(const std::string& text) {
  const size_t open = text.find('('), close = text.find(')');
  return open != std::string::npos && close != std::string::npos && close > open
             ? text.substr(open + 1, close - open - 1)
             : text;
}

std::string Column(const std::string& activity) {
  const size_t n = Characters(activity);
  return activity + std::string(n < g_activity_width ? g_activity_width - n : 0, ' ');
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

void SetOutput(std::ostream* out) {
  g_out = out;
  g_turns.by_key.clear();
}
void SetActivities(const std::vector<std::string>& names) {
  g_activity_width = 0;
  for (const std::string& name : names) g_activity_width = std::max(g_activity_width, Characters(name));
}
void SetErrorOutput(std::ostream* err) {
  g_err = err;
  g_skips.by_key.clear();
}
void SetClock(std::function<std::string()> now) { g_clock = now ? std::move(now) : WallClock; }
void SetTicks(std::function<uint64_t()> ms) { g_ticks = ms ? std::move(ms) : NoTicks; }

void Turn(const std::string& activity, const std::string& page, const Outcome& outcome) {
  std::string line = Column(activity);
  if (!page.empty()) line += ' ' + page;
  line += " — kliknięć: " + std::to_string(outcome.clicks);
  if (outcome.missed > 0) line += ", chybione: " + std::to_string(outcome.missed) + " (" + outcome.miss + ")";
  if (outcome.failed) {
    line += "; przerwano błędem";
  } else if (outcome.stopped) {
    line += "; przerwano zamknięciem programu";
  } else if (!outcome.skipped.empty()) {
    line += "; pominięto: " + outcome.skipped;
  }
  if (outcome.failed || outcome.stopped || (outcome.skipped.empty() && outcome.missed == 0)) {
    EndRepeats(g_turns, activity);
    Write(g_out, line);
  } else {
    WriteRepeatable(g_turns, activity, line);
  }
}

void Flush() {
  for (Stream* stream : {&g_turns, &g_skips}) {
    for (auto& [key, repeats] : stream->by_key) Summarise(*stream, repeats);
    stream->by_key.clear();
  }
}

void ErrorBox(const std::string& text) { Write(g_out, Column("błąd") + " — " + text); }

void Notice(const std::string& who, const std::string& text) {
  Write(g_out, Column(who) + " — " + text);
  Write(g_err, text);
}

void Skip(const std::string& text) { WriteRepeatable(g_skips, SkipKey(text), text); }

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
