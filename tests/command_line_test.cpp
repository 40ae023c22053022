// The command line, Linux's and the Windows program's: what each option
// prints, where, and the exit code; on Windows, where the log goes.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "cycles/game_pages.h"
#include "shell/game_site.h"
#include "ui/run_log.h"

namespace rediv::testing {
namespace {

// What one parse did. A code ends the program with that exit status; no code means that it goes on
// to start.
struct Outcome {
  std::optional<int> code;
  std::string out, err;
  bool logs = false;  // the run log still writes
  bool background = false;  // --background-clicks
};

// Runs the Linux parser on the arguments alone, adding the program's name as argv[0]. Whether the
// log still writes is found by trying it: an entry is sent after the parse, and the log stream is
// either empty or not.
Outcome Handle(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/rediv-bot");
  std::ostringstream out, err, log;
  // Set before the parse, so that --quiet acts on this stream; it also gives each call a log that
  // is on, whatever an earlier call turned off.
  ui::run_log::SetOutput(&log);
  Outcome o;
  StartOptions options;
  o.code = HandleCommandLine(static_cast<int>(args.size()), args.data(), out, err, &options);
  o.background = options.background_clicks;
  ui::run_log::ErrorBox("x");
  // The run log must let go of the local stream before this function returns and destroys it.
  ui::run_log::SetOutput(&std::cout);
  o.out = out.str();
  o.err = err.str();
  o.logs = !log.str().empty();
  return o;
}

TEST(CommandLineTest, HelpAndVersionPrintAndEndTheProgram) {
  for (const char* arg : {"--help", "-h"}) {
    const Outcome o = Handle({arg});
    EXPECT_EQ(o.code, 0) << arg;
    EXPECT_EQ(o.err, "");
    // rfind with position 0 can match only at the very start, so this is a test for a prefix: the
    // usage line must come first.
    EXPECT_EQ(o.out.rfind("Usage: rediv-bot [--quiet] [--background-clicks] [SETTINGS]\n", 0), 0u) << o.out;
    // The built-in site is put together from BuiltInGameSite(), so the help has to show the
    // address the program really has.
    for (const std::string& part : std::vector<std::string>{"--quiet", "-b, --background-clicks", "--version",
                                                            "REDIV_GAME_SITE", "Exit status:",
                             "  0  the main window was closed", "  1  the desktop cannot be used",
                                   "  2  a bad command line", "(built in: " + BuiltInGameSite() + ")"}) {
      EXPECT_NE(o.out.find(part), std::string::npos) << part;
    }
  }
  for (const char* arg : {"--version", "-V"}) {
    const Outcome o = Handle({arg});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "rediv-bot 1.0.0.4\n");
    EXPECT_EQ(o.err, "");
  }
  // The first option that ends the program decides.
  EXPECT_EQ(Handle({"--quiet", "--version", "--help"}).out, "rediv-bot 1.0.0.4\n");
}

// A bad command line leaves standard output empty and writes exactly two lines to standard error:
// the complaint and the pointer to --help.
TEST(CommandLineTest, WhatItDoesNotKnowIsSaidOnStandardErrorWithCodeTwo) {
  struct Case {
    std::vector<const char*> args;
    const char* first_line;
  };
  // Short options cannot be joined (-qV), long ones cannot be cut short (--background), and a
  // switch refuses a value. The first bad argument decides, so --bogus wins over the --help after
  // it.
  const Case cases[] = {
      {{"--verbose"}, "rediv-bot: unknown option '--verbose'\n"},
      {{"-x"}, "rediv-bot: unknown option '-x'\n"},
      {{"--quiet=yes"}, "rediv-bot: --quiet takes no value ('--quiet=yes')\n"},
      {{"-qV"}, "rediv-bot: unknown option '-qV'\n"},
      {{"--background"}, "rediv-bot: unknown option '--background'\n"},
      {{"--quiet", "http://gra.example"}, "rediv-bot: unexpected argument 'http://gra.example'\n"},
      {{"--bogus", "--help"}, "rediv-bot: unknown option '--bogus'\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Handle(c.args);
    EXPECT_EQ(o.code, 2) << c.first_line;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind(c.first_line, 0), 0u) << o.err;
    EXPECT_EQ(o.err, c.first_line + std::string("Try 'rediv-bot --help' for more information.\n"));
    // This holds for the case with a valid --quiet before the bad argument as well: an option
    // takes effect only when the whole line is accepted.
    EXPECT_TRUE(o.logs) << "the program does not start, nothing was turned off";
  }
}

// Each option is tried in its long and short form, and the two together, to show that neither
// disturbs the other.
TEST(CommandLineTest, TheProgramStartsWithTheLogOnUnlessQuietAndInTheBackgroundWhenAsked) {
  struct Case {
    std::vector<const char*> args;
    bool logs, background;
  };
  const Case cases[] = {
      {{}, true, false},
      {{"--quiet"}, false, false},
      {{"-q"}, false, false},
      {{"--background-clicks"}, true, true},
      {{"-b"}, true, true},
      {{"-b", "-q"}, false, true},
  };
  for (const Case& c : cases) {
    const Outcome o = Handle(c.args);
    SCOPED_TRACE(c.args.empty() ? "no options" : c.args[0]);
    // No code means that the program is to start; nothing may have been printed on the way.
    EXPECT_EQ(o.code, std::nullopt);
    EXPECT_EQ(o.logs, c.logs);
    EXPECT_EQ(o.background, c.background);
    EXPECT_EQ(o.out + o.err, "");
  }
}

// As Outcome, with the place the Windows parser chose for the log: a file, a console or neither.
struct WindowsOutcome {
  std::optional<int> code;
  std::string out, err;
  bool logs = false;
  WindowsLog log;
  bool background = false;  // --background-clicks
};

// The Windows parser takes the arguments without the program's name, so nothing is put in front
// here. The stream named log receives the run log's trial entry, while o.log is the parser's
// answer about where the log should go.
WindowsOutcome HandleWindows(const std::vector<std::string>& args) {
  std::ostringstream out, err, log;
  ui::run_log::SetOutput(&log);
  WindowsOutcome o;
  StartOptions options;
  o.code = HandleWindowsCommandLine(args, out, err, o.log, &options);
  o.background = options.background_clicks;
  ui::run_log::ErrorBox("x");
  ui::run_log::SetOutput(&std::cout);
  o.out = out.str();
  o.err = err.str();
  o.logs = !log.str().empty();
  return o;
}

TEST(WindowsCommandLineTest, TheLogGoesWhereAskedAndToNoConsoleUnasked) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    bool console;
    bool logs;
    bool background = false;
  };
  // The file name is kept as typed, Polish letters and spaces included. The value starts after the
  // first "=", so --log=C:\\noc=1.txt names C:\\noc=1.txt. With -q the file or console is still
  // reported, though the log itself stays silent.
  const Case cases[] = {
      {{}, "", false, true},  // a redirect, or nowhere: never a console unasked
      {{"--log", "C:\\Gry\\noc.txt"}, "C:\\Gry\\noc.txt", false, true},
      {{"--log", "D:\\dziennik łąka.txt", "-q"}, "D:\\dziennik łąka.txt", false, false},
      {{"--console"}, "", true, true},
      {{"--quiet", "--console"}, "", true, false},
      {{"--background-clicks"}, "", false, true, true},
      {{"-b", "--log", "noc.txt"}, "noc.txt", false, true, true},
      {{"--log=C:\\noc=1.txt"}, "C:\\noc=1.txt", false, true},
  };
  for (const Case& c : cases) {
    const WindowsOutcome o = HandleWindows(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(o.code, std::nullopt) << what;
    EXPECT_EQ(o.log.file, c.file) << what;
    EXPECT_EQ(o.log.console, c.console) << what;
    EXPECT_EQ(o.logs, c.logs) << what;
    EXPECT_EQ(o.background, c.background) << what;
    EXPECT_EQ(o.out + o.err, "") << what;
  }
}

