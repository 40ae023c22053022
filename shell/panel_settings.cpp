/*
 * Checks the panel settings given at start and later puts them into the window's controls.
 * TakePanelOption sends each value to the checker for its option, which stores it in PanelSettings
 * or returns a message. FillPanel then writes the stored values into the controls, and
 * TickPanelBoxes clicks the activities' boxes as a separate step, after the welcome notice. A
 * checker stores nothing until its whole value has passed.
 */
#include "shell/panel_settings.h"

#include <algorithm>
#include <iterator>

#include "cycles/game_pages.h"
#include "shell/Unit1.h"
#include "ui/exceptions.h"
#include "ui/sysutils.h"
#include "ui/utf8.h"

namespace rediv {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A single-line box holds what can be typed: no line break, tab or other
// control character, and text (Linux hands the program bytes).
std::optional<std::string> TypableText(const std::string& value) {
  // Decoding and encoding again gives the same bytes only for well-formed UTF-8, so a difference
  // shows a bad sequence.
  const std::u32string chars = ui::utf8::Decode(value);
  // Not quoted back: an arena address holds the account's token.
  if (ui::utf8::Encode(chars) != value) return "the value is not UTF-8 text";
  if (std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c < 0x20 || c == 0x7F; })) {
    return "a line break, tab or other control character cannot be typed into the box";
  }
  return std::nullopt;
}

// The program reads the position boxes so when it uses them: the same rules
// here, so that a shortcut's typing error shows at once, not as an error box
// at night.
std::optional<std::string> Number(const std::string& text) {
  // Only the verdict counts: the number is dropped, as the settings keep the text that will stand
  // in the box.
  try {
    ui::StrToInt(text);
  } catch (const ui::Exception& error) {
    return error.Message();
  }
  return std::nullopt;
}

std::optional<std::string> TakePosition(const std::string& value, std::optional<PositionTexts>& into) {
  // Exactly one comma is allowed: "412,301" splits at index 3 into "412" and "301", while "412"
  // and "1,2,3" are refused.
  const size_t comma = value.find(',');
  if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos) {
    return Quoted(value) + " is not X,Y: two numbers with a comma between";
  }
  PositionTexts position{value.substr(0, comma), value.substr(comma + 1)};
  for (const std::string* text : {&position.x, &position.y}) {
    if (auto wrong = Number(*text)) return wrong;
  }
  // Reached only when both halves are numbers, so a position is never half set.
  into = std::move(position);
  return std::nullopt;
}

std::string LocationList() {
  std::string list;
  for (size_t i = 0; i < kMapLocations.size(); ++i) {
    list += (i ? ", " : "") + std::to_string(i + 1) + " " + kMapLocations[i].item_text;
  }
  return list;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // With equal lengths, a matching beginning means the whole text matches; the size test keeps a
  // mere beginning of a name from being accepted.
  const std::u32string x = ui::utf8::Decode(a), y = ui::utf8::Decode(b);
  return x.size() == y.size() && ui::utf8::StartsWithIgnoringCase(x, y);
}

// A location as the list shows it (letter case aside, as the box's own
// completion), or its place in the list counted from 1.
std::optional<std::string> TakeLocation(const std::string& value, std::optional<int>& into) {
  for (size_t i = 0; i < kMapLocations.size(); ++i) {
    // The number must be written as the list shows it: "3" stores index 2, but "03" matches
    // nothing.
    if (SameIgnoringCase(value, kMapLocations[i].item_text) || value == std::to_string(i + 1)) {
      into = static_cast<int>(i);
      return std::nullopt;
    }
  }
  return Quoted(value) + " is not a location; the list holds " + LocationList();
}

std::optional<std::string> TakePages(const std::string& value, std::optional<std::string>& into) {
  // Counts characters, not bytes, as the box's limit does in the message; the length is judged
  // before the number.
  if (ui::utf8::Decode(value).size() > static_cast<size_t>(kPageCountLength)) {
    return Quoted(value) + " is longer than the " + std::to_string(kPageCountLength) +
           " characters the \"Liczba stron:\" box takes";
  }
  if (auto wrong = Number(value)) return wrong;
  into = value;
  return std::nullopt;
}

std::optional<std::string> TakeTicks(const std::string& value, PanelSettings& settings) {
  // Must keep the order of kTickNames: the position of a name there selects the flag here. A name
  // added there needs a flag here too, or the last loop reads past this array.
  bool* boxes[] = {&settings.tick_arena, &settings.tick_map, &settings.tick_pipes};
  bool named[std::size(kTickNames)] = {};
  size_t from = 0;
  while (true) {
    // With no further comma the name runs to the end of the value. "arena,map" gives "arena" up to
    // 5, then "map" from 6 to 9, and stops. "arena," leaves an empty name at the end, which is
    // refused like an empty value.
    const size_t comma = std::min(value.find(',', from), value.size());
    const std::string name = value.substr(from, comma - from);
    const auto* found = std::find_if(std::begin(kTickNames), std::end(kTickNames),
                                     [&name](const char* known) { return name == known; });
    if (found == std::end(kTickNames)) {
      return (name.empty() ? std::string("an empty name") : Quoted(name) + " is not an activity") +
             " in " + Quoted(value) + "; the activities are arena, map and pipes";
    }
    bool& seen = named[found - std::begin(kTickNames)];
    if (seen) return Quoted(name) + " is named twice in " + Quoted(value);
    seen = true;
    if (comma == value.size()) break;
    from = comma + 1;
  }
  // Writes all the flags together, clearing those not named, once every name has been accepted.
  for (size_t i = 0; i < std::size(named); ++i) *boxes[i] = named[i];
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TakePanelOption(const std::string& option, const std::string& value,
                                           PanelSettings& settings) {
  // Comes first so that the checkers below can quote a value back knowing it is printable text.
  if (auto wrong = TypableText(value)) return wrong;
  if (option == "--arena") {
    settings.arena = value;
    return std::nullopt;
  }
  if (option == "--nick") return TakePosition(value, settings.nick);
  if (option == "--attack") return TakePosition(value, settings.attack);
  if (option == "--location") return TakeLocation(value, settings.location);
  if (option == "--pages") return TakePages(value, settings.pages);
  if (option == "--tick") return TakeTicks(value, settings);
  // Also what an option gets that was added to kPanelOptions without a branch here.
  return "is not a setting of the panel";
}

// A setting that was not given leaves its control at the window's default.
void FillPanel(TForm1& form, const PanelSettings& settings) {
  if (settings.arena) form.Edit1->UserSetText(*settings.arena);
  if (settings.nick) {
    form.Edit2->UserSetText(settings.nick->x);
    form.Edit3->UserSetText(settings.nick->y);
  }
  if (settings.attack) {
    form.Edit4->UserSetText(settings.attack->x);
    form.Edit5->UserSetText(settings.attack->y);
  }
  if (settings.location) form.ComboBox1->SetItemIndex(*settings.location);  // as chosen from the list
  if (settings.pages) form.LabeledEdit1->UserSetText(*settings.pages);
}

void TickPanelBoxes(TForm1& form, const PanelSettings& settings) {
  const std::pair<bool, TCheckBox*> boxes[] = {
      {settings.tick_arena, form.CheckBox1}, {settings.tick_map, form.CheckBox2}, {settings.tick_pipes, form.CheckBox3}};
  for (const auto& [tick, box] : boxes) {
    // A click toggles the box, so one that is already ticked is passed over, or it would be
    // switched off. The order is arena, map, pipes, however --tick listed them.
    if (tick && !box->Checked()) box->UserClick();
  }
}

}  // namespace rediv
