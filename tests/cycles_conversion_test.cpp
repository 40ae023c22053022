// Reading the position and page-count settings as numbers, against the table
// of integer texts the fuzzer's oracle is checked with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fuzz/integer_cases.h"
#include "ui/exceptions.h"
#include "ui/sysutils.h"

namespace rediv::ui {
namespace {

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

TEST(ConversionTest, EveryTextReadsAsTheTableSays) {
  for (const fuzz::IntegerCase& c : fuzz::kIntegerCases) {
    SCOPED_TRACE(Shown(c.text));
    const std::string text(c.text);
    if (c.value) {
      try {
        EXPECT_EQ(StrToInt(text), *c.value);
      } catch (const EConvertError& error) {
        ADD_FAILURE() << "rejected: " << error.what();
      }
      continue;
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
}

}  // namespace
}  // namespace rediv::ui
