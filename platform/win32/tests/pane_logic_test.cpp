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

// Steps are written as aggregates that name only what differs: {Ev::DocumentComplete, true} must
// end the load, while a bare {Ev::DocumentComplete} must report no end.
struct Step {
  Ev event;
  bool finishes = false;
  std::string address = "http://gra.example/";  // Reached, Error
  long status = 0;                             // Error
};

// Feeds the steps to a fresh tracker, so no story inherits state from another, and hands back the
// document it holds afterwards. Each step's result is checked on the way, which lets callers that
// care only about load ends ignore the return value.
PaneDocument play(const std::vector<Step>& steps, const char* story) {
  PaneLoadTracker t;
  int i = 0;
  for (const Step& s : steps) {
    bool finished = false;
    switch (s.event) {
      // Only document_complete and navigate_error report an end. For the other events finished
      // stays false, so marking such a step as finishing fails the check below.
      case Ev::ProgramNavigates: t.program_navigates(); break;
      case Ev::Refused: t.refused(); break;
      case Ev::BeforeInside: t.before_navigate(true); break;
      case Ev::BeforeOutside: t.before_navigate(false); break;
      case Ev::Reached: t.navigate_complete(s.address); break;
      case Ev::DocumentComplete: finished = t.document_complete(); break;
      case Ev::Error: finished = t.navigate_error(s.address, s.status); break;
    }
    EXPECT_EQ(finished, s.finishes) << story << ", step " << i;
    ++i;
  }
  // A story has to bring its last load to an end or have it refused; one that stops right after
  // ProgramNavigates fails here.
  EXPECT_FALSE(t.loading()) << story << ": still loading at the end";
  return t.document();
}

TEST(PaneLoadTracker, ReportsEachNavigationsEndOnce) {
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Reached}, {Ev::DocumentComplete, true},
        {Ev::DocumentComplete}},
       "a page that loads");
  // The error already ended this load, so the Reached and DocumentComplete of the error page must
  // not count as a second end.
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true}, {Ev::Reached}, {Ev::DocumentComplete}},
       "a page that fails, then the control's error page");
  // With no ProgramNavigates before it, BeforeOutside alone has to start a load, or its
  // DocumentComplete would report nothing.
  play({{Ev::BeforeOutside}, {Ev::Reached}, {Ev::DocumentComplete, true}}, "a link the user followed");
  play({{Ev::ProgramNavigates}, {Ev::Refused}, {Ev::Reached}, {Ev::DocumentComplete}, {Ev::Error}},
       "a navigation the control refused");
  play({{Ev::DocumentComplete}, {Ev::Error}}, "events without any navigation");
}

TEST(PaneLoadTracker, IgnoresTheEndOfALoadANewerNavigationReplaced) {
  // The first DocumentComplete arrives after the second load began but before that load's Reached,
  // so it belongs to the old document. Only the one following the new Reached may finish.
  play({{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Reached}, {Ev::ProgramNavigates}, {Ev::BeforeInside},
        {Ev::DocumentComplete}, {Ev::Reached}, {Ev::DocumentComplete, true}},
       "the old document completes after the new navigation began");
}

TEST(PaneLoadTracker, KeepsTheDocumentShown) {
  const std::string page = "http://gra.example/Game/Fight/", other = "http://gra.example/Game/Social/";
  // Three failures with three outcomes: 404 is kept as the status, kCannotConnect sets the error
  // page flag, and kClassNotRegistered sets neither, because the server did answer.
  constexpr long kNotFound = 404, kCannotConnect = static_cast<long>(0x800C0004UL),
                 kClassNotRegistered = static_cast<long>(0x80040154UL);
  const std::string error_page = "res://ieframe.dll/dnserrordiagoff.htm#" + page;
  struct Case {
    const char* story;
    std::vector<Step> steps;
    PaneDocument shown;
  };
  // The expected documents read address, HTTP status, error page. Starting a load, or having it
  // refused, keeps the earlier outcome; a later load that reaches its page, or fails in its own
  // way, replaces it.
  const std::vector<Case> cases = {
      {"nothing loaded yet", {}, {}},
      {"a page that loads",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Reached, false, page}, {Ev::DocumentComplete, true}},
       {page, 0, false}},
      {"an address the server does not have, then the engine's error page",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kNotFound},
        {Ev::Reached, false, "res://ieframe.dll/http_404.htm#" + page}, {Ev::DocumentComplete}},
       {page, 404, false}},
      {"nobody answers, then the engine's error page",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kCannotConnect},
        {Ev::Reached, false, error_page}, {Ev::DocumentComplete}},
       {page, 0, true}},
      {"a failed load, then a link that loads",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kCannotConnect}, {Ev::BeforeOutside},
        {Ev::Reached, false, other}, {Ev::DocumentComplete, true}},
       {other, 0, false}},
      {"an HTTP error, then the program's next load that goes well",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kNotFound}, {Ev::ProgramNavigates},
        {Ev::BeforeInside}, {Ev::Reached, false, other}, {Ev::DocumentComplete, true}},
       {other, 0, false}},
      {"a load still on its way leaves the document shown as it was",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kCannotConnect},
        {Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Refused}},
       {page, 0, true}},
      // Wine without its HTML engine ends every load that reached the server so.
      {"no viewer for a document the server sent",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kClassNotRegistered}},
       {page, 0, false}},
      {"no viewer for the server's 404 page",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kNotFound},
        {Ev::Error, false, page, kClassNotRegistered}},
       {page, 404, false}},
      {"no viewer after an earlier failure",
       {{Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, page, kCannotConnect},
        {Ev::ProgramNavigates}, {Ev::BeforeInside}, {Ev::Error, true, other, kClassNotRegistered}},
       {other, 0, false}},
  };
  // Each case is checked twice over: play tests where the loads end, and the comparison tests the
  // document left showing.
  for (const Case& c : cases) EXPECT_EQ(play(c.steps, c.story), c.shown) << c.story;
}

// Generations are compared only for being different, so their starting value and step are left
// open.
TEST(PaneLoadTracker, EveryNavigationHasItsOwnGeneration) {
  PaneLoadTracker t;
  const uint64_t before = t.generation();
  t.program_navigates();
  t.before_navigate(true);  // the same navigation, seen from inside the call
  const uint64_t first = t.generation();
  // The program's load is still under way here, yet a navigation from outside the call must count
  // as a new one.
  t.before_navigate(false);  // one the page started
  const uint64_t second = t.generation();
  t.program_navigates();
  EXPECT_NE(before, first);
  EXPECT_NE(first, second);
  EXPECT_NE(second, t.generation());
  // No event has ended a load, so the newest navigation is still running.
  EXPECT_TRUE(t.loading());
}

}  // namespace
}  // namespace rediv::platform::win32
