// What the desktop's services say of the session the program runs in, made
// into one answer: systemd-logind's word that the session is locked, and the
// screen savers' that one runs. A service that has not answered, or has
// gone, says nothing: the session is then not known to be locked, as on a
// desktop that has none of them.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

namespace rediv::platform::gtk {

enum class SessionSource {
  LockedHint,        // org.freedesktop.login1.Session's LockedHint, system bus
  FreedesktopSaver,  // org.freedesktop.ScreenSaver's GetActive, session bus
  GnomeSaver,        // org.gnome.ScreenSaver's GetActive, session bus
};

class SessionFacts {
 public:
  // A question is on its way (GetActive, the session's properties). Its
  // reply, or its error, is older than a signal that comes before it.
  void asking(SessionSource source);
  void replied(SessionSource source, bool value);
  void unanswered(SessionSource source, const std::string& why);
  // The service told of a change itself (PropertiesChanged, ActiveChanged).
  void signalled(SessionSource source, bool value);
  // No one to ask: no bus, no such service, the service gone.
  void gone(SessionSource source, const std::string& why);

  platform::Session session() const;

  // Lines to tell the user, each once in the run: that the lock, or a
  // screen saver, cannot be known here, once every service that could tell
  // it has been tried and none answers.
  std::vector<std::string> notes();

 private:
  enum class State { Untried, Asking, Known, Silent };
  struct Fact {
    State state = State::Untried;
    bool value = false;
    bool signalled_since_asked = false;
    std::string why;
  };
  Fact& of(SessionSource source) { return facts_[static_cast<int>(source)]; }
  const Fact& of(SessionSource source) const { return facts_[static_cast<int>(source)]; }
  bool on(SessionSource source) const { return of(source).state == State::Known && of(source).value; }
  bool is_silent(SessionSource source) const { return of(source).state == State::Silent; }

  Fact facts_[3];
  bool lock_told_ = false;
  bool saver_told_ = false;
};

}  // namespace rediv::platform::gtk
