/*
 * Keeps one record per service and merges the records into one session state. A caller opens a
 * question with asking and closes it with replied or unanswered, while signalled and gone need no
 * question. The signalled_since_asked flag, cleared by each new question, decides whether an
 * answer still counts.
 */
#include "platform/gtk/session_facts.h"

namespace rediv::platform::gtk {

void SessionFacts::asking(SessionSource source) {
  Fact& fact = of(source);
  fact.signalled_since_asked = false;
  // What is known stays known until the answer says otherwise.
  if (fact.state != State::Known) fact.state = State::Asking;
}

// After asking, signalled(true) and replied(false) the value stays true.
void SessionFacts::replied(SessionSource source, bool value) {
  Fact& fact = of(source);
  if (fact.signalled_since_asked) return;
  fact.state = State::Known;
  fact.value = value;
}

void SessionFacts::unanswered(SessionSource source, const std::string& why) {
  if (of(source).signalled_since_asked) return;
  gone(source, why);
}

void SessionFacts::signalled(SessionSource source, bool value) {
  Fact& fact = of(source);
  fact.signalled_since_asked = true;
  fact.state = State::Known;
  fact.value = value;
}

// Not held back by signalled_since_asked, so it also wipes a value that a signal set.
void SessionFacts::gone(SessionSource source, const std::string& why) {
  Fact& fact = of(source);
  fact.state = State::Silent;
  fact.value = false;
  fact.why = why;
}

platform::Session SessionFacts::session() const {
  if (on(SessionSource::LockedHint)) return platform::Session::Locked;
  // GNOME's shield is its screen saver; when it also locks, logind says so.
  if (on(SessionSource::FreedesktopSaver) || on(SessionSource::GnomeSaver)) return platform::Session::ScreenSaver;
  return platform::Session::Own;
}

std::vector<std::string> SessionFacts::notes() {
  std::vector<std::string> lines;
  if (!lock_told_ && is_silent(SessionSource::LockedHint)) {
    lock_told_ = true;
    lines.push_back("systemd-logind does not tell whether this session is locked (" +
                    of(SessionSource::LockedHint).why + "): a locked screen is not known to the program.");
  }
  // One saver still Asking or Known holds this line back; a later call adds it once both are
  // Silent.
  if (!saver_told_ && is_silent(SessionSource::FreedesktopSaver) && is_silent(SessionSource::GnomeSaver)) {
    saver_told_ = true;
    lines.push_back(
        "no screen saver on the session bus tells whether it runs (org.freedesktop.ScreenSaver, "
        "org.gnome.ScreenSaver): a running screen saver is not known to the program.");
  }
  return lines;
}

}  // namespace rediv::platform::gtk
