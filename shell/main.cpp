/*
 * Starts the program in a fixed order: the command line, the log's destination, the desktop
 * backend, then RedivBot. Each step can end the run with an exit code before the next begins.
 */
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "platform/backend.h"
#include "shell/RedivBot.h"
#include "shell/command_line.h"
#ifdef _WIN32
#include "platform/win32/log_output.h"
#endif

int main(int argc, char** argv) {
  rediv::StartOptions options;
#ifdef _WIN32
  // Read from the wide command line: a log file's name may be anything.
  rediv::WindowsLog log;
  // Messages are collected as text, since they are shown before the log output has been routed.
  std::ostringstream out, err;
  if (auto code =
          rediv::HandleWindowsCommandLine(rediv::platform::win32::program_arguments(), out, err, log, &options)) {
    rediv::platform::win32::say_and_end(out.str(), err.str());
    return *code;
  }
  if (!rediv::platform::win32::route_log_output({log.file, log.console})) {
    rediv::platform::win32::say_and_end("", "RedivBot: the log file '" + log.file + "' cannot be opened\n");
    return 2;
  }
#else
  if (auto code = rediv::HandleCommandLine(argc, argv, std::cout, std::cerr, &options)) return *code;
  argc = 1;  // the toolkit gets no options of ours
#endif
  auto backend = rediv::platform::create_backend(
      argc, argv, options.background_clicks ? rediv::platform::InputMode::InPane : rediv::platform::InputMode::RealPointer);
  // No backend means the desktop cannot be used, which the help lists as status 1.
  if (!backend) return 1;
  return rediv::RedivBot(*backend, std::getenv("REDIV_GAME_SITE"), options);
}
