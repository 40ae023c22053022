// Settings of the side panel given at start (a shortcut per account): each
// is judged here by what its control takes, and goes in at start as if the
// user had typed it; the program still stores nothing.
#pragma once

#include <optional>
#include <string>

namespace rediv {

class TForm1;

// A position setting: the two edit boxes' texts, as typed.
struct PositionTexts {
  std::string x, y;
};

struct PanelSettings {
  std::optional<std::string> arena;      // Edit1
  std::optional<PositionTexts> nick;     // Edit2, Edit3
  std::optional<PositionTexts> attack;   // Edit4, Edit5
  std::optional<int> location;           // ComboBox1's item index
  std::optional<std::string> pages;      // LabeledEdit1
  bool tick_arena = false;               // CheckBox1
  bool tick_map = false;                 // CheckBox2
  bool tick_pipes = false;               // CheckBox3
};

// The command line's options for the panel, each with what it needs.
struct PanelOption {
  const char* name;   // "--arena"
  const char* needs;  // "an address": "--arena needs an address"
};
inline constexpr PanelOption kPanelOptions[] = {
    {"--arena", "an address"},        {"--nick", "X,Y"},         {"--attack", "X,Y"},
    {"--location", "a name or number"}, {"--pages", "a number"}, {"--tick", "a list of activities"},
};
// The names --tick takes, in its order: arena, map, pipes.
inline constexpr const char* kTickNames[] = {"arena", "map", "pipes"};

// Takes option's value into settings; what is wrong with it otherwise, in
// the words of the command line's messages ("'12x' is not a valid integer
// value").
std::optional<std::string> TakePanelOption(const std::string& option, const std::string& value,
                                           PanelSettings& settings);

// At the window's start: the values go into their controls as the user's
// typing and choosing would (each control's own change handler runs).
void FillPanel(TForm1& form, const PanelSettings& settings);
// Once the welcome notice is answered: the boxes asked for are ticked as the
// user's clicks would tick them.
void TickPanelBoxes(TForm1& form, const PanelSettings& settings);

}  // namespace rediv
