/*
 * Builds the main window at fixed coordinates and ties its controls and timers to their handlers.
 * The constructor clears the cycle state, makes the controls, fills in their defaults and only
 * then attaches the edit, button and timer handlers. After that control comes in through events:
 * browser reports go to the progress bar and the status label, buttons open addresses, and timers
 * run the turns listed in kActivities. The game site has to be set before the form is made, since
 * the default arena address is built from it.
 */
#include "shell/Unit1.h"

#include "cycles/game_pages.h"
#include "shell/activities.h"
#include "shell/cycle_state.h"
#include "shell/game_site.h"
#include "ui/desktop.h"

namespace rediv {

// Null until the form is created and null again once RedivBot has finished its run, so code that
// goes through it must run in between.
TForm1* Form1 = nullptr;

const char* const kWelcomeText =
    "Witaj drogi użytkowniku Rediv Bot!\r\n"
    "Aby bot działał poprawnie, musi byc cały czas\r\n"
    "na wierzchu. Najlepiej go zostawiac na noc.\r\n"
    "Pamiętaj aby nie włączac wygaszacza ekranu!\r\n"
    "\r\n"
    "~Zuvadi";

// FormCreate picks this one when clicks are made inside the pane; the text above asks the user to
// keep the window on top, which that mode does not need.
const char* const kBackgroundWelcomeText =
    "Witaj drogi użytkowniku Rediv Bot!\r\n"
    "Bot klika w tle, we własnym oknie, bez ruszania\r\n"
    "myszy. W tym czasie możesz pracować w innych\r\n"
    "programach, zasłaniać okno bota innymi oknami\r\n"
    "i używać myszy. Nie zamykaj tylko okna bota.\r\n"
    "Pamiętaj aby nie włączac wygaszacza ekranu!\r\n"
    "\r\n"
    "~Zuvadi";

const char* const kWindowCaption = "Rediv Bot - by Zuvadi (kontakt: zuvadi@rediv.example)";

// Put together on each call rather than kept as a constant, so it follows the site chosen at
// start.
std::string DefaultArenaAddress() {
  return GameSite() +
         "/Game/Ranking/Character/?w=pl-world3&token=0123456789abcdef0123456789abcdef01234567"
         "&username=Gracz&arena=true#";
}

namespace {

TFont ArialFont(int height_px, bool bold, uint32_t rgb) { return TFont{"Arial", height_px, bold, rgb}; }

// Bounds count from the parent's corner: Label1 at 19, 19 inside Panel1 at 864, 568 stands at 883,
// 587 on the form. Labels come out fuchsia, and callers that want another colour set it
// afterwards.
TLabel* MakeLabel(TForm& form, TControl* parent, const char* name, TRect r, const std::string& caption) {
  auto* label = form.Make<TLabel>(parent, name);
  label->SetBounds(r.left, r.top, r.width, r.height);
  label->SetCaption(caption);
  label->SetColor(RgbColor(clFuchsia));
  return label;
}

TImage* MakeImage(TForm& form, const char* name, TRect r, const char* picture, bool stretch) {
  auto* image = form.Make<TImage>(&form, name);
  image->SetBounds(r.left, r.top, r.width, r.height);
  image->Picture = picture;
  image->Stretch = stretch;
  return image;
}

// The tab number counts within the parent, which is why WebBrowser1 on the form and Memo1 in
// Panel1 can both have 0. The form's own numbers run from 0 to 14 without a gap, and creation
// order does not decide them: Panel1 is made early but holds 7.
template <class T>
T* MakeWindowed(TForm& form, TControl* parent, const char* name, TRect r, int tab) {
  auto* control = form.Make<T>(parent, name);
  control->SetBounds(r.left, r.top, r.width, r.height);
  control->SetTabOrder(tab);
  return control;
}

TEdit* MakePositionEdit(TForm& form, const char* name, TRect r, int tab) {
  auto* edit = MakeWindowed<TEdit>(form, &form, name, r, tab);
  edit->SetText("0");
  return edit;
}

}  // namespace

TForm1::TForm1() : TForm("Form1") {
  // Done before any timer exists, so no turn can run on state left from before the reset.
  ResetCycleState();

  SetCaption(kWindowCaption);
  SetBounds(31, 177, 1160, 649);
  FixedBorder = true;
  CloseBoxOnly = true;
  // Clicks made inside the program reach the pane under any window.
  AlwaysOnTop = !ui::desktop::ClicksInPane();
  Icon = "pipe";
  SetColor(SysColor(platform::SysColor::ButtonFace));
  SetFont(ArialFont(12, true, clMaroon));

  // Pictures and labels, drawn in this order beneath the windowed controls.
  Image2 = MakeImage(*this, "Image2", {856, 64, 305, 585}, "parchment", true);
  Label5 = MakeLabel(*this, this, "Label5", {864, 152, 78, 15}, "Pozycja nicku");
  Label6 = MakeLabel(*this, this, "Label6", {944, 152, 85, 15}, "Pozycja atakuj:");
  SpeedButton1 = MakeWindowed<TSpeedButton>(*this, this, "SpeedButton1", {1120, 104, 33, 25}, -1);
  SpeedButton1->Caption = ">>";
  Image1 = MakeImage(*this, "Image1", {856, 0, 305, 65}, "banner", true);
  Label8 = MakeLabel(*this, this, "Label8", {984, 16, 74, 18}, "Rediv Bot ");
  Label8->SetFont(ArialFont(15, true, clSilver));
  Image3 = MakeImage(*this, "Image3", {840, 523, 321, 22}, "status", true);
  Label10 = MakeLabel(*this, this, "Label10", {872, 528, 3, 14}, " ");
  Label10->SetFont(ArialFont(11, false, clMaroon));
  // The label starts 3 wide around a single space and has to grow with whatever status text the
  // browser sends.
  Label10->AutoSize = true;
  Image4 = MakeImage(*this, "Image4", {864, 280, 105, 129}, "pipe", false);
  Image5 = MakeImage(*this, "Image5", {992, 168, 105, 105}, "weapons", false);
  Label7 = MakeLabel(*this, this, "Label7", {864, 480, 42, 15}, std::string(14, ' '));
  Label7->SetColor(SysColor(platform::SysColor::ButtonFace));
  Label9 = MakeLabel(*this, this, "Label9", {992, 56, 53, 18}, "World 3");
  Label9->SetFont(ArialFont(15, true, clMaroon));

  Panel1 = MakeWindowed<TPanel>(*this, this, "Panel1", {864, 568, 289, 73}, 7);
  Label1 = MakeLabel(*this, Panel1, "Label1", {19, 19, 7, 15}, "0");
  Label2 = MakeLabel(*this, Panel1, "Label2", {19, 35, 7, 15}, "0");
  Label3 = MakeLabel(*this, Panel1, "Label3", {7, 19, 11, 15}, "X:");
  Label4 = MakeLabel(*this, Panel1, "Label4", {6, 35, 10, 15}, "Y:");
  Memo1 = MakeWindowed<TMemo>(*this, Panel1, "Memo1", {48, 8, 233, 57}, 0);
  Memo1->Lines = {"Rediv Bot by Zuvadi", "Kontakt: zuvadi@rediv.example", "Customer Support: Rariru"};
  Memo1->ReadOnly = true;

  // The top edge lies 8 above the client area, so of the 657 rows 649 remain visible, exactly the
  // form's height. Moving or resizing the pane shifts the page under every click point.
  WebBrowser1 = MakeWindowed<TWebBrowser>(*this, this, "WebBrowser1", {0, -8, 857, 657}, 0);
  WebBrowser1->OnProgressChange = [this](int32_t p, int32_t max) { WebBrowser1ProgressChange(p, max); };
  WebBrowser1->OnStatusTextChange = [this](const std::string& text) { WebBrowser1StatusTextChange(text); };
  WebBrowser1->OnDocumentComplete = [this] { WebBrowser1DocumentComplete(); };

  Edit1 = MakeWindowed<TEdit>(*this, this, "Edit1", {864, 104, 249, 23}, 1);
  Edit1->SetText(DefaultArenaAddress());
  Edit1->SetColor(SysColor(platform::SysColor::GrayText));
  CheckBox1 = MakeWindowed<TCheckBox>(*this, this, "CheckBox1", {864, 136, 249, 17}, 2);
  CheckBox1->Caption = "Atakuj na Arenie (link u góry)";
  CheckBox1->SetColor(RgbColor(clFuchsia));
  Edit2 = MakePositionEdit(*this, "Edit2", {864, 168, 41, 23}, 3);
  Edit3 = MakePositionEdit(*this, "Edit3", {864, 192, 41, 23}, 4);
  Edit4 = MakePositionEdit(*this, "Edit4", {944, 168, 41, 23}, 5);
  Edit5 = MakePositionEdit(*this, "Edit5", {944, 192, 41, 23}, 6);
  ComboBox1 = MakeWindowed<TComboBox>(*this, this, "ComboBox1", {864, 240, 121, 23}, 8);
  // Items are added in table order, so the selected index is also the index into kMapLocations.
  for (const MapLocation& location : kMapLocations) ComboBox1->Items.emplace_back(location.item_text);
  ComboBox1->ItemHeight = 15;
  ComboBox1->SetItemIndex(0);
  CheckBox2 = MakeWindowed<TCheckBox>(*this, this, "CheckBox2", {864, 219, 113, 17}, 9);
  CheckBox2->Caption = "Atakuj na mapie";
  ProgressBar1 = MakeWindowed<TProgressBar>(*this, this, "ProgressBar1", {863, 549, 289, 17}, 10);
  ProgressBar1->Smooth = true;
  Button1 = MakeWindowed<TButton>(*this, this, "Button1", {864, 496, 75, 25}, 11);
  Button1->Caption = "Uruchom";
  CheckBox3 = MakeWindowed<TCheckBox>(*this, this, "CheckBox3", {864, 416, 145, 17}, 12);
  CheckBox3->Caption = "Zapal wszystkie fajki";
  CheckBox3->SetColor(RgbColor(clFuchsia));
  LabeledEdit1 = MakeWindowed<TLabeledEdit>(*this, this, "LabeledEdit1", {864, 456, 121, 23}, 13);
  LabeledEdit1->SetText("20");
  // Two characters at most, so the largest page count that can be typed is 99.
  LabeledEdit1->MaxLength = 2;
  LabeledEdit1->EditLabelCaption = "Liczba stron:";
  LabeledEdit1->EditLabelBounds = {864, 438, 73, 15};
  LabeledEdit1->SetColor(SysColor(platform::SysColor::GrayText));
  Button2 = MakeWindowed<TButton>(*this, this, "Button2", {944, 496, 75, 25}, 14);
  Button2->Caption = "Forum";

  SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
  Button1->OnClick = [this] { Button1Click(); };
  Button2->OnClick = [this] { Button2Click(); };
  CheckBox3->OnClick = [this] { CheckBox3Click(); };
  // Attached after the defaults were filled in, so the SetText calls above do not run
  // ArenaSettingsChanged.
  for (TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->OnChange = [this] { ArenaSettingsChanged(); };
  CheckBox1->OnClick = [this] { ArenaSettingsChanged(); };

  Timer1 = Make<TTimer>(this, "Timer1", 1000u, true);
  Timer2 = Make<TTimer>(this, "Timer2", 10u, true);
  Timer2->Holdable = false;  // the readout touches neither the pane nor the pointer
  Timer2->FollowsPointer = true;
  Timer3 = Make<TTimer>(this, "Timer3", 20000u, true);
  Timer4 = Make<TTimer>(this, "Timer4", 10000u, true);
  // The one timer made switched off; the other four start enabled and do not wait for Button1.
  Timer5 = Make<TTimer>(this, "Timer5", 1000u, false);
  Timer2->SetOnTimer([this] { Timer2Timer(); });
  // Each activity's timer takes its turns (shell/activities.txt).
  for (const Activity& activity : kActivities) {
    (this->*activity.timer)->SetOnTimer([this, turn = activity.handler] { (this->*turn)(); });
  }

  // Left as a hook instead of being called here, so the welcome message does not come up from
  // inside the constructor.
  OnCreate = [this] { FormCreate(); };
}

void TForm1::FormCreate() { ShowMessage(ui::desktop::ClicksInPane() ? kBackgroundWelcomeText : kWelcomeText); }

void TForm1::Button1Click() {
  ShowMessage("Uruchomiony");
  // The site as it is set, scheme and all: a site served over https opens so.
  WebBrowser1->Navigate(GameSite());
}

// Opens the address as it stands in the field, including any edits by the user, with no check
// here.
void TForm1::SpeedButton1Click() { WebBrowser1->Navigate(Edit1->Text()); }

void TForm1::Button2Click() {
  // The result is not looked at: a forum that does not open is not reported.
  ui::desktop::OpenInDesktopBrowser(ForumAddress());
}

void TForm1::WebBrowser1ProgressChange(int32_t Progress, int32_t ProgressMax) {
  // The maximum goes first so that the position is measured against the new range: going from a
  // maximum of 100 to 10000, a progress of 5000 set first would lie past the old end.
  ProgressBar1->SetMax(ProgressMax);
  ProgressBar1->SetPosition(Progress);
}

void TForm1::WebBrowser1StatusTextChange(const std::string& Text) { Label10->SetCaption(Text); }

}  // namespace rediv
