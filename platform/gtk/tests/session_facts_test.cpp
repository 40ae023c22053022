// The session as the desktop's services tell it: systemd-logind's lock, the
// screen savers, and what the program says when none of them answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/session_facts.h"

namespace rediv::platform::gtk {
namespace {

using S = SessionSource;

const char* Name(platform::Session session) {
  switch (session) {
    case platform::Session::Own: return "the user's";
    case platform::Session::Locked: return "locked";
    case platform::Session::ScreenSaver: return "a screen saver";
    case platform::Session::Disconnected: return "disconnected";
  }
  return "?";
}

TEST(SessionFacts, TheLockComesBeforeTheSaverAndAnUnknownServiceTellsNothing) {
  const struct {
    const char* name;
    std::function<void(SessionFacts&)> told;
    platform::Session session;
  } cases[] = {
      {"nothing answered yet", [](SessionFacts&) {}, platform::Session::Own},
      {"every service asked, no answer yet",
       [](SessionFacts& f) {
         f.asking(S::LockedHint);
         f.asking(S::FreedesktopSaver);
         f.asking(S::GnomeSaver);
       },
       platform::Session::Own},
      {"logind: locked", [](SessionFacts& f) { f.replied(S::LockedHint, true); }, platform::Session::Locked},
      {"logind: open", [](SessionFacts& f) { f.replied(S::LockedHint, false); }, platform::Session::Own},
      {"the freedesktop saver runs", [](SessionFacts& f) { f.replied(S::FreedesktopSaver, true); },
       platform::Session::ScreenSaver},
      {"GNOME's saver runs", [](SessionFacts& f) { f.replied(S::GnomeSaver, true); },
       platform::Session::ScreenSaver},
      {"GNOME's shield up, locked too",
       [](SessionFacts& f) {
         f.replied(S::GnomeSaver, true);
         f.replied(S::LockedHint, true);
       },
       platform::Session::Locked},
      {"one saver off, the other on",
       [](SessionFacts& f) {
         f.replied(S::FreedesktopSaver, false);
         f.signalled(S::GnomeSaver, true);
       },
       platform::Session::ScreenSaver},
      {"locked, then unlocked by a signal",
       [](SessionFacts& f) {
         f.replied(S::LockedHint, true);
         f.signalled(S::LockedHint, false);
       },
       platform::Session::Own},
      {"the saver's start told by its signal", [](SessionFacts& f) { f.signalled(S::FreedesktopSaver, true); },
       platform::Session::ScreenSaver},
      {"a locked session's logind gone from the bus",
       [](SessionFacts& f) {
         f.replied(S::LockedHint, true);
         f.gone(S::LockedHint, "gone");
       },
       platform::Session::Own},
      {"a running saver that stops answering",
       [](SessionFacts& f) {
         f.replied(S::FreedesktopSaver, true);
         f.asking(S::FreedesktopSaver);
         f.unanswered(S::FreedesktopSaver, "timeout");
       },
       platform::Session::Own},
      {"locked while asked again: still locked until the answer",
       [](SessionFacts& f) {
         f.replied(S::LockedHint, true);
         f.asking(S::LockedHint);
       },
       platform::Session::Locked},
      // The signal is newer than the reply that was on its way before it.
      {"a reply older than the signal",
       [](SessionFacts& f) {
         f.asking(S::FreedesktopSaver);
         f.signalled(S::FreedesktopSaver, true);
         f.replied(S::FreedesktopSaver, false);
       },
       platform::Session::ScreenSaver},
      {"an error older than the signal",
       [](SessionFacts& f) {
         f.asking(S::GnomeSaver);
         f.signalled(S::GnomeSaver, true);
         f.unanswered(S::GnomeSaver, "timeout");
       },
       platform::Session::ScreenSaver},
      {"a reply to a question asked after the signal",
       [](SessionFacts& f) {
         f.signalled(S::FreedesktopSaver, true);
         f.asking(S::FreedesktopSaver);
         f.replied(S::FreedesktopSaver, false);
       },
       platform::Session::Own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFacts facts;
    c.told(facts);
    EXPECT_STREQ(Name(facts.session()), Name(c.session));
  }
}

TEST(SessionFacts, WhatCannotBeKnownIsSaidOnceWhenEveryServiceHasBeenTried) {
  const std::string lock_note =
      "systemd-logind does not tell whether this session is locked (no system bus: refused): a locked screen is "
      "not known to the program.";
  const std::string saver_note =
      "no screen saver on the session bus tells whether it runs (org.freedesktop.ScreenSaver, "
      "org.gnome.ScreenSaver): a running screen saver is not known to the program.";
  const struct {
    const char* name;
    std::function<void(SessionFacts&)> told;
    std::vector<std::string> notes;
  } cases[] = {
      {"nothing answered yet", [](SessionFacts&) {}, {}},
      {"no system bus", [](SessionFacts& f) { f.gone(S::LockedHint, "no system bus: refused"); }, {lock_note}},
      {"one saver absent, the other not asked yet", [](SessionFacts& f) { f.gone(S::GnomeSaver, "absent"); }, {}},
      {"one saver absent, the other answering",
       [](SessionFacts& f) {
         f.gone(S::GnomeSaver, "absent");
         f.replied(S::FreedesktopSaver, false);
       },
       {}},
      {"both savers absent",
       [](SessionFacts& f) {
         f.gone(S::GnomeSaver, "absent");
         f.unanswered(S::FreedesktopSaver, "no GetActive");
       },
       {saver_note}},
      {"nothing answers",
       [](SessionFacts& f) {
         f.gone(S::FreedesktopSaver, "absent");
         f.gone(S::GnomeSaver, "absent");
         f.gone(S::LockedHint, "no system bus: refused");
       },
       {lock_note, saver_note}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFacts facts;
    c.told(facts);
    EXPECT_EQ(facts.notes(), c.notes);
    EXPECT_EQ(facts.notes(), std::vector<std::string>{}) << "said once";
  }
  // Once said, not again when the service comes and goes.
  SessionFacts facts;
  facts.gone(S::LockedHint, "no system bus: refused");
  EXPECT_EQ(facts.notes(), std::vector<std::string>{lock_note});
  facts.replied(S::LockedHint, true);
  facts.gone(S::LockedHint, "gone");
  EXPECT_EQ(facts.notes(), std::vector<std::string>{});
}

}  // namespace
}  // namespace rediv::platform::gtk
