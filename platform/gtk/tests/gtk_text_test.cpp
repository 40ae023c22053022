// The GTK desktop's helpers that need no toolkit: progress the pane reports,
// CSS it gives the controls, and text it hands to GTK.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/gtk/css_text.h"
#include "platform/gtk/text_utils.h"

namespace rediv::platform::gtk {
namespace {

// Rounding is to the nearest percent: 0.144 gives 14 and 0.986 gives 99. The low end is held at 0,
// for NaN as well, but the high end is not capped, so 1.7 comes out as 170.
TEST(LoadProgress, IsTheEnginesEstimateInPercent) {
  const struct {
    double fraction;
    int32_t percent;
  } cases[] = {{0.0, 0}, {0.1, 10}, {0.144, 14}, {0.5, 50}, {0.984, 98}, {0.986, 99}, {1.0, 100}, {1.7, 170},
               {-0.3, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(load_percent(c.fraction), c.percent) << c.fraction;
}

// An empty family is given the same list as Arial. Quotes and backslashes in a name are escaped so
// that they cannot end the CSS string early.
TEST(CssText, GivesEachControlItsFont) {
  const struct {
    platform::Font font;
    std::string css;
  } cases[] = {
      {{"Arial", 12, true, 0x800000},
       "font-family: \"Arial\", \"Liberation Sans\"; font-size: 12px; font-weight: bold; font-style: normal; "
       "color: #800000;"},
      {{"Tahoma", 11, false, 0xC0C0C0},
       "font-family: \"Tahoma\"; font-size: 11px; font-weight: normal; font-style: normal; color: #c0c0c0;"},
      {{"", 15, true, 0x000000},
       "font-family: \"Arial\", \"Liberation Sans\"; font-size: 15px; font-weight: bold; font-style: normal; "
       "color: #000000;"},
      {{"My \"Odd\\Font", 9, false, 0xFF00FF},
       "font-family: \"My \\\"Odd\\\\Font\"; font-size: 9px; font-weight: normal; font-style: normal; "
       "color: #ff00ff;"},
  };
  for (const auto& c : cases) EXPECT_EQ(css_font(c.font), c.css);
}

TEST(CssText, NamesFamiliesAndColours) {
  // Pango's list is joined by a bare comma, without the quotes the CSS form has.
  EXPECT_EQ(pango_families("Arial"), "Arial,Liberation Sans");
  EXPECT_EQ(pango_families("Verdana"), "Verdana");
  EXPECT_EQ(css_rgb(0x000000), "#000000");
  EXPECT_EQ(css_rgb(0x0A0B0C), "#0a0b0c");
  // Bits above the low 24 are dropped.
  EXPECT_EQ(css_rgb(0x12345678), "#345678");
}

// CR LF counts as one break and a lone CR as one too, so LF followed by CR makes two.
TEST(TextUtils, BreaksLinesTheWayGtkDoes) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {{"", ""},
               {"one line", "one line"},
               {"Witaj\r\nAby bot", "Witaj\nAby bot"},
               {"a\rb", "a\nb"},
               {"a\n\rb", "a\n\nb"},
               {"\r\n\r\n~Zuvadi\r", "\n\n~Zuvadi\n"}};
  for (const auto& c : cases) EXPECT_EQ(unix_line_breaks(c.given), c.shown);
}

// Each CR LF before the index moves it back by one: in the last of the longer texts, d at 7 has
// two before it and lands on 5. A lone CR is replaced, not removed, so it moves nothing. An index
// of -1 stays -1.
TEST(TextUtils, KeepsTheUnderlinedCharacterAcrossLineBreaks) {
  const struct {
    const char* text;
    int index;
    int moved;
  } cases[] = {{"Start", 0, 0}, {"Start", -1, -1}, {"a\r\nb", 3, 2}, {"a\r\nb\r\ncd", 7, 5},
               {"a\rb", 2, 2}, {"ab\r\n", 1, 1}};
  for (const auto& c : cases) {
    const int moved = index_in_unix_line_breaks(c.text, c.index);
    EXPECT_EQ(moved, c.moved) << c.text << " @" << c.index;
    // Also checks that both indexes name the same character; -1 names none.
    if (c.index >= 0) {
      EXPECT_EQ(unix_line_breaks(c.text)[static_cast<size_t>(moved)], c.text[c.index]);
    }
  }
}

// A byte that starts no valid sequence counts as one character of length 1, and the bytes after it
// are judged afresh, so a bad sequence of four bytes gives four ones.
TEST(TextUtils, MeasuresCharacters) {
  using Lengths = std::vector<size_t>;
  const struct {
    std::string text;
    Lengths lengths;  // of each character in turn
  } cases[] = {
      {"", {}},
      {"Żbik", {2, 1, 1, 1}},
      {"€😀", {3, 4}},
      {"a\xff" "b", {1, 1, 1}},           // not a lead byte
      {"\xe2\x82", {1, 1}},              // cut short
      {"\xc0\x80", {1, 1}},              // overlong
      {"\xed\xa0\x80", {1, 1, 1}},      // a surrogate
      {"\xf4\x90\x80\x80", {1, 1, 1, 1}},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    Lengths lengths;
    // The step reads the length just pushed, so the list is never empty there; each length must be
    // above 0 for the loop to end.
    for (size_t i = 0; i < c.text.size(); i += lengths.back()) lengths.push_back(utf8_char_length(c.text, i));
    EXPECT_EQ(lengths, c.lengths) << c.text;
    // At the end of the text the length is 0.
    EXPECT_EQ(utf8_char_length(c.text, c.text.size()), 0u);
  }
}

}  // namespace
}  // namespace rediv::platform::gtk
