// The main window: the browser pane, the side panel of settings and the five
// timers that drive the cycles.
#pragma once

#include <cstdint>
#include <string>

#include "ui/vcl.h"

namespace rediv {

using namespace rediv::ui;

class TForm1 : public TForm {
 public:
  TForm1();

  TImage* Image2;
  TLabel* Label5;
  TLabel* Label6;
  TSpeedButton* SpeedButton1;
  TImage* Image1;
  TLabel* Label8;
  TImage* Image3;
  TLabel* Label10;
  TImage* Image4;
  TImage* Image5;
  TLabel* Label7;
  TLabel* Label9;
  TPanel* Panel1;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TMemo* Memo1;
  TWebBrowser* WebBrowser1;
  TEdit* Edit1;
  TCheckBox* CheckBox1;
  TEdit* Edit2;
  TEdit* Edit3;
  TEdit* Edit4;
  TEdit* Edit5;
  TComboBox* ComboBox1;
  TCheckBox* CheckBox2;
  TProgressBar* ProgressBar1;
  TButton* Button1;
  TCheckBox* CheckBox3;
  TLabeledEdit* LabeledEdit1;
  TButton* Button2;

  TTimer* Timer1;
  TTimer* Timer2;
  TTimer* Timer3;
  TTimer* Timer4;
  TTimer* Timer5;

  // Window commands.
  void FormCreate();
  void Button1Click();
  void SpeedButton1Click();
  void Button2Click();
  // Browser pane.
  void WebBrowser1ProgressChange(int32_t Progress, int32_t ProgressMax);
  void WebBrowser1StatusTextChange(const std::string& Text);
  // Cycles.
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  void CheckBox3Click();
};

extern TForm1* Form1;

// Texts of the window.
extern const char* const kWelcomeText;
extern const char* const kWindowCaption;
std::string DefaultArenaAddress();

}  // namespace rediv
