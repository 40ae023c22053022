// What the program did, for a user who left it running: one line per turn of
// an activity and per error box, on standard output, so that a terminal or
// the desktop session's journal keeps them. Skipped clicks are also reported
// on standard error as they happen. Nothing is written to disk, and the value
// of a token= field in an address is shortened, as every line may be read by
// others. A skip repeated turn after turn is written once, with a count.
//
//   2026-12-21 03:01:32 mapa    http://gra.example/Game/Fight/Index/HARBOR/?w=pl-world3 — kliknięć: 1
//   2026-12-21 03:01:40 fajki   http://gra.example/Game/Social/… — kliknięć: 0; pominięto: strona znajomych wciąż się wczytuje
//   2026-12-21 03:01:50 fajki   http://gra.example/Game/Social/… — kliknięć: 7; przerwano zamknięciem programu
//   2026-12-21 03:02:00 błąd    — '' is not a valid integer value.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace rediv::ui::run_log {

// Where the lines go; null turns them off (--quiet). Standard output by default.
void SetOutput(std::ostream* out);
// The names of the activities, which Turn is given: the activity column is
// as wide as the longest.
void SetActivities(const std::vector<std::string>& names);
// Where skipped clicks are reported; standard error by default, null for none.
void SetErrorOutput(std::ostream* err);
// The time stamp of each line; local wall-clock time ("2026-12-21 03:01:12") by default.
void SetClock(std::function<std::string()> now);
// Monotonic milliseconds, for how long repeats have gone unsummed (the
// program gives its desktop's clock; none by default).
void SetTicks(std::function<uint64_t()> ms);

struct Outcome {
  int clicks = 0;        // clicks (double clicks counting once) that reached the pane
  std::string skipped;   // why the turn did nothing more; empty when it did all it meant to
  bool failed = false;   // an error stopped it (the error box's line follows)
  int missed = 0;        // clicks the page took elsewhere or not at all
  std::string miss;      // the first of them
  bool stopped = false;  // the program was asked to end in the middle of it
};

// activity: one of the names given to SetActivities; page: the address the
// turn worked on ("" for none).
void Turn(const std::string& activity, const std::string& page, const Outcome& outcome);
void ErrorBox(const std::string& text);
// What holds every activity up or lets them go on again (the site asks for a
// login): a line under `who`, written at once, and on the error output.
void Notice(const std::string& who, const std::string& text);
// A skipped or missed click, on the error output.
void Skip(const std::string& text);
// A turn's skip or miss that comes again and again is written once, and then
// as one line with the count and the time of the first ("… ×40 od 03:12")
// when the activity does something else, every 100 repeats, at the first
// repeat an hour after the last line about them, and at Flush (the end of
// the run, also when the desktop asks the program to end).
void Flush();

// The address with the value of each token= field cut to a few characters
// and "…" (never more than half of it is kept).
std::string ShortenToken(const std::string& address);

}  // namespace rediv::ui::run_log
