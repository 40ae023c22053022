#include "shell/command_line.h"

#include <ostream>
#include <string_view>

#include "shell/game_site.h"
#include "ui/run_log.h"

namespace rediv {
namespace {

constexpr int kBadCommandLine = 2;

// What both desktops' help say alike.
constexpr const char* kAbout =
    "Plays parts of a browser game while you are away: its window holds the game\n"
    "in a web browser, in which you log in yourself, and a side panel of settings;\n"
    "the activities you tick there open game pages and click in them with the real\n"
    "mouse pointer.\n";
// The last options, then the game site up to its built-in value.
constexpr const char* kLastOptionsAndGameSite =
    "  -b, --background-clicks\n"
    "                 click inside the program's own window instead: the pointer\n"
    "                 is never moved, the window need not stay on top, and you may\n"
    "                 cover it and use the mouse meanwhile\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n"
    "\n"
    "Environment:\n"
    "  REDIV_GAME_SITE  the game site: \"http://\" or \"https://\", a host and an\n"
    "                   optional port, nothing else (built in: ";

void Usage(std::ostream& to) {
  to << "Usage: rediv-bot [--quiet] [--background-clicks]\n"
        "       rediv-bot --help | --version\n"
     << kAbout
     << "\n"
        "Options:\n"
        "  -q, --quiet    no log lines on standard output (one per turn of an activity\n"
        "                 and per error box); skipped clicks still go to standard error\n"
     << kLastOptionsAndGameSite << BuiltInGameSite() << ")\n"
        "  DISPLAY          the X11 display; it must have the XTEST extension\n"
        "  WAYLAND_DISPLAY  with -b: the Wayland display, opened before DISPLAY\n"
        "\n"
        "Exit status:\n"
        "  0  the main window was closed, or the program was told to end (SIGTERM,\n"
        "     SIGINT, SIGHUP; a turn under way is stopped first), or --help, --version\n"
        "  1  the desktop cannot be used: no X11 display, or no XTEST extension\n"
        "     (with -b: no display at all), or another Rediv Bot already clicks\n"
        "     with the pointer on this display (without -b)\n"
        "  2  a bad command line, or a bad REDIV_GAME_SITE\n";
}

void WindowsUsage(std::ostream& to) {
  to << "Usage: RedivBot.exe [--quiet] [--background-clicks] [--log FILE | --console]\n"
        "       RedivBot.exe --help | --version\n"
     << kAbout
     << "\n"
        "The run log (a line per turn of an activity and per error box) and the\n"
        "skipped clicks go to a file or pipe the output was sent to\n"
        "(RedivBot.exe > noc.txt 2>&1), else nowhere, unless:\n"
        "  --log FILE     they go to FILE, added at its end\n"
        "  --console      they go to the console the program was started from;\n"
        "                 Ctrl+C and Ctrl+Break there do not end the program, but\n"
        "                 closing that console's window does (Windows ends every\n"
        "                 program attached to a console that closes; the turn\n"
        "                 under way is stopped and its line written first)\n"
        "  -q, --quiet    no log lines (skipped clicks are still written)\n"
     << kLastOptionsAndGameSite << BuiltInGameSite() << ")\n"
        "\n"
        "Exit status:\n"
        "  0  the main window was closed, the session ended or the console closed\n"
        "     (a turn under way is stopped first), or --help, --version\n"
        "  1  the desktop cannot be used, or another Rediv Bot already clicks with\n"
        "     the pointer in this session (without -b)\n"
        "  2  a bad command line, a log file that cannot be opened, or a bad\n"
        "     REDIV_GAME_SITE\n";
}

int BadWindowsCommandLine(std::ostream& err, const std::string& what) {
  err << "RedivBot: " << what << "\n";
  WindowsUsage(err);
  return kBadCommandLine;
}

}  // namespace

std::optional<int> HandleWindowsCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                            std::ostream& err, WindowsLog& log, StartOptions* options) {
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") {
      WindowsUsage(out);
      return 0;
    }
    if (arg == "-V" || arg == "--version") {
      out << "RedivBot " REDIV_VERSION "\n";
      return 0;
    }
    if (arg == "-q" || arg == "--quiet") {
      quiet = true;
    } else if (arg == "--console") {
      log.console = true;
    } else if (arg == "-b" || arg == "--background-clicks") {
      if (options) options->background_clicks = true;
    } else if (arg == "--log") {
      if (i + 1 == args.size() || args[i + 1].empty()) return BadWindowsCommandLine(err, "--log needs a file");
      log.file = args[++i];
    } else {
      return BadWindowsCommandLine(
          err, std::string(arg.starts_with('-') ? "unknown option" : "unexpected argument") + " '" + args[i] + "'");
    }
  }
  if (!log.file.empty() && log.console) return BadWindowsCommandLine(err, "--log and --console exclude each other");
  if (quiet) ui::run_log::SetOutput(nullptr);
  return std::nullopt;
}

std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                     StartOptions* options) {
  bool quiet = false;
  bool background = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage(out);
      return 0;
    }
    if (arg == "-V" || arg == "--version") {
      out << "rediv-bot " REDIV_VERSION "\n";
      return 0;
    }
    if (arg == "-q" || arg == "--quiet") {
      quiet = true;
      continue;
    }
    if (arg == "-b" || arg == "--background-clicks") {
      background = true;
      continue;
    }
    err << "rediv-bot: " << (arg.starts_with('-') ? "unknown option" : "unexpected argument") << " '" << arg
        << "'\n";
    Usage(err);
    return kBadCommandLine;
  }
  if (quiet) ui::run_log::SetOutput(nullptr);
  if (options) options->background_clicks = background;
  return std::nullopt;
}

}  // namespace rediv
