#include <cstdlib>
#include <iostream>
#include <string_view>

#include "platform/backend.h"
#include "shell/RedivBot.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
  rediv::StartOptions options;
#ifndef _WIN32
  if (auto code = rediv::HandleCommandLine(argc, argv, std::cout, std::cerr, &options)) return *code;
  argc = 1;  // the toolkit gets no options of ours
#else
  // Windows passes a command line to every program; this one reads only the
  // option it must refuse there (its desktop cannot click in the background
  // yet: the program says so and ends) and takes nothing else.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-b" || arg == "--background-clicks") options.background_clicks = true;
  }
#endif
  auto backend = rediv::platform::create_backend(argc, argv);
  if (!backend) return 1;
  return rediv::RedivBot(*backend, std::getenv("REDIV_GAME_SITE"), options);
}
