// The program's activities: each takes its turns on a timer of the main
// window while its check box is ticked, and the run log names the turns.
// They are written down once, in shell/activities.txt: the build turns its
// rows into kActivities, and the desktop harnesses read the file itself.
#pragma once

#include <string>
#include <vector>

#include "shell/Unit1.h"

namespace rediv {

struct Activity {
  const char* name;           // in the run log
  TCheckBox* TForm1::*box;    // the activity runs while it is ticked
  TTimer* TForm1::*timer;
  void (TForm1::*handler)();  // the timer's: one turn
  unsigned first_ms;          // the timer's interval as the main window is made
  unsigned period_ms;         // between turns once they go
};

inline constexpr Activity kActivities[] = {
#include "shell/activities_rows.inc"
};

// The activity whose turns handler takes; a handler the table does not list
// does not compile.
consteval const Activity& ActivityOf(void (TForm1::*handler)()) {
  for (const Activity& activity : kActivities) {
    if (activity.handler == handler) return activity;
  }
  throw "not the handler of an activity in shell/activities.txt";
}

// The main window's check boxes of the activities, each once, in the table's order.
std::vector<TCheckBox*> ActivityBoxes(const TForm1& form);
std::vector<std::string> ActivityNames();

}  // namespace rediv
