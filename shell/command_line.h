// The Linux program's command line: --help, --version and --quiet, read
// before any window or display is needed.
#pragma once

#include <iosfwd>
#include <optional>

namespace rediv {

// --help and --version print to out, and an option the program does not know
// prints the usage to err; then the program must end with the code returned.
// --quiet turns the run log off. nullopt: start the program.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace rediv
