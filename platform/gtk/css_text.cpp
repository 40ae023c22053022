/*
 * Turns fonts and colours into the text that GTK stylesheets and Pango read. Both family lists
 * come from one helper, so CSS and Pango ask for the same fonts in the same order and differ only
 * in quoting and spacing.
 */
#include "platform/gtk/css_text.h"

#include <cstdio>
#include <vector>

namespace rediv::platform::gtk {

namespace {

std::vector<std::string> families(const std::string& family) {
  std::vector<std::string> list;
  list.push_back(family.empty() ? "Arial" : family);
  if (list.front() == "Arial") list.push_back("Liberation Sans");
  return list;
}

// A backslash goes before each quote or backslash, so a name cannot end the CSS string early: a"b
// becomes "a\"b".
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string css_rgb(uint32_t rgb) {
  // Holds seven characters and the closing zero. The mask drops the top byte, so 0x12345678 gives
  // #345678 and the text always fits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFFu));
  return text;
}

std::string pango_families(const std::string& family) {
  std::string out;
  for (const auto& name : families(family)) out += (out.empty() ? "" : ",") + name;
  return out;
}

std::string css_families(const std::string& family) {
  std::string out;
  for (const auto& name : families(family)) out += (out.empty() ? "" : ", ") + quoted(name);
  return out;
}

std::string css_font(const platform::Font& font) {
  return "font-family: " + css_families(font.family) + "; font-size: " + std::to_string(font.height_px) +
         "px; font-weight: " + (font.bold ? "bold" : "normal") + "; font-style: normal; color: " +
         css_rgb(font.rgb) + ";";
}

}  // namespace rediv::platform::gtk
