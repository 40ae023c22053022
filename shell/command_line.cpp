/*
 * Reads the program's arguments into start options, or answers them itself and gives an exit code.
 * The two public functions each describe their desktop in a Desktop record and hand it to one
 * shared reader, ReadOptions. For each argument the reader asks Look for the canonical name and
 * whether a value is needed, then passes values to TakePanelOption or to the desktop's own take.
 * Results gather in local variables and reach the caller's options only when the whole line was
 * accepted.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string_view>
#include <utility>

#include "cycles/game_pages.h"
#include "shell/Unit1.h"
#include "shell/game_site.h"
#include "ui/run_log.h"
#include "ui/utf8.h"

namespace rediv {
namespace {

// The "bad command line" status that both help texts list as 2; Bad returns it for every message.
constexpr int kBadCommandLine = 2;

// What both desktops' help say alike.
constexpr const char* kAbout =
    "Plays parts of a browser game while you are away: its window holds the game\n"
    "in a web browser, in which you log in yourself, and a side panel of settings;\n"
    "the activities you tick there open game pages and click in them with the real\n"
    "mouse pointer.\n";
// The side panel's settings, the same on both desktops but for the
// example's program name and quotes.
void PanelHelp(std::ostream& to, const char* program, char quote) {
  // The example needs the quotes because the arena address holds &, which would end the command in
  // a Linux shell as in the Windows one; hence single quotes for the one and double quotes for the
  // other.
  to << "\n"
        "Settings of the side panel, filled in at start as if typed there (the\n"
        "program still stores nothing; put them in a shortcut, one per account):\n"
        "  --arena ADDRESS  the arena page's address (the box above \"Atakuj na Arenie\")\n"
        "  --nick X,Y       \"Pozycja nicku\", two numbers as the X/Y readout shows them\n"
        "  --attack X,Y     \"Pozycja atakuj:\"\n"
        "  --location NAME  the map location, as the list shows it or its number in it:\n";
  // The location list is wrapped here from the same table TakeLocation searches, so the numbers
  // shown are the ones it accepts.
  std::string line = "                  ";
  for (size_t i = 0; i < kMapLocations.size(); ++i) {
    const std::string item = " " + std::to_string(i + 1) + " " + kMapLocations[i].item_text +
                             (i + 1 < kMapLocations.size() ? "," : "");
    // The width is counted in decoded characters, not bytes, as a name may hold letters of several
    // bytes. An item that would bring the line to 80 characters starts a new one; its comma
    // belongs to it, so no line begins with a comma.
    if (ui::utf8::Decode(line + item).size() > 79) {
      to << line << "\n";
      line = "                  ";
    }
    line += item;
  }
  // The loop leaves the last line unwritten, so it goes out here. The length limit is the constant
  // TakePages checks.
  to << line << "\n"
     << "  --pages N        \"Liczba stron:\", at most " << kPageCountLength << " characters\n"
     << "  --tick LIST      the activities to tick once the welcome notice is answered:\n"
        "                   any of arena, map, pipes, joined by commas; until you log\n"
        "                   in in the program's window they wait, then the work\n"
        "                   begins by itself\n"
        "--name=value works as --name value. A value the panel would not take, or an\n"
        "option given twice, ends the program before any window (exit status 2).\n"
        "For example:\n"
        "  "
     << program
     << " --arena " << quote << "http://…/?w=pl-world3&token=…&username=…&arena=true#" << quote << "\n"
        "    --nick 412,301 --attack 420,333 --location Porty --pages 12\n"
        "    --tick arena,map,pipes\n";
}
// The last options.
constexpr const char* kLastOptions =
    "  -b, --background-clicks\n"
    "                 click inside the program's own window instead: the pointer\n"
    "                 is never moved, the window need not stay on top, and you may\n"
    "                 cover it and use the mouse meanwhile\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n";
// The game site, up to its built-in value.
constexpr const char* kGameSite =
    "\n"
    "Environment:\n"
    "  REDIV_GAME_SITE  the game site: \"http://\" or \"https://\", a host and an\n"
    "                   optional port, nothing else (built in: ";

void Usage(std::ostream& to) {
  to << "Usage: rediv-bot [--quiet] [--background-clicks] [SETTINGS]\n"
        "       rediv-bot --help | --version\n"
     << kAbout
     << "\n"
        "Options:\n"
        "  -q, --quiet    no log lines on standard output (one per turn of an activity\n"
        "                 and per error box); skipped clicks still go to standard error\n"
     << kLastOptions;
  // The program name and quote fit a Linux shell; the rest of the panel's help is shared with
  // WindowsUsage.
  PanelHelp(to, "rediv-bot", '\'');
  // The built-in site is asked for while printing, as it is a build setting; the help shows that
  // one even when REDIV_GAME_SITE is set.
  to << kGameSite << BuiltInGameSite() << ")\n"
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
        "                    [SETTINGS]\n"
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
     << kLastOptions;
  PanelHelp(to, "RedivBot.exe", '"');
  to << kGameSite << BuiltInGameSite() << ")\n"
        "\n"
        "Exit status:\n"
        "  0  the main window was closed, the session ended or the console closed\n"
        "     (a turn under way is stopped first), or --help, --version\n"
        "  1  the desktop cannot be used, or another Rediv Bot already clicks with\n"
        "     the pointer in this session (without -b)\n"
        "  2  a bad command line, a log file that cannot be opened, or a bad\n"
        "     REDIV_GAME_SITE\n";
}

// The options only one desktop has: a flag, or one that takes a value.
struct OwnOption {
  const char* name;
  // Also completes the message "--log needs a file" when the value is left out.
  const char* needs;  // what its value is ("a file"); null: a flag
};

// All that differs between the desktops' command lines, so that ReadOptions needs no platform
// conditions of its own.
struct Desktop {
  const char* program;  // in the messages
  const char* command;  // as typed to run it
  void (*usage)(std::ostream&);
  // Look finds these names and take carries them out, so an option added to one must be handled in
  // the other.
  std::vector<OwnOption> own;
  // Takes one of own (a flag's value is empty); what is wrong otherwise, as
  // the whole message.
  std::function<std::optional<std::string>(std::string_view name, const std::string& value)> take;
};

// What is wrong, and where to read more: not the whole usage, which on
// Windows would make a box taller than the screen, its first line cut off.
int Bad(const Desktop& desktop, std::ostream& err, const std::string& what) {
  // Only the first mistake is told, since the callers return this code at once.
  err << desktop.program << ": " << what << "\n"
      << "Try '" << desktop.command << " --help' for more information.\n";
  return kBadCommandLine;
}

// Returns a pointer into the constant table, valid for the whole run, or null for a name that is
// no panel setting. ReadOptions uses it again to choose between TakePanelOption and the desktop's
// take.
const PanelOption* PanelOptionNamed(std::string_view name) {
  for (const PanelOption& option : kPanelOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// An option as the program knows it: its long name, and what its value is
// (null: a flag).
struct Known {
  // A short flag arrives here under its long name, so ReadOptions compares long names alone: "-q"
  // becomes "--quiet".
  std::string name;
  const char* needs = nullptr;
};

// Names must match exactly: an abbreviation such as "--back" is not found. The shared flags come
// first, then the panel's settings, then the desktop's own, so an own option with an earlier name
// would never be reached.
std::optional<Known> Look(const Desktop& desktop, std::string_view name) {
  const std::pair<const char*, const char*> flags[] = {
      {"-h", "--help"}, {"-V", "--version"}, {"-q", "--quiet"}, {"-b", "--background-clicks"}};
  for (const auto& [short_name, long_name] : flags) {
    if (name == short_name || name == long_name) return Known{long_name};
  }
  if (const PanelOption* option = PanelOptionNamed(name)) return Known{option->name, option->needs};
  for (const OwnOption& option : desktop.own) {
    if (name == option.name) return Known{option.name, option.needs};
  }
  return std::nullopt;
}

// The reader of both desktops' command lines: the options they share, the
// panel's settings and the desktop's own options, a value given GNU's way
// as "--name value" or "--name=value". nullopt: start, with quiet set for
// --quiet; else the exit code.
std::optional<int> ReadOptions(const std::vector<std::string>& args, const Desktop& desktop, std::ostream& out,
                               std::ostream& err, StartOptions& options, bool& quiet) {
  // Holds the long names of the options with a value. Flags are not entered, so "-q --quiet" is
  // accepted, while "--pages 3 --pages=4" is refused.
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The first "=" alone splits, so an address keeps the "=" signs of its query. "--nick=412,301"
    // gives the name "--nick" and the value "412,301"; without "=", npos makes substr take the
    // whole argument. Short options are not split, so "-q=1" is looked up as it stands and is
    // unknown.
    const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::optional<Known> known = Look(desktop, std::string_view(arg).substr(0, equals));
    // What is said back of an argument: an arena address's token shortened,
    // as in the log.
    const std::string said = ui::run_log::ShortenToken(arg);
    if (!known) {
      return Bad(desktop, err,
                 std::string(arg.starts_with('-') ? "unknown option" : "unexpected argument") + " '" + said + "'");
    }
    if (!known->needs) {
      // Even an empty value is refused: "--quiet=" ends with this message.
      if (equals != std::string::npos) return Bad(desktop, err, known->name + " takes no value ('" + said + "')");
      // Help and version end the reading on the spot. "--help --bogus" prints the help and returns
      // 0, but "--bogus --help" has already failed with 2.
      if (known->name == "--help") {
        desktop.usage(out);
        return 0;
      }
      if (known->name == "--version") {
        // REDIV_VERSION must be a string literal, because it is joined to its neighbours at
        // compile time.
        out << desktop.program << " " REDIV_VERSION "\n";
        return 0;
      }
      if (known->name == "--quiet") {
        quiet = true;
      } else if (known->name == "--background-clicks") {
        options.background_clicks = true;
      } else if (auto wrong = desktop.take(known->name, "")) {
        return Bad(desktop, err, *wrong);
      }
      continue;
    }
    std::string value;
    // An empty value after "=" counts as given and is left for the option's own check to judge.
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like and steps over it, so "--arena --quiet"
      // makes "--quiet" the address and does not silence the log.
      value = args[++i];
    } else {
      return Bad(desktop, err, known->name + " needs " + known->needs);
    }
    // insert reports false when the name is already there; both spellings of an option share one
    // entry.
    if (!given.insert(known->name).second) return Bad(desktop, err, known->name + " is given twice");
    if (PanelOptionNamed(known->name)) {
      if (auto wrong = TakePanelOption(known->name, value, options.panel)) {
        // TakePanelOption describes only the value, so the option's name is put in front here; a
        // desktop's take returns the whole message.
        return Bad(desktop, err, known->name + ": " + *wrong);
      }
    } else if (auto wrong = desktop.take(known->name, value)) {
      return Bad(desktop, err, *wrong);
    }
  }
  return std::nullopt;
}

}  // namespace

// The log is filled in while the arguments are read, so after an exit code it may hold part of
// what was asked; options is then still untouched.
std::optional<int> HandleWindowsCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                            std::ostream& err, WindowsLog& log, StartOptions* options) {
  // The null beside "--console" makes it a flag, so its take is called with an empty value. The
  // test for an empty value must therefore stay behind the test for the name: it concerns "--log="
  // alone.
  const Desktop windows{"RedivBot", "RedivBot.exe", WindowsUsage, {{"--console", nullptr}, {"--log", "a file"}},
                        [&log](std::string_view name, const std::string& value) -> std::optional<std::string> {
                          if (name == "--console") {
                            log.console = true;
                          } else if (value.empty()) {
                            return "--log needs a file";
                          } else {
                            log.file = value;
                          }
                          return std::nullopt;
                        }};
  StartOptions read;
  bool quiet = false;
  if (auto code = ReadOptions(args, windows, out, err, read, quiet)) return code;
  // Checked after the loop because the two may come in either order. An empty file name can stand
  // for "not given" since take refuses an empty one.
  if (!log.file.empty() && log.console) return Bad(windows, err, "--log and --console exclude each other");
  // The run log is switched off only once the whole line is accepted, so a refused command line
  // leaves its output as it was.
  if (quiet) ui::run_log::SetOutput(nullptr);
  if (options) *options = std::move(read);
  return std::nullopt;
}

std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                     StartOptions* options) {
  // No own options here, so Look never returns a name that would reach the empty take; calling it
  // would throw std::bad_function_call. An option added to the list needs a function too.
  const Desktop linux_desktop{"rediv-bot", "rediv-bot", Usage, {}, nullptr};
  StartOptions read;
  bool quiet = false;
  // Skips the program's name; with argc 0 the min keeps the range empty instead of starting past
  // the end.
  if (auto code = ReadOptions(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), linux_desktop, out,
                              err, read, quiet)) {
    return code;
  }
  if (quiet) ui::run_log::SetOutput(nullptr);
  if (options) *options = std::move(read);
  return std::nullopt;
}

}  // namespace rediv
