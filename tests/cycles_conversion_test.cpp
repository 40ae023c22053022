// Reading the position and page-count settings as numbers, against the table
// of integer texts the fuzzer's oracle is checked with.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "fuzz/integer_cases.h"
#include "ui/exceptions.h"
#include "ui/sysutils.h"

namespace rediv::fuzz {

std::string Shown(std::string_view text);
std::string Shown(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
  }
  return out + "\"";
}

// How gtest shows a case in its messages (found by argument-dependent lookup).
void PrintTo(const IntegerCase& c, std::ostream* os);
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << Shown(c.text) << " -> " << (c.value ? std::to_string(*c.value) : std::string("rejected"));
}

}  // namespace rediv::fuzz

namespace rediv::ui {
namespace {

class ConversionTest : public ::testing::TestWithParam<fuzz::IntegerCase> {};

TEST_P(ConversionTest, StrToIntReadsTheTextAsTheTableSays) {
  const fuzz::IntegerCase& c = GetParam();
  const std::string text(c.text);
  if (c.value) {
    try {
      EXPECT_EQ(StrToInt(text), *c.value);
    } catch (const EConvertError& error) {
      ADD_FAILURE() << "rejected: " << error.what();
    }
    return;
  }
  try {
    const int32_t value = StrToInt(text);
    ADD_FAILURE() << "accepted as " << value;
  } catch (const EConvertError& error) {
    // what() is a C string: for a text holding a NUL byte the message ends
    // there.
    const std::string message = "'" + text + "' is not a valid integer value";
    EXPECT_EQ(std::string(error.what()), message.substr(0, message.find('\0')));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ConversionTest, ::testing::ValuesIn(fuzz::kIntegerCases));

}  // namespace
}  // namespace rediv::ui