// Covers the help text, the version line and the wrong uses of --log, among them the missing file,
// the empty file name and the option given twice.
TEST(WindowsCommandLineTest, HelpTellsWhereTheLogGoesAndWhatEndsTheProgram) {
  const WindowsOutcome help = HandleWindows({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: RedivBot.exe [--quiet] [--background-clicks] [--log FILE | --console]\n"
                           "                    [SETTINGS]\n", 0), 0u)
      << help.out;
  for (const char* part : {"--log FILE", "-b, --background-clicks\n", "the pointer\n                 is never moved", "(RedivBot.exe > noc.txt 2>&1), else nowhere",
                           "Ctrl+C and Ctrl+Break there do not end the program",
                           "closing that console's window does", "REDIV_GAME_SITE", "a log file that cannot be opened"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(HandleWindows({"-V"}).out, "RedivBot 1.0.0.4\n");
  // Each row holds one or two arguments and the expected first line. A null second entry means
  // that no such argument is given, whereas "" is a real, empty argument; both must be refused as
  // a missing file.
  const char* bad[][3] = {{"--log", nullptr, "RedivBot: --log needs a file\n"},
                          {"--log", "", "RedivBot: --log needs a file\n"},
                          {"--log=", nullptr, "RedivBot: --log needs a file\n"},
                          {"--log=a.txt", "--log=b.txt", "RedivBot: --log is given twice\n"},
                          {"noc.txt", nullptr, "RedivBot: unexpected argument 'noc.txt'\n"},
                          {"--console", "--log", "RedivBot: --log needs a file\n"}};
  for (const auto& b : bad) {
    std::vector<std::string> args{b[0]};
    // Tests the pointer and not the text, so that the empty argument is passed on.
    if (b[1]) args.push_back(b[1]);
    const WindowsOutcome o = HandleWindows(args);
    EXPECT_EQ(o.code, 2) << b[0];
    EXPECT_EQ(o.err.rfind(b[2], 0), 0u) << o.err;
    EXPECT_EQ(o.err, b[2] + std::string("Try 'RedivBot.exe --help' for more information.\n"));
    EXPECT_TRUE(o.logs);
  }
  // Each of the two is valid alone, so only the combination can cause this error. The last row
  // above shows that a --log without its file is reported as such even after --console.
  const WindowsOutcome both = HandleWindows({"--console", "--log", "noc.txt"});
  EXPECT_EQ(both.code, 2);
  EXPECT_EQ(both.err.rfind("RedivBot: --log and --console exclude each other\n", 0), 0u) << both.err;
}

// The panel's settings on both desktops' command lines: what each control
// would take goes through as typed, whatever it would refuse ends the
// program with a message naming the option.
struct Panel {
  // Positions and pages stay text, because the spelling itself is under test: " 12" and "$10" must
  // not turn into 12 and 16. An unset optional means that the option was not given, which differs
  // from an empty text, as with --arena "".
  std::optional<std::string> arena = {}, nick_x = {}, nick_y = {}, attack_x = {}, attack_y = {};
  // The index in the list, counted from 0, although the command line counts from 1.
  std::optional<int> location = {};
  std::optional<std::string> pages = {};
  bool arena_ticked = false, map_ticked = false, pipes_ticked = false;
  // Compares each member, so a setting that leaks into another field fails the test too.
  bool operator==(const Panel&) const = default;
};
// GoogleTest finds this by its name and prints a Panel with it when a comparison fails. Texts are
// quoted and an unset one is a dash, so an empty value and a missing one can be told apart.
void PrintTo(const Panel& p, std::ostream* os) {
  const auto text = [](const std::optional<std::string>& t) { return t ? "'" + *t + "'" : std::string("-"); };
  *os << "arena " << text(p.arena) << " nick " << text(p.nick_x) << "," << text(p.nick_y) << " attack "
      << text(p.attack_x) << "," << text(p.attack_y) << " location "
      << (p.location ? std::to_string(*p.location) : "-") << " pages " << text(p.pages) << " ticks "
      << p.arena_ticked << p.map_ticked << p.pipes_ticked;
}
// Flattens the parser's settings into a Panel, splitting each optional point into its x and y; a
// point that was not given leaves both unset.
Panel Read(const PanelSettings& s) {
  // The values go in by position and must follow the order of Panel's members. Several neighbours
  // share a type, so a swap would still compile.
  Panel p{s.arena, {}, {}, {}, {}, s.location, s.pages, s.tick_arena, s.tick_map, s.tick_pipes};
  if (s.nick) p.nick_x = s.nick->x, p.nick_y = s.nick->y;
  if (s.attack) p.attack_x = s.attack->x, p.attack_y = s.attack->y;
  return p;
}

// Both parsers on the same arguments; the outcome must be alike but for the
// program's name in a message.
struct BothOutcomes {
  // What both parsers agreed on, taken from the Linux one; any difference has already failed
  // inside HandleBoth.
  std::optional<int> code;
  std::string err;  // the first line, without the program's name
  Panel panel;
};
// Gives the same arguments to both parsers and compares their codes, first error lines and
// settings, so the tests below need to state each expectation only once. It suits lines that start
// the program or are refused: one that ended with help would leave standard error empty and fail
// the check for the program's name.
BothOutcomes HandleBoth(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"rediv-bot"};
  // The pointers refer to the strings in args, which outlive both calls.
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err, win_out, win_err;
  StartOptions linux_options, windows_options;
  BothOutcomes o;
  o.code = HandleCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, &linux_options);
  WindowsLog log;
  const auto windows_code = HandleWindowsCommandLine(args, win_out, win_err, log, &windows_options);
  // Puts the log back to standard output after a -q among the arguments, so the next test does not
  // inherit a silent log.
  ui::run_log::SetOutput(&std::cout);
  EXPECT_EQ(windows_code, o.code);
  // Cuts the program's name and the line end off a message. For "rediv-bot: unknown option '-x'"
  // the name takes 11 characters and the newline stands at 30, so 19 characters remain. The min
  // keeps substr from throwing when the text is shorter than the name.
  const auto first_line = [](const std::string& text, const std::string& program) {
    EXPECT_EQ(text.rfind(program, 0), 0u) << text;
    return text.substr(std::min(program.size(), text.size()), text.find('\n') - program.size());
  };
  // Without a code there is no message to compare; the caller sees that err stayed empty.
  if (o.code) {
    o.err = first_line(err.str(), "rediv-bot: ");
    EXPECT_EQ(first_line(win_err.str(), "RedivBot: "), o.err);
  }
  o.panel = Read(linux_options.panel);
  EXPECT_EQ(Read(windows_options.panel), o.panel);
  return o;
}

