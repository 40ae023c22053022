// The second window: created hidden at start-up and never shown.
#pragma once

#include "ui/vcl.h"

namespace rediv {

class TForm2 : public ui::TForm {
 public:
  TForm2();

  ui::TImage* Image1;
  ui::TImage* Image2;
  ui::TButton* Button1;

  void Button1Click() {}
};

extern TForm2* Form2;

}  // namespace rediv
