/*
 * Reads kActivities into two lists, the check boxes of a given form and the names for the run log.
 */
#include "shell/activities.h"

#include <algorithm>

namespace rediv {

std::vector<TCheckBox*> ActivityBoxes(const TForm1& form) {
  std::vector<TCheckBox*> boxes;
  for (const Activity& activity : kActivities) {
    TCheckBox* box = form.*activity.box;
    // Rows may share a check box; only its first appearance is kept, so A, B, A gives A, B.
    if (std::find(boxes.begin(), boxes.end(), box) == boxes.end()) boxes.push_back(box);
  }
  return boxes;
}

std::vector<std::string> ActivityNames() {
  std::vector<std::string> names;
  for (const Activity& activity : kActivities) names.emplace_back(activity.name);
  return names;
}

}  // namespace rediv
