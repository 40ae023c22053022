// Reading the position and page-count settings as numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/exceptions.h"
#include "ui/sysutils.h"

namespace rediv::ui {
namespace {

TEST(ConversionTest, AcceptedTextsAndTheirValues) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {" 12", 12},
      {"   7", 7},
      {"-5", -5},
      {"+7", 7},
      {"007", 7},
      {"$10", 16},
      {"-$10", -16},
      {"+$10", 16},
      {"0x1F", 31},
      {"0X1f", 31},
      {"XfF", 255},
      {"xA", 10},
      {"$FFFFFFFF", -1},           // the top bit makes it negative
      {"$80000000", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"$000000001", 1},           // leading zeros are not significant digits
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
    try {
      EXPECT_EQ(StrToInt(c.text), c.value);
    } catch (const EConvertError& error) {
      ADD_FAILURE() << "rejected: " << error.what();
    }
  }
}

TEST(ConversionTest, RejectedTextsRaiseTheConversionError) {
  const char* const cases[] = {
      "",            "12a",  "\t12",         "$",  "2147483648", "-2147483649",
      "12 ",         "$123456789",           "0x", "- 5",        "1 2",
      "-",           " ",    "$12G",         "0x-1", "--5",      "+-5",
      "99999999999", "1.0",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << text << '"');
    try {
      const int32_t value = StrToInt(text);
      ADD_FAILURE() << "accepted as " << value;
    } catch (const EConvertError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace rediv::ui
