// A turn of one of the program's activities, named and paced as the
// activities table says for the handler that takes it.
#pragma once

#include "cycles/pane_turn.h"
#include "shell/activities.h"

namespace rediv {

template <void (TForm1::*Handler)()>
PaneTurn TurnOf(TForm1& form) {
  constexpr const Activity& activity = ActivityOf(Handler);
  return PaneTurn(*form.WebBrowser1, *form.Label10, activity.name, (form.*activity.timer)->Interval());
}

}  // namespace rediv
