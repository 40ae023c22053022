// The Linux program's command line: --help, --version, --quiet and
// --background-clicks, read before any window or display is needed.
#pragma once

#include <iosfwd>
#include <optional>

#include "shell/RedivBot.h"

namespace rediv {

// --help and --version print to out, and an option the program does not know
// prints the usage to err; then the program must end with the code returned.
// --quiet turns the run log off; --background-clicks sets it in options.
// nullopt: start the program.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                     StartOptions* options = nullptr);

}  // namespace rediv
