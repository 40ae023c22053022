// The normalised absolute coordinate of a pointer move (SendInput with
// MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK). Windows maps the value n
// back to the pixel origin + n * extent / 65536, truncating on some versions
// and rounding on others; the value chosen lands on the pixel either way.
// No Windows headers: the tests compile it on Linux.
#pragma once

#include <cstdint>

namespace rediv::platform::win32 {

// Normalised absolute coordinate (0..65535) of pixel `pixel` on a virtual
// desktop that starts at `origin` and spans `extent` pixels: the middle of
// the pixel's share, and one less where that middle falls exactly on a value,
// which a rounding back would take to the next pixel.
inline int32_t normalised_coordinate(int32_t pixel, int32_t origin, int32_t extent) {
  if (extent <= 0) return 0;
  const int64_t offset = static_cast<int64_t>(pixel) - origin;
  const int64_t numerator = (2 * offset + 1) * 65536, denominator = 2 * static_cast<int64_t>(extent);
  int64_t n = numerator / denominator;
  if (numerator % denominator == 0 && n > 0) --n;
  return static_cast<int32_t>(n < 0 ? 0 : n > 65535 ? 65535 : n);
}

}  // namespace rediv::platform::win32
