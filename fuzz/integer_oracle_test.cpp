// The fuzzer's oracle checked against the table of edge cases, so that the
// oracle the fuzzer trusts is itself right (tests/cycles_conversion_test.cpp
// checks ui::StrToInt against the same table).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fuzz/integer_cases.h"
#include "fuzz/integer_oracle.h"

namespace rediv::fuzz {
namespace {

std::string Shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
  }
  return "\"" + out + "\"";
}

}  // namespace

// How gtest shows a case in its messages (found by argument-dependent lookup).
void PrintTo(const IntegerCase& c, std::ostream* os);
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << Shown(c.text) << " -> " << (c.value ? std::to_string(*c.value) : std::string("rejected"));
}

namespace {

class IntegerTextTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTextTest, OracleReadsTheTextAsTheTableSays) {
  const IntegerCase& c = GetParam();
  EXPECT_EQ(ReadIntegerText(c.text), c.value) << Shown(c.text);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, IntegerTextTest, ::testing::ValuesIn(kIntegerCases));

}  // namespace
}  // namespace rediv::fuzz
