// Labels treat "&" as an accelerator prefix: the "&" is not drawn, the next
// character is underlined, and "&&" draws one "&".
#pragma once

#include <string>

namespace rediv::ui {

struct ShownCaption {
  std::string text;
  int underline = -1;  // byte index into text, or -1
  friend bool operator==(const ShownCaption&, const ShownCaption&) = default;
};

ShownCaption StripAccelerator(const std::string& caption);

}  // namespace rediv::ui
