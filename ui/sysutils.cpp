/*
 * Reads and writes the integers of settings. Parse strips blanks and sign, picks the base from the
 * prefix and passes the remaining digits to ParseHex or ParseDecimal; a failure travels back as an
 * empty optional, which StrToInt alone turns into an exception.
 */
#include "ui/sysutils.h"

#include <optional>
#include <string_view>

#include "ui/exceptions.h"

namespace rediv::ui {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading zeros don't count towards the eight digits, so "$00000000FF" is 255. Negation is done
// unsigned, where it wraps: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
std::optional<int32_t> ParseHex(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  int significant = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    if (significant > 0 || d != 0) ++significant;
    if (significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Checking the limit after every digit keeps the 64-bit value from overflowing, however long the
// text. The negative limit is one higher, so "-2147483648" passes and "2147483648" doesn't.
std::optional<int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::optional<int32_t> Parse(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  // The sign precedes the prefix: "-$10" is -16.
  std::string_view rest = s.substr(i);
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    return ParseHex(rest.substr(1), negative);
  }
  if (rest.starts_with("0x") || rest.starts_with("0X")) return ParseHex(rest.substr(2), negative);
  return ParseDecimal(rest, negative);
}

}  // namespace

int32_t StrToInt(const std::string& text) {
  if (auto value = Parse(text)) return *value;
  throw EConvertError("'" + text + "' is not a valid integer value");
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

}  // namespace rediv::ui
