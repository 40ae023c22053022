// The absolute move's normalised coordinates land on the pixel aimed at,
// whichever way Windows maps them back: truncating or rounding half up.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win32/absolute_move.h"

namespace rediv::platform::win32 {
namespace {

int64_t TruncatedBack(int32_t n, int32_t origin, int32_t extent) {
  return origin + static_cast<int64_t>(n) * extent / 65536;
}
int64_t RoundedBack(int32_t n, int32_t origin, int32_t extent) {
  return origin + (2 * static_cast<int64_t>(n) * extent + 65536) / (2 * 65536);
}

TEST(AbsoluteMove, EveryPixelOfEveryDesktopComesBackToItselfEitherWay) {
  // Widths of one monitor up to three 4K monitors side by side, and virtual
  // desktops that start left of (or above) the primary monitor.
  const int32_t extents[] = {600, 768, 1024, 1080, 1280, 1366, 1440, 1600, 1920, 2048, 2160, 2560,
                             3072, 3200, 3840, 4096, 5120, 5760, 7680, 8192, 11520};
  const int32_t origins[] = {0, -1080, -1920, -2560, -3840};
  for (const int32_t extent : extents) {
    for (const int32_t origin : origins) {
      int wrong = 0;
      for (int32_t pixel = origin; pixel < origin + extent; ++pixel) {
        const int32_t n = normalised_coordinate(pixel, origin, extent);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 65535);
        wrong += TruncatedBack(n, origin, extent) != pixel;
        wrong += RoundedBack(n, origin, extent) != pixel;
      }
      EXPECT_EQ(wrong, 0) << "extent " << extent << ", origin " << origin;
    }
  }
}

TEST(AbsoluteMove, AnExactMiddleIsLoweredSoThatRoundingDoesNotTakeTheNextPixel) {
  // 1024 wide: pixel 0's middle is 65536 / 2048 = 32 exactly, which rounds
  // back to 0.5 -> pixel 1; 31 comes back to pixel 0 either way.
  EXPECT_EQ(normalised_coordinate(0, 0, 1024), 31);
  EXPECT_EQ(normalised_coordinate(1023, 0, 1024), 65535 - 32);
  // 1366 wide: no middle falls exactly on a value; the first is kept.
  EXPECT_EQ(normalised_coordinate(0, 0, 1366), 65536 / (2 * 1366));
  EXPECT_EQ(normalised_coordinate(-1920, -1920, 3840), 8);  // 65536 / 7680 = 8.53, kept
}

}  // namespace
}  // namespace rediv::platform::win32
