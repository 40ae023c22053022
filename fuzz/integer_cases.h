// Edge cases of the settings' integer texts with the value each one stands
// for (nothing: not an integer text). Shared by the oracle's unit test and the
// fuzzer's start-up self-check.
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
    {"     12", 12},
    {"+12", 12},
    {"-12", -12},
    {"   -12", -12},
    {"-0", 0},
    {"+0", 0},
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
    {"99999999999999999999", kRejected},
    // Hexadecimal, every prefix and both letter cases.
    {"$10", 16},
    {"-$10", -16},
    {"+$A", 10},
    {" +$a", 10},
    {"x1F", 31},
    {"X1f", 31},
    {"0x1f", 31},
    {"0XfF", 255},
    {"$0", 0},
    {"-$0", 0},
    {"$00000000000", 0},
    {"$000000001", 1},
    {"0x000000000000000FFFFFFFF", -1},
    {"$7FFFFFFF", kMax},
    {"$7fffffff", kMax},
    {"0x7FFFFFFF", kMax},
    {"$80000000", kMin},
    {"0X80000000", kMin},
    {"-$80000000", kMin},
    {"x80000001", kMin + 1},
    {"-x7FFFFFFF", kMin + 1},
    {"$FFFFFFFF", -1},
    {"$fFfFfFfF", -1},
    {"-$FFFFFFFF", 1},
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
    {"$ 1", kRejected},
    {"$-1", kRejected},
    {"$+1", kRejected},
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
    {"\t12", kRejected},
    {"\n12", kRejected},
    {"\v12", kRejected},
    {"12 ", kRejected},
    {"12\t", kRejected},
    {"12\n", kRejected},
    {"$10 ", kRejected},
    {"1 2", kRejected},
    {"- 12", kRejected},
    {" - 12", kRejected},
    {"--1", kRejected},
    {"+-1", kRejected},
    {"-+1", kRejected},
    {"1-", kRejected},
    {"12a", kRejected},
    {"a12", kRejected},
    {"1.0", kRejected},
    {"1e3", kRejected},
    {std::string_view("1\0", 2), kRejected},
    {std::string_view("\0" "1", 2), kRejected},
    {std::string_view("\0", 1), kRejected},
    {"\xef\xbc\x91\xef\xbc\x92", kRejected},  // full-width digits
    {"\xd9\xa3", kRejected},                  // Arabic-Indic three
    {"\xc2\xa0" "1", kRejected},              // no-break space
};

}  // namespace rediv::fuzz
