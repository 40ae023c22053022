// Which load ends the pane reports, for orders of the engine's events seen
// on a real WebKit, a loaded machine included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/gtk/pane_loads.h"

namespace rediv::platform::gtk {
namespace {

// Steps: "go X" (the program navigates), "begin" (a load begins or goes on),
// "cancel X" (the load of X is cancelled), "end" / "end loading" (a load
// ends, the engine saying it is or is not still loading), "gone" (the engine
// ended). Returns one letter per end or gone: R reported, - not.
std::string Replay(const std::string& steps) {
  LoadEnds loads;
  std::istringstream in(steps);
  std::string step, reports;
  while (std::getline(in, step, ',')) {
    step.erase(0, step.find_first_not_of(' '));
    const std::string address = step.substr(step.find(' ') + 1);
    if (step.rfind("go ", 0) == 0) loads.requested(address);
    else if (step == "begin") loads.began();
    else if (step.rfind("cancel ", 0) == 0) loads.cancelled(address);
    else if (step == "end") reports += loads.ended(false) ? 'R' : '-';
    else if (step == "end loading") reports += loads.ended(true) ? 'R' : '-';
    else if (step == "gone") reports += loads.abandoned() ? 'R' : '-';
    else ADD_FAILURE() << "unknown step " << step;
  }
  return reports;
}

TEST(LoadEnds, OnlyTheNewestNavigationsEndIsReportedOnce) {
  const struct {
    const char* what;
    const char* steps;
    const char* reports;
  } cases[] = {
      {"one load", "go a, begin, begin, end", "R"},
      {"a page's own load", "begin, end", "R"},
      {"an end with none due", "go a, begin, end, end", "R-"},
      {"the second asked while the first loads",
       "go a, begin, go b, cancel a, end loading, begin, begin, end", "-R"},
      // The first one's start heard only after the second was asked for,
      // and the engine saying nothing loads while the second has yet to begin.
      {"the engine briefly not loading", "go a, go b, begin, cancel a, end, begin, begin, end", "-R"},
      {"the first never heard of", "go a, go b, begin, begin, end", "R"},
      {"the first cut short after the second ended", "go a, begin, go b, begin, end, cancel a, end", "R-"},
      {"one address asked twice", "go a, begin, go a, cancel a, end, begin, end", "-R"},
      {"three asked, the middle never heard of",
       "go a, begin, go b, go c, cancel a, end, begin, end", "-R"},
      {"the newest stopped with nothing newer", "go a, begin, cancel a, end", "R"},
      {"a page's own load cut short by a navigation", "begin, go b, cancel x, end, begin, end", "-R"},
      {"the engine gone mid-load", "go a, begin, gone, end", "R-"},
      {"the engine gone with nothing due", "go a, begin, end, gone", "R-"},
      {"a navigation after an end counts afresh", "go a, begin, end, go b, begin, end", "RR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Replay(c.steps), c.reports) << c.what;
  }
}

}  // namespace
}  // namespace rediv::platform::gtk
