#include "ui/accelerator.h"

namespace rediv::ui {

ShownCaption StripAccelerator(const std::string& caption) {
  ShownCaption shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && shown.underline < 0) {
        shown.underline = static_cast<int>(shown.text.size());
      }
    }
    shown.text.push_back(caption[i]);
  }
  return shown;
}

}  // namespace rediv::ui
