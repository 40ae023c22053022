#include <cstdlib>
#include <iostream>

#include "platform/backend.h"
#include "shell/RedivBot.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  // Windows passes a command line to every program; this one takes none there
  // (its desktop cannot click in the background yet).
  rediv::StartOptions options;
  if (auto code = rediv::HandleCommandLine(argc, argv, std::cout, std::cerr, &options)) return *code;
  argc = 1;  // the toolkit gets no options of ours
#endif
  auto backend = rediv::platform::create_backend(argc, argv);
  if (!backend) return 1;
  return rediv::RedivBot(*backend, std::getenv("REDIV_GAME_SITE"), options);
}
