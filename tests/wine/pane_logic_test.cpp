// The browser pane's bookkeeping that does not need Windows: when a
// navigation counts as finished.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/pane_loads.h"

namespace rediv::platform::win32 {
namespace {

// One event from the control, and whether it should end the navigation.
enum class Ev { ProgramNavigates, Refused, BeforeInside, BeforeOutside, Reached, DocumentComplete, Error };

struct Step {
  Ev event;
  bool finishes = false;
};

// Feeds one story to a fresh tracker and compares each step's outcome with the expected one. Only
// document_complete() and navigate_error() return a verdict; for the other events `finished` stays
// false, so a step that expects an end there would fail.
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
  // Every story has to leave the tracker idle, so one that stops in the middle of a navigation
  // cannot be played here.
  EXPECT_FALSE(t.loading()) << story << ": still loading at the end";
}

TEST(PaneLoadTracker, ReportsEachNavigationsEndOnce) {
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Reached}, {Ev::DocumentComplete, true},
        {Ev::DocumentComplete}},
       "a page that loads");
  // The error is the end; the Reached and DocumentComplete of the error page must not report a
  // second one.
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true}, {Ev::Reached}, {Ev::DocumentComplete}},
       "a page that fails, then the control's error page");
  // There is no program_navigates() here: before_navigate(false) alone has to start a load that
  // can finish.
  play({{Ev::BeforeOutside}, {Ev::Reached}, {Ev::DocumentComplete, true}}, "a link the user followed");
  play({{Ev::ProgramNavigates}, {Ev::Refused}, {Ev::Reached}, {Ev::DocumentComplete}, {Ev::Error}},
       "a navigation the control refused");
  play({{Ev::DocumentComplete}, {Ev::Error}}, "events without any navigation");
}

TEST(PaneLoadTracker, IgnoresTheEndOfALoadANewerNavigationReplaced) {
  // Step 5, the first DocumentComplete, arrives before the second navigation's Reached, so it
  // belongs to the old page; step 7 is the real end.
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
  // The generations are only compared for being different, so nothing here fixes how they grow.
  EXPECT_NE(before, first);
  EXPECT_NE(first, second);
  EXPECT_NE(second, t.generation());
  EXPECT_TRUE(t.loading());
}

}  // namespace
}  // namespace rediv::platform::win32
