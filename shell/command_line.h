// The program's command line, read before any window or display is needed:
// --help, --version, --quiet, --background-clicks and the side panel's
// settings (shell/panel_settings.h); on Windows also where the log goes.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "shell/RedivBot.h"

namespace rediv {

// --help and --version print to out, and an option the program does not know
// or a value it cannot take is said on err; then the program must end with
// the code returned. --quiet turns the run log off; --background-clicks and
// the panel's settings go into options. nullopt: start the program.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                     StartOptions* options = nullptr);

// Where the Windows program's log goes, as its command line asks.
struct WindowsLog {
  std::string file;      // --log FILE: there, added at its end (UTF-8)
  bool console = false;  // --console: to the console the program was started from
};

// The Windows program's command line (its arguments in UTF-8, without the
// program's name): --log FILE, --console, and --quiet, --help, --version
// and --background-clicks as on Linux. As HandleCommandLine; log gets what
// the options ask for.
std::optional<int> HandleWindowsCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                            std::ostream& err, WindowsLog& log, StartOptions* options = nullptr);

}  // namespace rediv
