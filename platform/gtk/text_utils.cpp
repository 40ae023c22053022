/*
 * Stateless conversions: line breaks and indices for GTK text, UTF-8 character lengths and a load
 * percentage. The first two functions must agree on what counts as one break, since an index from
 * the second is meant for the text from the first.
 */
#include "platform/gtk/text_utils.h"

#include <algorithm>
#include <cmath>

namespace rediv::platform::gtk {

std::string unix_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Skipping the second byte keeps a pair one break: "a\r\nb" gives "a\nb", while "\n\r" gives
    // two breaks.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

int index_in_unix_line_breaks(std::string_view text, int index) {
  if (index < 0) return index;
  int dropped = 0;
  // Only pairs whose "\r" lies before index count: in "a\r\nb" index 3 becomes 2, and index 2
  // becomes 1, the place of the single "\n".
  for (size_t i = 0; i + 1 < text.size() && i < static_cast<size_t>(index); ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') ++dropped;
  }
  return index - dropped;
}

size_t utf8_char_length(std::string_view text, size_t index) {
  if (index >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[index]);
  size_t length = 0;
  unsigned min_value = 0;
  unsigned value = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min_value = 0x80, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min_value = 0x800, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min_value = 0x10000, value = lead & 0x07u;
  } else {
    return 1;
  }
  if (index + length > text.size()) return 1;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[index + k]);
    if ((next & 0xC0) != 0x80) return 1;
    value = (value << 6) | (next & 0x3Fu);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // Rejects well-formed bytes with a bad value: E0 80 80 decodes to 0, below 0x800, so it counts
  // as an overlong form.
  if (value < min_value || value > 0x10FFFF || surrogate) return 1;
  return length;
}

int32_t load_percent(double fraction) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(fraction > 0)) return 0;
  // The cap keeps the product at 1e8 or less, which fits int32_t even for infinity.
  return static_cast<int32_t>(std::lround(std::min(fraction, 1e6) * 100.0));
}

}  // namespace rediv::platform::gtk
