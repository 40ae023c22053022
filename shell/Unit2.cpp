/*
 * Builds a fixed-size window of two pictures and one button, and makes it invisible before adding
 * them.
 */
#include "shell/Unit2.h"

namespace rediv {

TForm2* Form2 = nullptr;

TForm2::TForm2() : TForm("Form2") {
  using namespace ui;
  SetCaption("RedivBot");
  SetBounds(0, 0, 328, 448);
  AlwaysOnTop = true;
  TitleBarButtons = false;
  SetColor(SysColor(platform::SysColor::ButtonFace));
  SetVisible(false);

  // Fills the whole window, so it is made before the banner, which would otherwise be drawn
  // beneath it.
  Image2 = Make<TImage>(this, "Image2");
  Image2->SetBounds(0, 0, 328, 448);
  Image2->Picture = "parchment";
  Image2->Stretch = true;

  Image1 = Make<TImage>(this, "Image1");
  Image1->SetBounds(0, 0, 328, 65);
  Image1->Picture = "banner";
  Image1->Stretch = true;

  Button1 = Make<TButton>(this, "Button1");
  // Centred across the window: (328 - 75) / 2 is 126.5, cut to 126.
  Button1->SetBounds(126, 392, 75, 25);
  Button1->Caption = "Button1";
  Button1->SetTabOrder(0);
  Button1->OnClick = [this] { Button1Click(); };
}

}  // namespace rediv
