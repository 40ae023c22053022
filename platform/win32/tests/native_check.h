// The checks of the tests that are Windows programs of their own: each
// failed check is printed, and the report's last line says how many failed.
#pragma once

#include <cstdio>

namespace native_check {

inline int failures = 0;

inline void check(bool ok, const char* what, int line) {
  if (!ok) {
    ++failures;
    std::printf("FAILED line %d: %s\n", line, what);
  }
}

// The last line, and the program's exit code.
inline int report() {
  std::printf("%s (%d failed)\n", failures ? "FAILED" : "ok", failures);
  return failures ? 1 : 0;
}

}  // namespace native_check

#define CHECK(x) native_check::check((x), #x, __LINE__)