// Values must arrive exactly as typed, with the blanks, signs and hexadecimal forms intact. Only a
// location and the ticks are translated.
TEST(PanelCommandLineTest, WhatThePanelTakesGoesInAsTyped) {
  // Holds characters that a parser might stumble over: several "=" and "&", a letter outside ASCII
  // and a closing "#".
  const std::string arena =
      "http://gra.example/Game/Ranking/Character/?w=pl-world3&token=0123456789abcdef0123456789abcdef01234567"
      "&username=Łucja&arena=true#";
  struct Case {
    std::vector<std::string> args;
    Panel panel;
  };
  // A location is taken by its text, whatever the letter case, or by its number from 1: "Porty"
  // gives index 3 and "7" gives 6. A Panel names only the fields that the line sets, so all the
  // others must come back unset.
  const Case cases[] = {
      {{"--arena", arena}, {.arena = arena}},
      {{"--arena=" + arena + "&x=1"}, {.arena = arena + "&x=1"}},  // split at the first "="
      {{"--arena", ""}, {.arena = ""}},                           // an emptied box, as ">>" may open
      {{"--nick", "412,301", "--attack=420,333"},
       {.nick_x = "412", .nick_y = "301", .attack_x = "420", .attack_y = "333"}},
      // StrToInt's own forms, kept as typed: blanks before, a sign, hexadecimal.
      {{"--nick", " 12,$10", "--attack", "-5,+7"},
       {.nick_x = " 12", .nick_y = "$10", .attack_x = "-5", .attack_y = "+7"}},
      {{"--attack", "-2147483648,0x7FFFFFFF"}, {.attack_x = "-2147483648", .attack_y = "0x7FFFFFFF"}},
      {{"--location", "Porty"}, {.location = 3}},
      {{"--location", "porty"}, {.location = 3}},  // letter case aside, as the box completes
      {{"--location", "ŚWIĄTYNIA"}, {.location = 4}},
      {{"--location=Wioska Beduinów"}, {.location = 2}},
      {{"--location", "1"}, {.location = 0}},
      {{"--location", "7"}, {.location = 6}},
      {{"--pages", "5"}, {.pages = "5"}},
      {{"--pages", " 5"}, {.pages = " 5"}},
      {{"--pages", "-1"}, {.pages = "-1"}},  // the walker then opens page 1 each time
      {{"--pages", "$F"}, {.pages = "$F"}},
      {{"--tick", "arena,map,pipes"}, {.arena_ticked = true, .map_ticked = true, .pipes_ticked = true}},
      {{"--tick=pipes,arena"}, {.arena_ticked = true, .pipes_ticked = true}},
      {{"--tick", "map", "-b", "-q"}, {.map_ticked = true}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Shows the first argument and, if there is one, its value, since many cases share an option.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const BothOutcomes o = HandleBoth(c.args);
    EXPECT_EQ(o.code, std::nullopt) << o.err;
    EXPECT_EQ(o.panel, c.panel);
  }
}

// Covers missing values, text that a box could not hold, malformed numbers, unknown or repeated
// names and repeated options. Each must give code 2 and a message that begins with the option or
// quotes the argument.
TEST(PanelCommandLineTest, WhatThePanelWouldRefuseEndsTheProgramNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The messages are beginnings, not always whole lines: the list of locations is spelt out once
  // and cut after its first entry in the other cases. The bounds are those of a 32-bit integer, so
  // 2147483648 is refused while -2147483648 passes in the test above.
  const Case cases[] = {
      {{"--arena"}, "--arena needs an address"},
      {{"--nick"}, "--nick needs X,Y"},
      {{"--tick"}, "--tick needs a list of activities"},
      {{"--arena", "http://gra.example/\n"},
       "--arena: a line break, tab or other control character cannot be typed into the box"},
      {{"--arena", "http://gra.example/?token=0123456789abcdef\xff"}, "--arena: the value is not UTF-8 text"},
      {{"--nick", "12"}, "--nick: '12' is not X,Y: two numbers with a comma between"},
      {{"--nick", "1,2,3"}, "--nick: '1,2,3' is not X,Y: two numbers with a comma between"},
      {{"--nick", "12x,5"}, "--nick: '12x' is not a valid integer value"},
      {{"--nick", "12 ,5"}, "--nick: '12 ' is not a valid integer value"},  // nothing may follow
      {{"--attack", ",5"}, "--attack: '' is not a valid integer value"},
      {{"--attack", "5,$"}, "--attack: '$' is not a valid integer value"},
      {{"--attack", "2147483648,0"}, "--attack: '2147483648' is not a valid integer value"},
      {{"--attack", "1,\t5"}, "--attack: a line break, tab or other control character cannot be typed into the box"},
      {{"--pages", "123"}, "--pages: '123' is longer than the 2 characters the \"Liczba stron:\" box takes"},
      {{"--pages", "ab"}, "--pages: 'ab' is not a valid integer value"},
      {{"--pages="}, "--pages: '' is not a valid integer value"},
      {{"--location", "Port"},
       "--location: 'Port' is not a location; the list holds 1 Oaza, 2 Wioska Kabuzin, 3 Wioska Beduinów, 4 Porty, "
       "5 Świątynia, 6 Góry, 7 Ogrody Pałacowe"},
      {{"--location", "0"}, "--location: '0' is not a location; the list holds 1 Oaza"},
      {{"--location", "8"}, "--location: '8' is not a location; the list holds 1 Oaza"},
      {{"--tick", "arena,mapa"}, "--tick: 'mapa' is not an activity in 'arena,mapa'; the activities are arena, map and pipes"},
      {{"--tick", "Arena"}, "--tick: 'Arena' is not an activity in 'Arena'"},
      {{"--tick", "map,"}, "--tick: an empty name in 'map,'"},
      {{"--tick="}, "--tick: an empty name in ''"},
      {{"--tick", "map,map"}, "--tick: 'map' is named twice in 'map,map'"},
      {{"--nick", "1,2", "--nick=3,4"}, "--nick is given twice"},
      {{"--tick", "map", "--tick", "pipes"}, "--tick is given twice"},
      {{"--pages", "5", "--arena"}, "--arena needs an address"},
      {{"--background-clicks=yes"}, "--background-clicks takes no value ('--background-clicks=yes')"},
      {{"--arena", "a", "b"}, "unexpected argument 'b'"},
      // An address said back has its token shortened, as in the log.
      {{"--arenaa=http://gra.example/?token=0123456789abcdef0123&arena=true#"},
       "unknown option '--arenaa=http://gra.example/?token=01234"},
      {{"http://gra.example/?token=0123456789abcdef0123&arena=true#"}, "unexpected argument 'http://gra.example/?token=01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const BothOutcomes o = HandleBoth(c.args);
    EXPECT_EQ(o.code, 2);
    // Compares only as much of the line as the case states, which allows for the cut messages.
    EXPECT_EQ(o.err.substr(0, c.message.size()), c.message) << o.err;
    // A shortened token may show its first characters, such as 01234, but not these sixteen. The
    // check runs on each case, so it also covers messages that do not quote the address at all.
    EXPECT_EQ(o.err.find("0123456789abcdef"), std::string::npos) << "an account's token is not shown";
  }
}

// A location the list holds by its own text, each one.
TEST(PanelCommandLineTest, EveryLocationOfTheListIsTakenByItsTextAndItsNumber) {
  // Walks the program's own table, so an added location is tested without a change here. Entry 3
  // must be found by its text and by the number 4, and a refused one would leave the index unset
  // and fail.
  for (size_t i = 0; i < kMapLocations.size(); ++i) {
    EXPECT_EQ(HandleBoth({"--location", kMapLocations[i].item_text}).panel.location, static_cast<int>(i));
    EXPECT_EQ(HandleBoth({"--location", std::to_string(i + 1)}).panel.location, static_cast<int>(i));
  }
}

// Both helps must list the same settings; only the example command line at the end differs.
TEST(PanelCommandLineTest, HelpShowsTheSettingsAndAShortcutsCommandLine) {
  for (bool windows : {false, true}) {
    std::ostringstream out, err;
    WindowsLog log;
    const char* argv[] = {"rediv-bot", "--help"};
    if (windows) {
      // Neither call passes a place for the options, so help must work without one.
      HandleWindowsCommandLine({"--help"}, out, err, log);
    } else {
      HandleCommandLine(2, argv, out, err);
    }
    for (const std::string part : {"--arena ADDRESS", "--nick X,Y", "--attack X,Y", "--location NAME",
                                   "1 Oaza, 2 Wioska Kabuzin, 3 Wioska Beduinów, 4 Porty,", "7 Ogrody Pałacowe\n",
                                   "--pages N", "--tick LIST", "arena, map, pipes", "--name=value"}) {
      EXPECT_NE(out.str().find(part), std::string::npos) << part;
    }
    // The quotes differ with the shell: the Windows command prompt does not treat single quotes as
    // quoting, while both forms keep the "&" in an address from splitting the command.
    EXPECT_NE(out.str().find(windows ? "  RedivBot.exe --arena \"http://" : "  rediv-bot --arena 'http://"),
              std::string::npos)
        << out.str();
  }
}

}  // namespace
}  // namespace rediv::testing
