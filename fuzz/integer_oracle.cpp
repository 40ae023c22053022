#include "fuzz/integer_oracle.h"

#include <regex.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace rediv::fuzz {
namespace {

// Blanks, an optional sign, then decimal digits or a hexadecimal prefix and
// hexadecimal digits, and nothing after. POSIX extended syntax; matched with
// REG_STARTEND so that a NUL byte is an ordinary (non-matching) character and
// long texts cost no recursion.
constexpr const char* kShape = "^ *([-+]?)(([0-9]+)|(\\$|x|X|0x|0X)([0-9A-Fa-f]+))$";
constexpr size_t kSign = 1;
constexpr size_t kDecimal = 3;
constexpr size_t kHex = 5;
constexpr size_t kGroups = 6;

class Shape {
 public:
  Shape() {
    if (regcomp(&re_, kShape, REG_EXTENDED) != 0) throw std::logic_error("the integer shape does not compile");
  }
  ~Shape() { regfree(&re_); }
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  // The groups of a matching text, or false. The text is a std::string so
  // that it is NUL-terminated as well: regexec looks only up to rm_eo, but a
  // sanitizer's check of its argument reads up to the terminator.
  bool Match(const std::string& text, regmatch_t (&groups)[kGroups]) const {
    std::memset(groups, 0, sizeof groups);
    groups[0].rm_so = 0;
    groups[0].rm_eo = static_cast<regoff_t>(text.size());
    return regexec(&re_, text.c_str(), kGroups, groups, REG_STARTEND) == 0;
  }

 private:
  regex_t re_;
};

std::string_view Group(std::string_view text, const regmatch_t& g) {
  if (g.rm_so < 0) return {};
  return text.substr(static_cast<size_t>(g.rm_so), static_cast<size_t>(g.rm_eo - g.rm_so));
}

// The digits without their leading zeros; "0" for a zero.
std::string_view Significant(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

// Exact magnitude of at most 16 digits in the given base.
uint64_t Magnitude(std::string_view significant, int base) {
  const std::string copy(significant);
  return std::strtoull(copy.c_str(), nullptr, base);
}

}  // namespace

std::optional<int32_t> ReadIntegerText(std::string_view text) {
  static const Shape shape;
  regmatch_t groups[kGroups];
  if (!shape.Match(std::string(text), groups)) return std::nullopt;
  const bool negative = Group(text, groups[kSign]) == "-";

  if (const std::string_view decimal = Group(text, groups[kDecimal]); !decimal.empty()) {
    // 2^31 has ten digits: anything longer is out of range whatever it says.
    const std::string_view digits = Significant(decimal);
    if (digits.size() > 10) return std::nullopt;
    const int64_t magnitude = static_cast<int64_t>(Magnitude(digits, 10));
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return static_cast<int32_t>(value);
  }

  const std::string_view digits = Significant(Group(text, groups[kHex]));
  if (digits.size() > 8) return std::nullopt;
  // Thirty-two bits, two's complement: a set top bit reads as value - 2^32,
  // and a minus sign takes the value from 2^32.
  int64_t value = static_cast<int64_t>(Magnitude(digits, 16));
  if (negative) value = (int64_t{1} << 32) - value;
  value %= int64_t{1} << 32;
  if (value >= int64_t{1} << 31) value -= int64_t{1} << 32;
  return static_cast<int32_t>(value);
}

std::string NotAnIntegerMessage(std::string_view text) {
  std::string message = "'";
  message.append(text);
  message += "' is not a valid integer value";
  return message;
}

std::string AsCString(std::string_view message) {
  return std::string(message.substr(0, message.find('\0')));
}

}  // namespace rediv::fuzz
