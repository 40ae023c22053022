// The command line, Linux's and the Windows program's: what each option
// prints, where, and the exit code; on Windows, where the log goes.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/game_site.h"
#include "ui/run_log.h"

namespace rediv::testing {
namespace {

struct Outcome {
  std::optional<int> code;
  std::string out, err;
  bool logs = false;  // the run log still writes
  bool background = false;  // --background-clicks
};

Outcome Handle(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/rediv-bot");
  std::ostringstream out, err, log;
  ui::run_log::SetOutput(&log);
  Outcome o;
  StartOptions options;
  o.code = HandleCommandLine(static_cast<int>(args.size()), args.data(), out, err, &options);
  o.background = options.background_clicks;
  ui::run_log::ErrorBox("x");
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
    EXPECT_EQ(o.out.rfind("Usage: rediv-bot [--quiet] [--background-clicks] [SETTINGS]\n", 0), 0u) << o.out;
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

TEST(CommandLineTest, WhatItDoesNotKnowGivesTheUsageOnStandardErrorAndCodeTwo) {
  struct Case {
    std::vector<const char*> args;
    const char* first_line;
  };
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
    EXPECT_NE(o.err.find("Usage: rediv-bot"), std::string::npos);
    EXPECT_TRUE(o.logs) << "the program does not start, nothing was turned off";
  }
}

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
    EXPECT_EQ(o.code, std::nullopt);
    EXPECT_EQ(o.logs, c.logs);
    EXPECT_EQ(o.background, c.background);
    EXPECT_EQ(o.out + o.err, "");
  }
}

struct WindowsOutcome {
  std::optional<int> code;
  std::string out, err;
  bool logs = false;
  WindowsLog log;
  bool background = false;  // --background-clicks
};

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
  const char* bad[][3] = {{"--log", nullptr, "RedivBot: --log needs a file\n"},
                          {"--log", "", "RedivBot: --log needs a file\n"},
                          {"--log=", nullptr, "RedivBot: --log needs a file\n"},
                          {"--log", "a.txt", "RedivBot: --log is given twice\n"},
                          {"noc.txt", nullptr, "RedivBot: unexpected argument 'noc.txt'\n"},
                          {"--console", "--log", "RedivBot: --log needs a file\n"}};
  for (const auto& b : bad) {
    std::vector<std::string> args{b[0]};
    if (b[1]) args.push_back(b[1]);
    if (b[1] && std::string(b[1]) == "a.txt") args.insert(args.begin(), {"--log=b.txt"});
    const WindowsOutcome o = HandleWindows(args);
    EXPECT_EQ(o.code, 2) << b[0];
    EXPECT_EQ(o.err.rfind(b[2], 0), 0u) << o.err;
    EXPECT_NE(o.err.find("Usage: RedivBot.exe"), std::string::npos);
    EXPECT_TRUE(o.logs);
  }
  const WindowsOutcome both = HandleWindows({"--console", "--log", "noc.txt"});
  EXPECT_EQ(both.code, 2);
  EXPECT_EQ(both.err.rfind("RedivBot: --log and --console exclude each other\n", 0), 0u) << both.err;
}

}  // namespace
}  // namespace rediv::testing
