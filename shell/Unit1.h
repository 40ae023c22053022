// The main window: the browser pane, the side panel of settings and the five
// timers that drive the cycles.
#pragma once

#include <cstdint>
#include <string>

#include "ui/vcl.h"

namespace rediv {

using namespace rediv::ui;

// Where things live:
// - this file and Unit1.cpp: the controls, their places and defaults, the
//   timers, the window commands and the pane handlers;
// - cycles/pointer_actions.cpp: click, double click, save and put back the
//   pointer, who has the mouse in hand; cycles/pane_turn.cpp: one activity's
//   turn on the pane (waits, skipped clicks, the log line);
// - cycles/readout.cpp: Timer2Timer; cycles/arena_cycle.cpp: Timer1Timer;
//   cycles/map_fight_cycle.cpp: Timer3Timer; cycles/pipe_cycle.cpp:
//   Timer4Timer, Timer5Timer, CheckBox3Click; cycles/game_pages.h: the game
//   page addresses, the friends page opened last and the map locations (the
//   items of ComboBox1);
// - shell/activities.txt: the activities, each with its check box, timer,
//   handler and name in the run log;
// - cycles/site_wait.cpp: every activity waiting while the site asks for a
//   login or is away;
// - shell/cycle_state.h: the state the cycles share.
class TForm1 : public TForm {
 public:
  TForm1();

  // Pictures and labels, in drawing order.
  TImage* Image2;        // side-panel parchment
  TLabel* Label5;        // "Pozycja nicku"
  TLabel* Label6;        // "Pozycja atakuj:"
  TSpeedButton* SpeedButton1;  // ">>": opens the arena page of Edit1
  TImage* Image1;        // header banner
  TLabel* Label8;        // "Rediv Bot "
  TImage* Image3;        // status strip
  TLabel* Label10;       // the pane's status text, and skipped clicks
  TImage* Image4;        // water pipe
  TImage* Image5;        // crossed weapons
  TLabel* Label7;        // fourteen blanks
  TLabel* Label9;        // "World 3"
  TPanel* Panel1;        // the X/Y readout and the credits
  TLabel* Label1;        // readout X
  TLabel* Label2;        // readout Y
  TLabel* Label3;        // "X:"
  TLabel* Label4;        // "Y:"
  TMemo* Memo1;          // credits
  TWebBrowser* WebBrowser1;  // the game, at client (0, -8), 857 x 657
  // Settings.
  TEdit* Edit1;          // arena page address
  TCheckBox* CheckBox1;  // "Atakuj na Arenie (link u góry)": the arena cycle
  TEdit* Edit2;          // nick position X
  TEdit* Edit3;          // nick position Y
  TEdit* Edit4;          // attack position X
  TEdit* Edit5;          // attack position Y
  TComboBox* ComboBox1;  // the map location
  TCheckBox* CheckBox2;  // "Atakuj na mapie": the map fight cycle
  TProgressBar* ProgressBar1;  // the pane's load progress; 0: no load in progress
  TButton* Button1;      // "Uruchom": the game's start page
  TCheckBox* CheckBox3;  // "Zapal wszystkie fajki": pipe lighting (and starts the walker)
  TLabeledEdit* LabeledEdit1;  // "Liczba stron:": friends-list pages the walker visits
  TButton* Button2;      // "Forum": the forum in the desktop's browser

  TTimer* Timer1;  // arena cycle: 1 s, then 10 min after the first completed run
  TTimer* Timer2;  // X/Y readout: 10 ms (on the pointer's moves where the desktop tells them), never held
  TTimer* Timer3;  // map fight: 20 s
  TTimer* Timer4;  // pipe lighting: 10 s
  TTimer* Timer5;  // friend-page walker: off until CheckBox3Click, then 20 s

  // Window commands (Unit1.cpp).
  void FormCreate();
  void Button1Click();
  void SpeedButton1Click();
  void Button2Click();
  // Browser pane (Unit1.cpp).
  void WebBrowser1ProgressChange(int32_t Progress, int32_t ProgressMax);
  void WebBrowser1StatusTextChange(const std::string& Text);
  void WebBrowser1DocumentComplete();  // cycles/site_wait.cpp: the wait for the site may be over
  // Cycles (cycles/).
  void Timer1Timer();
  void ArenaSettingsChanged();  // Edit1-Edit5, CheckBox1
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  void CheckBox3Click();
};

extern TForm1* Form1;

// Texts of the window.
extern const char* const kWelcomeText;
// The same, when the program clicks in the background (--background-clicks).
extern const char* const kBackgroundWelcomeText;
extern const char* const kWindowCaption;
std::string DefaultArenaAddress();

}  // namespace rediv
