// What the program did, one line per turn of an activity and per error box,
// on standard output; skipped clicks also go to standard error. Nothing is
// written to disk, and an arena token in an address is shortened.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace rediv::ui::run_log {

// Where the lines go; null turns them off (--quiet). Standard output by default.
void SetOutput(std::ostream* out);
// Where skipped clicks are reported; standard error by default, null for none.
void SetErrorOutput(std::ostream* err);
// The time stamp of each line; local wall-clock time by default.
void SetClock(std::function<std::string()> now);

// activity: "arena", "map", "pipes", "walker"; page: the address the turn
// worked on ("" for none); outcome: "2 clicks", "skipped: ...".
void Turn(const std::string& activity, const std::string& page, const std::string& outcome);
void ErrorBox(const std::string& text);
void Skip(const std::string& text);

// The address with the value of a token= query field cut to its first six characters.
std::string ShortenToken(const std::string& address);

}  // namespace rediv::ui::run_log
