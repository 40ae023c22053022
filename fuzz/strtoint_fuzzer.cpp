// libFuzzer target: ui::StrToInt must agree with the independent reading of
// integer texts on every input, in value, in accepting or rejecting, and in
// the message of the conversion error. Any disagreement aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/integer_cases.h"
#include "fuzz/integer_oracle.h"
#include "ui/exceptions.h"
#include "ui/sysutils.h"

namespace {

std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string Describe(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : std::string("rejected");
}

[[noreturn]] void Disagree(std::string_view text, const std::string& what) {
  std::fprintf(stderr, "StrToInt disagreement on \"%s\": %s\n", Printable(text).c_str(), what.c_str());
  std::abort();
}

struct Outcome {
  std::optional<int32_t> value;
  std::string message;  // of the conversion error, when rejected
};

Outcome Convert(std::string_view text) {
  Outcome out;
  try {
    out.value = rediv::ui::StrToInt(std::string(text));
  } catch (const rediv::ui::EConvertError& error) {
    out.message = error.what();
  }
  // Any other exception escapes and is reported by libFuzzer as a crash.
  return out;
}

void Check(std::string_view text) {
  const std::optional<int32_t> want = rediv::fuzz::ReadIntegerText(text);
  const Outcome got = Convert(text);
  if (got.value != want) Disagree(text, "StrToInt gives " + Describe(got.value) + ", expected " + Describe(want));
  if (!want && got.message != rediv::fuzz::AsCString(rediv::fuzz::NotAnIntegerMessage(text))) {
    Disagree(text, "the error message is \"" + Printable(got.message) + "\"");
  }
}

}  // namespace

// Before fuzzing: the oracle and StrToInt both read every edge case as the
// table says, so a wrong oracle cannot hide a wrong conversion.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& c : rediv::fuzz::kIntegerCases) {
    const auto oracle = rediv::fuzz::ReadIntegerText(c.text);
    if (oracle != c.value) {
      std::fprintf(stderr, "self-check: the oracle reads \"%s\" as %s, the table says %s\n",
                   Printable(c.text).c_str(), Describe(oracle).c_str(), Describe(c.value).c_str());
      std::abort();
    }
    Check(c.text);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
