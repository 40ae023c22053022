// Runs the whole program on the simulated desktop, with the test driving it
// from inside the program's main loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "platform/sim/desktop.h"
#include "shell/RedivBot.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "shell/activities.h"
#include "shell/game_site.h"
#include "ui/run_log.h"

namespace rediv::testing {

inline constexpr const char* kSite = "http://127.0.0.1:8000";

// How many times the log says something happened: each line that holds the
// text once, and a line that counts its repeats ("… ×40 od 03:12") for the
// repeats after the first.
inline size_t LoggedTimes(const std::string& log, const std::string& text) {
  size_t times = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) == std::string::npos) continue;
    const size_t count = line.rfind(" ×");
    times += count == std::string::npos ? 1 : std::stoul(line.substr(count + 3)) - 1;
  }
  return times;
}

// A name in the run log's activity column: padded to the longest activity
// name of shell/activities.txt.
inline std::string LogColumn(const std::string& name) {
  const auto characters = [](const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  size_t width = 0;
  for (const Activity& activity : kActivities) width = std::max(width, characters(activity.name));
  return name + std::string(width > characters(name) ? width - characters(name) : 0, ' ');
}

class ProgramTest : public ::testing::Test {
 protected:
  platform::sim::SimDesktop desktop;
  std::ostringstream log;      // the program's lines on standard output
  std::ostringstream skipped;  // and on standard error
  StartOptions options;        // the command line's

  ProgramTest() {
    ui::run_log::SetOutput(&log);
    ui::run_log::SetErrorOutput(&skipped);
    // A person at the desk answers each box as soon as it opens, unless a
    // test says otherwise.
    desktop.on_box = [](platform::sim::SimBox& box) { box.Ok(); };
  }

  // Starts the program and runs body inside its main loop; the program ends
  // when body returns. The test fails unless body ran and the program ended
  // with exit code 0. Returns the exit code.
  int Run(const std::function<void()>& body, const char* site = kSite) {
    bool ran = false;
    desktop.on_main_loop = [&] {
      ran = true;
      body();
    };
    const int code = Start(site);
    EXPECT_TRUE(ran) << "the program never reached its main loop (site setting: " << (site ? site : "none") << ")";
    EXPECT_EQ(code, 0) << "exit code";
    return code;
  }

  // Starts the program with a site setting it must refuse. The test fails
  // unless the program ends with exit code 2 before its main loop.
  void RunRefused(const char* site) {
    bool ran = false;
    desktop.on_main_loop = [&] { ran = true; };
    const int code = Start(site);
    EXPECT_FALSE(ran) << "the program reached its main loop with the site setting " << site;
    EXPECT_EQ(code, 2) << "exit code";
  }

  ~ProgramTest() override {
    ui::run_log::SetOutput(nullptr);
    ui::run_log::SetErrorOutput(nullptr);
  }

  platform::sim::SimControl& C(const std::string& name) { return desktop.Control(name); }

  // The screen point of a client point of the main window.
  platform::Point Screen(int x, int y) const {
    return {desktop.ClientOrigin().x + x, desktop.ClientOrigin().y + y};
  }

  // Ticks a check box as the user would.
  void Tick(const std::string& box) {
    if (!C(box).checked) C(box).Click();
  }

 private:
  int Start(const char* site) {
    try {
      return RedivBot(desktop, site, options);
    } catch (const platform::sim::SimStall& stall) {
      ADD_FAILURE() << "simulation stalled: " << stall.what;
      return -1;
    }
  }
};

}  // namespace rediv::testing
