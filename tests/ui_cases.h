// Tables of cases that the widget layer's tests and the program's tests share:
// the same behaviour seen from a control and from the window that uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map_locations.h"

namespace rediv::testing {

// The location box's items, as the main window lists them.
inline const std::vector<std::string> kLocationItems = ReadMapLocationItems();

// Typing into the location box, cleared first: the item it completes to and
// what it shows.
struct ComboCompletionCase {
  const char* name;
  std::vector<std::string> keys;  // "\b" is Backspace
  int index;                      // the item chosen, -1: none
  const char* text;
  int sel_start, sel_length;
};

inline const std::vector<ComboCompletionCase> kComboCompletionCases = {
    {"P", {"p"}, 3, "Porty", 1, 4},
    {"W", {"w"}, 1, "Wioska Kabuzin", 1, 13},
    {"G", {"g"}, 5, "Góry", 1, 3},
    {"WioskaB", {"W", "i", "o", "s", "k", "a", " ", "b"}, 2, "Wioska Beduinów", 8, 7},
    {"SAcute", {"ś"}, 4, "Świątynia", 1, 8},
    {"CapitalSAcuteThenW", {"Ś", "W"}, 4, "Świątynia", 2, 7},
    {"BeginsNoItem", {"q"}, -1, "q", 1, 0},
    {"NoItemAfterCompletion", {"p", "x"}, -1, "Px", 2, 0},  // the completed text keeps the item's letter case
    {"Backspace", {"p", "\b"}, -1, "P", 1, 0},
    {"BackspaceOnEmpty", {"\b"}, -1, "", 0, 0},
};

// A progress bar given a range and then a position: where it stands.
struct ProgressCase {
  int32_t max, position;
  int want_position;
};

inline const ProgressCase kProgressCases[] = {
    {100, 30, 30}, {100, -1, 0},   {100, 101, 100}, {100, 150, 100}, {0, 30, 0},
    {50, 50, 50},  {10, 20, 10},   {10, 5, 5},
};

// A caption with "&" accelerators: the text drawn and the character
// underlined (-1: none).
struct AcceleratorCase {
  const char* caption;
  const char* shown;
  int underline;
};

inline const AcceleratorCase kAcceleratorCases[] = {
    {"&Plik", "Plik", 0},
    {"a&b&c", "abc", 1},
    {"a&&b", "a&b", -1},
    {"&&&a", "&a", 1},
    {"end&", "end&", -1},
    {"x", "x", -1},
    {"http://host/page", "http://host/page", -1},
    {"http://h/?a=1&b=2", "http://h/?a=1b=2", 13},
    {"Gotowe ąę", "Gotowe ąę", -1},
    {"", "", -1},
};

}  // namespace rediv::testing
