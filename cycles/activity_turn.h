// A turn of one of the program's activities, named and paced as the
// activities table says for the handler that takes it.
#pragma once

#include "cycles/pane_turn.h"
#include <stdexcept>

#include "shell/activities.h"

namespace rediv {

inline PaneTurn TurnOf(TForm1& form, void (TForm1::*handler)()) {
  for (const Activity& activity : kActivities) {
    if (activity.handler == handler) {
      return PaneTurn(*form.WebBrowser1, *form.Label10, activity.name, (form.*activity.timer)->Interval());
    }
  }
  throw std::logic_error("not the handler of an activity");
}

}  // namespace rediv
