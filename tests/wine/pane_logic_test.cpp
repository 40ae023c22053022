// The browser pane's bookkeeping that does not need Windows: which address
// the control is asked for, when a navigation counts as finished, and how the
// control's progress is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/pane_address.h"
#include "platform/win32/pane_load_tracker.h"

namespace rediv::platform::win32 {
namespace {

TEST(PaneAddress, AddsTheSchemeOnlyWhereItIsMissing) {
  struct Case {
    const char* given;
    const char* loaded;
  };
  const Case cases[] = {
      {"", "about:blank"},
      {"127.0.0.1:8000", "http://127.0.0.1:8000"},
      {"127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3", "http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3"},
      {"localhost:8000", "http://localhost:8000"},
      {"example.com", "http://example.com"},
      {"example.com/a:b", "http://example.com/a:b"},
      {"http://127.0.0.1:8000/", "http://127.0.0.1:8000/"},
      {"https://example.com", "https://example.com"},
      {"about:blank", "about:blank"},
      {"javascript:void(0)", "javascript:void(0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(pane_address(c.given), c.loaded) << "given \"" << c.given << '"';
}

// One event from the control, and whether it should end the navigation.
enum class Ev { ProgramNavigates, Refused, BeforeInside, BeforeOutside, Reached, DocumentComplete, Error };

struct Step {
  Ev event;
  bool finishes = false;
};

void play(const std::vector<Step>& steps, const char* story) {
  PaneLoadTracker t;
  int i = 0;
  for (const Step& s : steps) {
    bool finished = false;
    switch (s.event) {
      case Ev::ProgramNavigates: t.program_navigates(); break;
      case Ev::Refused: t.refused(); break;
      case Ev::BeforeInside: t.before_navigate(true); break;
      case Ev::BeforeOutside: t.before_navigate(false); break;
      case Ev::Reached: t.navigate_complete(); break;
      case Ev::DocumentComplete: finished = t.document_complete(); break;
      case Ev::Error: finished = t.navigate_error(); break;
    }
    EXPECT_EQ(finished, s.finishes) << story << ", step " << i;
    ++i;
  }
  EXPECT_FALSE(t.loading()) << story << ": still loading at the end";
}

TEST(PaneLoadTracker, ReportsEachNavigationsEndOnce) {
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Reached}, {Ev::DocumentComplete, true},
        {Ev::DocumentComplete}},
       "a page that loads");
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true}, {Ev::Reached}, {Ev::DocumentComplete}},
       "a page that fails, then the control's error page");
  play({{Ev::BeforeOutside}, {Ev::Reached}, {Ev::DocumentComplete, true}}, "a link the user followed");
  play({{Ev::ProgramNavigates}, {Ev::Refused}, {Ev::Reached}, {Ev::DocumentComplete}, {Ev::Error}},
       "a navigation the control refused");
  play({{Ev::DocumentComplete}, {Ev::Error}}, "events without any navigation");
}

TEST(PaneLoadTracker, IgnoresTheEndOfALoadANewerNavigationReplaced) {
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Reached}, {Ev::ProgramNavigates}, {Ev::BeforeInside},
        {Ev::DocumentComplete}, {Ev::Reached}, {Ev::DocumentComplete, true}},
       "the old document completes after the new navigation began");
}

TEST(PaneLoadTracker, EveryNavigationHasItsOwnGeneration) {
  PaneLoadTracker t;
  const uint64_t before = t.generation();
  t.program_navigates();
  t.before_navigate(true);  // the same navigation, seen from inside the call
  const uint64_t first = t.generation();
  t.before_navigate(false);  // one the page started
  const uint64_t second = t.generation();
  t.program_navigates();
  EXPECT_NE(before, first);
  EXPECT_NE(first, second);
  EXPECT_NE(second, t.generation());
  EXPECT_TRUE(t.loading());
}

TEST(PaneProgress, PassesTheEnginesValuesButNoLateProgressAfterTheLoadHasFinished) {
  struct Case {
    int32_t progress, progress_max;
    bool loading;
    bool passed;
  };
  const Case cases[] = {
      // While loading, everything as it came: a share under 0.5 % stays a
      // position above 0, a negative maximum reaches the bar (which refuses it).
      {1, 1000000, true, true}, {30, 100, true, true}, {10000, 10000, true, true}, {25000, 10000, true, true},
      {0, 0, true, true}, {5, 0, true, true}, {-1, 1000000, true, true}, {3, -1, true, true},
      // Once finished: reports that would show a load are dropped; the end
      // of a load, an empty one and a negative maximum still go through.
      {100, 10000, false, false}, {10000, 10000, false, false}, {5, 0, false, false},
      {-1, 1000000, false, true}, {0, 0, false, true}, {0, 10000, false, true}, {3, -1, false, true},
  };
  for (const Case& c : cases) {
    const auto p = pane_progress(c.progress, c.progress_max, c.loading);
    const std::string what = std::to_string(c.progress) + "/" + std::to_string(c.progress_max) +
                             (c.loading ? " while loading" : " after the load");
    ASSERT_EQ(p.has_value(), c.passed) << what;
    if (p) {
      EXPECT_EQ(*p, (PaneProgress{c.progress, c.progress_max})) << what;
    }
  }
}

}  // namespace
}  // namespace rediv::platform::win32
