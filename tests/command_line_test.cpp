// The Linux command line: what each option prints, where, and the exit code.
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
    EXPECT_EQ(o.out.rfind("Usage: rediv-bot [--quiet] [--background-clicks]\n", 0), 0u) << o.out;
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
      {{"--quiet=yes"}, "rediv-bot: unknown option '--quiet=yes'\n"},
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

}  // namespace
}  // namespace rediv::testing
