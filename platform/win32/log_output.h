// Where the run log goes on Windows. A program of the Windows subsystem gets
// no console of its own, and without one its standard output goes nowhere.
#pragma once

namespace rediv::platform::win32 {

// Keeps a file or pipe the standard output or error was sent to
// (RedivBot.exe > noc.txt); a stream that has none is written to the console
// the program was started from, when there is one. Writes nothing to disk of
// its own accord.
void route_log_output();

}  // namespace rediv::platform::win32
