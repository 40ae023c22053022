/*
 * Converts between UTF-8 bytes and code points, and compares decoded text letter by letter with
 * case folded on both sides.
 */
#include "ui/utf8.h"

namespace rediv::ui::utf8 {

std::u32string Decode(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = b;
    // The lead byte sets how many bytes follow and supplies the top bits: 0xC4 0x84 gives 4, then
    // (4 << 6) | 4 = 0x104, the letter Ą.
    if (b >= 0xF0 && b < 0xF8) {
      extra = 3;
      c = b & 0x07;
    } else if (b >= 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0x80) {
      c = U'\uFFFD';  // stray continuation byte
    }
    // A sequence cut off by the end of the text yields one U+FFFD and ends decoding, so the loop
    // below cannot read past the end.
    if (i + static_cast<size_t>(extra) >= text.size() && extra > 0) {
      out.push_back(U'\uFFFD');
      break;
    }
    for (int k = 1; k <= extra; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    }
    out.push_back(c);
    i += 1 + static_cast<size_t>(extra);
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // The top bits go into the lead byte and the low six into the next: 0x104 becomes 0xC4 0x84.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  switch (c) {
    case U'Ą': return U'ą';
    case U'Ć': return U'ć';
    case U'Ę': return U'ę';
    case U'Ł': return U'ł';
    case U'Ń': return U'ń';
    case U'Ó': return U'ó';
    case U'Ś': return U'ś';
    case U'Ź': return U'ź';
    case U'Ż': return U'ż';
    default: return c;
  }
}

bool StartsWithIgnoringCase(std::u32string_view text, std::u32string_view prefix) {
  // Folding maps one code point to one, so lengths can be compared first; an empty prefix matches
  // any text.
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

}  // namespace rediv::ui::utf8
