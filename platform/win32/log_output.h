// Where the run log goes on Windows. A program of the Windows subsystem gets
// no console of its own, and without one its standard output goes nowhere.
// The program attaches to the console it was started from only when asked:
// Windows ends every program attached to a console when that console's
// window is closed, whatever the program answers.
#pragma once

#include <string>
#include <vector>

namespace rediv::platform::win32 {

struct LogRoute {
  std::string file;      // both streams go to this file, added at its end (UTF-8)
  bool console = false;  // streams not sent elsewhere go to the parent's console
};

// Both streams to route.file when it is given. Otherwise a file or pipe the
// standard output or error was sent to (RedivBot.exe > noc.txt) is kept,
// and a stream that has none goes to the console the program was started
// from when route.console asks for it and there is one, else nowhere.
// Attached, the program ignores Ctrl+C and Ctrl+Break in that console.
// False when the file cannot be opened. Writes nothing to disk of its own
// accord.
bool route_log_output(const LogRoute& route);

// The program's arguments in UTF-8, without its own name.
std::vector<std::string> program_arguments();

// Text the program has to say before it ends at start (the usage, the
// version, a bad command line): to the standard output and error where they
// go somewhere, else to the console it was started from, else in a box.
void say_and_end(const std::string& out, const std::string& err);

}  // namespace rediv::platform::win32
