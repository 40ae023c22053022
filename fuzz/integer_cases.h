// Edge cases of the settings' integer texts with the value each one stands
// for (nothing: not an integer text). The one table of them: read by the
// conversion's unit test (tests/cycles_conversion_test.cpp), the oracle's
// unit test and the fuzzer's start-up self-check.
//
// The rule a position setting's text follows, word for word:
//   Accepted, and nothing else: leading spaces (blanks only, not tabs); then
//   an optional "-" or "+"; then either decimal digits whose value lies from
//   -2147483648 to 2147483647, or a hexadecimal number introduced by "$",
//   "x", "X", "0x" or "0X" with at least one and at most 8 significant
//   hexadecimal digits of either letter case, where a value with its top bit
//   set (eight digits, the first of them 8 to F) reads as a negative number;
//   nothing may follow, trailing blanks included.
// Where a case could be read more than one way, its comment quotes the words
// that decide it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace rediv::fuzz {

struct IntegerCase {
  std::string_view text;
  std::optional<int32_t> value;
};

inline constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
inline constexpr std::optional<int32_t> kRejected = std::nullopt;

inline constexpr IntegerCase kIntegerCases[] = {
    // Decimal.
    {"0", 0},
    {"7", 7},
    {" 12", 12},
    {"   7", 7},
    {"     12", 12},
    {"+7", 7},
    {"+12", 12},
    {"-5", -5},
    {"-12", -12},
    {"   -12", -12},
    {"-0", 0},
    {"+0", 0},
    {"007", 7},
    // "decimal digits whose value lies from -2147483648 to 2147483647": the
    // value is bounded, not the number of digits.
    {"00000000000000000000012", 12},
    {"-0000000000000000000000001", -1},
    {"2147483647", kMax},
    {"+2147483647", kMax},
    {"0002147483647", kMax},
    {"-2147483648", kMin},
    {"-0002147483648", kMin},
    {"2147483648", kRejected},
    {"+2147483648", kRejected},
    {"-2147483649", kRejected},
    {"4294967295", kRejected},
    {"4294967296", kRejected},
    {"10000000000", kRejected},
    {"99999999999", kRejected},
    {"99999999999999999999", kRejected},
    // Hexadecimal, every prefix and both letter cases.
    {"$10", 16},
    {" $10", 16},
    {"-$10", -16},
    // "an optional "-" or "+"; then ... a hexadecimal number": a sign goes
    // before the prefix, never after it.
    {"+$10", 16},
    {"+$A", 10},
    {" +$a", 10},
    {"+X7f", 127},
    {"-x1", -1},
    {"$-1", kRejected},
    {"$+1", kRejected},
    {"0x-1", kRejected},
    // "introduced by "$", "x", "X", "0x" or "0X"": a bare x is a prefix too.
    {"x1F", 31},
    {"X1f", 31},
    {"XfF", 255},
    {"xA", 10},
    {"0x1f", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"0XfF", 255},
    // "with at least one and at most 8 significant hexadecimal digits": the
    // value 0 has one, its zero.
    {"$0", 0},
    {"-$0", 0},
    {"$00000000000", 0},
    // "at most 8 significant hexadecimal digits": leading zeros are not
    // significant, however many there are.
    {"$000000001", 1},
    {"0x000000000000000FFFFFFFF", -1},
    {"$7FFFFFFF", kMax},
    {"$7fffffff", kMax},
    {"0x7FFFFFFF", kMax},
    // "a value with its top bit set (eight digits, the first of them 8 to F)
    // reads as a negative number".
    {"$80000000", kMin},
    {"0X80000000", kMin},
    {"x80000001", kMin + 1},
    {"$FFFFFFFF", -1},
    {"$fFfFfFfF", -1},
    // The "-" then negates that 32-bit signed number, within 32 bits: minus
    // $FFFFFFFF (which reads as -1) is 1, and minus $80000000 (the least
    // 32-bit number) is itself.
    {"-$FFFFFFFF", 1},
    {"-$80000000", kMin},
    {"-0x80000000", kMin},
    {"-x7FFFFFFF", kMin + 1},
    {"-$1", -1},
    {"$123456789", kRejected},
    {"$100000000", kRejected},
    {"0x", kRejected},
    {"0X", kRejected},
    {"$", kRejected},
    {"x", kRejected},
    {"X", kRejected},
    {"-$", kRejected},
    {"$g", kRejected},
    {"$1g", kRejected},
    {"$12G", kRejected},
    {"$ 1", kRejected},
    // One prefix, and only the five: "0x" is a prefix, "00x" is not.
    {"0x$1", kRejected},
    {"$0x1", kRejected},
    {"$$1", kRejected},
    {"xx1", kRejected},
    {"00x1", kRejected},
    {"0b1", kRejected},
    {"1x1", kRejected},
    // Blanks, signs and what may not come before or after.
    {"", kRejected},
    {" ", kRejected},
    {"   ", kRejected},
    {"-", kRejected},
    {"+", kRejected},
    // "leading spaces (blanks only, not tabs)": no other white space either.
    {"\t12", kRejected},
    {"\n12", kRejected},
    {"\v12", kRejected},
    {"\xc2\xa0" "1", kRejected},              // no-break space
    // "nothing may follow, trailing blanks included".
    {"12 ", kRejected},
    {"12\t", kRejected},
    {"12\n", kRejected},
    {"$10 ", kRejected},
    {"1 2", kRejected},
    {std::string_view("1\0", 2), kRejected},
    // Blanks come first, before the sign: none between the sign and the digits.
    {"- 5", kRejected},
    {"- 12", kRejected},
    {" - 12", kRejected},
    {"--1", kRejected},
    {"--5", kRejected},
    {"+-1", kRejected},
    {"+-5", kRejected},
    {"-+1", kRejected},
    {"1-", kRejected},
    {"12a", kRejected},
    {"a12", kRejected},
    {"1.0", kRejected},
    {"1e3", kRejected},
    {std::string_view("\0" "1", 2), kRejected},
    {std::string_view("\0", 1), kRejected},
    // "decimal digits" are 0 to 9: the settings are single-byte text, and
    // other scripts' digits are not among them.
    {"\xef\xbc\x91\xef\xbc\x92", kRejected},  // full-width digits
    {"\xd9\xa3", kRejected},                  // Arabic-Indic three
};

}  // namespace rediv::fuzz
