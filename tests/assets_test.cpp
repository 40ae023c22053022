// The embedded pictures and their decoders (assets/pictures.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pictures.h"

namespace {

using rediv::assets::decode_ico;
using rediv::assets::decode_jpeg;
using rediv::assets::file_bytes;
using rediv::assets::Image;
using rediv::assets::load;
using Bytes = std::vector<uint8_t>;

// A copy the tests can cut and overwrite; a name with no embedded file gives an empty vector.
Bytes bytes_of(std::string_view name) {
  const std::span<const uint8_t> b = file_bytes(name);
  return Bytes(b.begin(), b.end());
}

// Little-endian, as ICO and DIB fields are: the bytes 0xFC 0x00 read as 252. at() throws past the
// end, so a short file fails the test instead of reading stray memory.
uint16_t rd16(const Bytes& d, size_t at) { return static_cast<uint16_t>(d.at(at) | (d.at(at + 1) << 8)); }
uint32_t rd32(const Bytes& d, size_t at) {
  return static_cast<uint32_t>(rd16(d, at)) | (static_cast<uint32_t>(rd16(d, at + 2)) << 16);
}
// Only the low 16 bits of v are stored, the low byte first; put32 relies on this to write its two
// halves.
void put16(Bytes& d, size_t at, uint32_t v) {
  d.at(at) = static_cast<uint8_t>(v);
  d.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& d, size_t at, uint32_t v) {
  put16(d, at, v & 0xFFFF);
  put16(d, at + 2, v >> 16);
}

// Rows run top-down without padding, four bytes a pixel: (2, 1) in a picture 3 wide starts at byte
// (1 * 3 + 2) * 4 = 20. Nothing checks x and y, so they must lie inside the picture.
const uint8_t* pixel(const Image& img, int x, int y) {
  return img.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
}

// ---------------------------------------------------------------- JPEG

// The JPEG markers before the first scan, in order.
std::vector<uint8_t> jpeg_header_markers(const Bytes& d) {
  std::vector<uint8_t> markers;
  // Without the SOI marker the list stays empty, which IsBaseline takes as a failure.
  if (d.size() < 2 || d[0] != 0xFF || d[1] != 0xD8) return markers;
  markers.push_back(0xD8);
  size_t at = 2;
  while (at + 4 <= d.size()) {
    // Each segment must begin with 0xFF. Anything else means the walk has lost its place, so even
    // the markers found so far are dropped.
    if (d[at] != 0xFF) return {};
    const uint8_t m = d[at + 1];
    markers.push_back(m);
    if (m == 0xDA) break;  // start of scan: entropy-coded data follows
    // The big-endian length counts its own two bytes but not the marker's two, hence the extra 2
    // in the step: a length of 16 moves 18 bytes on.
    const size_t len = static_cast<size_t>(d[at + 2] << 8 | d[at + 3]);
    at += 2 + len;
  }
  return markers;
}

struct JpegPicture {
  const char* name;
  int width;
  int height;
};

// Each TEST_P of this suite runs once for each picture listed in INSTANTIATE_TEST_SUITE_P below.
class JpegPictureTest : public testing::TestWithParam<JpegPicture> {};

TEST_P(JpegPictureTest, DecodesToItsSize) {
  const JpegPicture p = GetParam();
  const std::optional<Image> img = load(p.name);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, p.width);
  EXPECT_EQ(img->height, p.height);
  ASSERT_EQ(img->rgba.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  // JPEG carries no alpha, so the decoder has to fill in 255 for every pixel. Starting at 3 in
  // steps of 4 visits just the alpha bytes.
  for (size_t i = 3; i < img->rgba.size(); i += 4) ASSERT_EQ(img->rgba[i], 255);

  // The lookup by name must give the same pixels as decoding the embedded bytes directly.
  const std::optional<Image> direct = decode_jpeg(file_bytes(p.name));
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct->rgba, img->rgba);
}

TEST_P(JpegPictureTest, IsBaseline) {
  const JpegPicture p = GetParam();
  const Bytes d = bytes_of(p.name);
  const std::vector<uint8_t> markers = jpeg_header_markers(d);
  ASSERT_FALSE(markers.empty());
  // The walk stops at the start of scan. Another last marker means that the segments ran out
  // before any picture data.
  EXPECT_EQ(markers.back(), 0xDA);
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC0), 1) << "one SOF0 (baseline DCT)";
  for (uint8_t m : markers) {
    // 0xC0 to 0xCF are frame headers of the various JPEG processes, except 0xC4 (Huffman tables),
    // 0xC8 (reserved) and 0xCC (arithmetic coding conditions).
    const bool other_sof = m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    EXPECT_FALSE(other_sof) << "SOF marker 0xFF" << std::hex << int{m};
  }
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC2), 0) << "no SOF2 (progressive)";
  // The SOF0 frame header: 8-bit samples, the picture's size.
  size_t at = 2;
  while (!(d[at] == 0xFF && d[at + 1] == 0xC0)) at += 2 + static_cast<size_t>(d[at + 2] << 8 | d[at + 3]);
  // After the marker and the length, two bytes each, come the sample precision at 4, the height at
  // 5 and the width at 7, both big-endian: a width of 424 is stored as 0x01 0xA8.
  EXPECT_EQ(d[at + 4], 8);
  EXPECT_EQ(d[at + 5] << 8 | d[at + 6], p.height);
  EXPECT_EQ(d[at + 7] << 8 | d[at + 8], p.width);
  // The file must end exactly with the EOI marker, with no bytes after it.
  EXPECT_EQ(d[d.size() - 2], 0xFF);
  EXPECT_EQ(d[d.size() - 1], 0xD9);
}

// The last argument names each test after its picture. gtest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, JpegPictureTest,
                         testing::Values(JpegPicture{"parchment", 424, 135}, JpegPicture{"banner", 424, 38},
                                         JpegPicture{"status", 169, 21}),
                         [](const testing::TestParamInfo<JpegPicture>& p) { return std::string(p.param.name); });

struct Average {
  double r = 0, g = 0, b = 0;
};
// The mean of each channel over x0 <= x < x1, y0 <= y < y1. The rectangle must lie inside the
// picture and hold at least one pixel: with n = 0 the means would be NaN, and every comparison
// with them false.
Average average(const Image& img, int x0, int y0, int x1, int y1) {
  Average a;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = pixel(img, x, y);
      a.r += p[0];
      a.g += p[1];
      a.b += p[2];
      ++n;
    }
  }
  a.r /= n;
  a.g /= n;
  a.b /= n;
  return a;
}

TEST(Pictures, ParchmentIsWarmAndLightWithDarkerEdges) {
  const std::optional<Image> img = load("parchment");
  ASSERT_TRUE(img);
  // Leaves out 60 pixels at the left and right (424 - 60 = 364) and 30 at the top and bottom (135
  // - 30 = 105), so the darker edges do not pull the mean down.
  const Average middle = average(*img, 60, 30, 364, 105);
  EXPECT_GT(middle.r, middle.g);
  EXPECT_GT(middle.g, middle.b);
  EXPECT_GT(middle.r, 200.0);
  const Average edge = average(*img, 0, 0, 424, 3);
  // The margin of 60 is on the sum of three channels, so the top three rows are on average more
  // than 20 levels a channel darker.
  EXPECT_LT(edge.r + edge.g + edge.b, middle.r + middle.g + middle.b - 60.0);
}

TEST(Pictures, BannerIsDarkRed) {
  const std::optional<Image> img = load("banner");
  ASSERT_TRUE(img);
  const Average middle = average(*img, 40, 10, 384, 28);
  // Comparing red with the other channels checks the hue whatever the brightness; the upper limit
  // below keeps out a bright red.
  EXPECT_GT(middle.r, 2.5 * middle.g);
  EXPECT_GT(middle.r, 2.5 * middle.b);
  EXPECT_LT(middle.r, 200.0);
}

TEST(Pictures, StatusIsLightBeigeWithABorder) {
  const std::optional<Image> img = load("status");
  ASSERT_TRUE(img);
  const Average middle = average(*img, 4, 4, 165, 17);
  EXPECT_GT(middle.r, 215.0);
  EXPECT_GT(middle.g, 200.0);
  EXPECT_GT(middle.r, middle.b);
  // The top row alone stands for the border. It must be darker by more than 150 over three
  // channels, or 50 levels a channel on average.
  const Average border = average(*img, 0, 0, 169, 1);
  EXPECT_LT(border.r + border.g + border.b, middle.r + middle.g + middle.b - 150.0);
}

// ----------------------------------------------------------------- ICO

struct DirEntry {
  // Width, height and colors are single bytes in the file, where 0 stands for 256. The offset
  // counts from the start of the file and size is the length of the image data there.
  int width, height, colors, bpp;
  uint32_t size, offset;
};

// Reads the entry count at byte 4, then 16 bytes for each entry after the 6-byte header, so the
// second entry starts at 22. A directory longer than the file throws from at().
std::vector<DirEntry> ico_directory(const Bytes& d) {
  std::vector<DirEntry> out;
  const size_t n = rd16(d, 4);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 6 + 16 * i;
    out.push_back({d.at(at), d.at(at + 1), d.at(at + 2), rd16(d, at + 6), rd32(d, at + 8), rd32(d, at + 12)});
  }
  return out;
}

TEST(Pictures, PipeIsA32BitEntryWithRealAlpha) {
  const Bytes d = bytes_of("pipe");
  // 62 = 6 for the file header + 16 for one directory entry + 40 for the bitmap header; the fixed
  // offsets read below need them all.
  ASSERT_GE(d.size(), 62u);
  EXPECT_EQ(rd16(d, 0), 0);
  EXPECT_EQ(rd16(d, 2), 1);
  const std::vector<DirEntry> dir = ico_directory(d);
  ASSERT_EQ(dir.size(), 1u);
  EXPECT_EQ(dir[0].width, 81);
  EXPECT_EQ(dir[0].height, 126);
  EXPECT_EQ(dir[0].bpp, 32);
  // BITMAPINFOHEADER, double height, 32 bpp, BGRA rows and the AND mask.
  const size_t h = dir[0].offset;
  EXPECT_EQ(rd32(d, h), 40u);
  EXPECT_EQ(rd32(d, h + 4), 81u);
  // The stored height covers the colour rows and the mask rows together: 2 * 126 = 252.
  EXPECT_EQ(rd32(d, h + 8), 252u);
  EXPECT_EQ(rd16(d, h + 14), 32);
  // A colour row is 81 * 4 = 324 bytes. A mask row has 81 bits, rounded up to three 32-bit words,
  // or 12 bytes. In all 40 + 40824 + 1512 = 42376 bytes.
  EXPECT_EQ(dir[0].size, 40u + 81u * 126u * 4u + 12u * 126u);

  const std::optional<Image> img = load("pipe");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 81);
  EXPECT_EQ(img->height, 126);
  ASSERT_EQ(img->rgba.size(), 81u * 126u * 4u);
  size_t clear = 0, opaque = 0, partial = 0;
  for (size_t i = 3; i < img->rgba.size(); i += 4) {
    const uint8_t a = img->rgba[i];
    (a == 0 ? clear : a == 255 ? opaque : partial)++;
  }
  EXPECT_GT(clear, 1000u);
  EXPECT_GT(opaque, 1000u);
  // Partial values can come only from the alpha channel, since the AND mask knows just on and off;
  // a decoder that fell back to the mask would count none.
  EXPECT_GT(partial, 100u) << "antialiased edges";
  EXPECT_EQ(pixel(*img, 0, 0)[3], 0);
  EXPECT_EQ(pixel(*img, 80, 125)[3], 0);
  EXPECT_EQ(pixel(*img, 40, 50)[3], 255) << "the stem";
}

TEST(Pictures, WeaponsIsAn8BitPaletteEntryWithAMask) {
  const Bytes d = bytes_of("weapons");
  const std::vector<DirEntry> dir = ico_directory(d);
  // Further entries may follow; the checks below look at the first one.
  ASSERT_GE(dir.size(), 1u);
  EXPECT_EQ(dir[0].width, 70);
  EXPECT_EQ(dir[0].height, 105);
  EXPECT_EQ(dir[0].bpp, 8);
  EXPECT_EQ(dir[0].colors, 0) << "0 means 256 colours";
  const size_t h = dir[0].offset;
  EXPECT_EQ(rd32(d, h + 4), 70u);
  EXPECT_EQ(rd32(d, h + 8), 210u);
  EXPECT_EQ(rd16(d, h + 14), 8);
  // The header's count of palette colours, where 0 stands for the full 256 of an 8-bit picture.
  // The size check below has to allow for both.
  const uint32_t colors = rd32(d, h + 32);
  EXPECT_LE(colors, 256u);
  // header + palette + 72-byte index rows + 12-byte mask rows
  EXPECT_EQ(dir[0].size, 40u + (colors ? colors : 256u) * 4u + 72u * 105u + 12u * 105u);

  const std::optional<Image> img = load("weapons");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 70);
  EXPECT_EQ(img->height, 105);
  // Colours of the opaque pixels, packed as 0xRRGGBB. Masked pixels are left out, as their colour
  // is never shown.
  std::set<uint32_t> seen;
  size_t clear = 0, opaque = 0;
  for (size_t i = 0; i < img->rgba.size(); i += 4) {
    const uint8_t a = img->rgba[i + 3];
    ASSERT_TRUE(a == 0 || a == 255) << "the AND mask gives only on or off";
    if (a == 0) {
      ++clear;
      continue;
    }
    ++opaque;
    seen.insert(static_cast<uint32_t>(img->rgba[i]) << 16 | static_cast<uint32_t>(img->rgba[i + 1]) << 8 |
                img->rgba[i + 2]);
  }
  // An 8-bit palette cannot give more than 256 colours, and more than 16 shows that the picture
  // uses more than a 4-bit palette could hold.
  EXPECT_LE(seen.size(), 256u);
  EXPECT_GT(seen.size(), 16u);
  EXPECT_GT(clear, 1000u);
  EXPECT_GT(opaque, 1000u);
  EXPECT_EQ(pixel(*img, 0, 104)[3], 0);
  EXPECT_EQ(pixel(*img, 69, 50)[3], 0);
}

TEST(Pictures, ProgramIconHasTheStandardSquareSizes) {
  const std::span<const uint8_t> icon = file_bytes("icon");
  ASSERT_FALSE(icon.empty());
  // Every size must come from the one file, and each picture needs both clear and opaque pixels,
  // so neither a blank square nor a mask that was ignored passes.
  for (int s : {16, 20, 24, 32, 40, 48, 64}) {
    const std::optional<Image> img = decode_ico(icon, s, s);
    ASSERT_TRUE(img) << s;
    EXPECT_EQ(img->width, s);
    EXPECT_EQ(img->height, s);
    size_t clear = 0, opaque = 0;
    for (size_t i = 3; i < img->rgba.size(); i += 4) {
      clear += img->rgba[i] == 0;
      opaque += img->rgba[i] == 255;
    }
    EXPECT_GT(clear, 0u) << s;
    EXPECT_GT(opaque, 0u) << s;
  }
  const std::optional<Image> big = load("icon");
  ASSERT_TRUE(big);
  // With no size asked for, load settles on the 48-pixel entry, although the file also holds 64.
  EXPECT_EQ(big->width, 48);
  // A size the file lacks gives nothing; no other entry is scaled or put in its place.
  EXPECT_FALSE(decode_ico(icon, 70, 105));
}

TEST(Pictures, UnknownNames) {
  // Names match exactly: upper case, a file extension or a leading space makes a name unknown.
  for (std::string_view name : {"", "nope", "PIPE", "pipe.ico", "parchment.jpg", " banner"}) {
    EXPECT_TRUE(file_bytes(name).empty()) << name;
    EXPECT_FALSE(load(name).has_value()) << name;
  }
}

TEST(Pictures, EveryPictureIsEmbedded) {
  for (std::string_view name : {"parchment", "banner", "status", "pipe", "weapons", "icon"}) {
    EXPECT_GT(file_bytes(name).size(), 500u) << name;
  }
}

// --------------------------------------------- the ICO decoder on made-up files

// A one-entry .ico of w x h pixels: the DIB is made by `dib`.
Bytes make_ico(const Bytes& dib, int w, int h, int bpp) {
  // A 6-byte header and one 16-byte entry, so the DIB starts at byte 22. The malformed cases count
  // on this: a DIB field at offset n lies at 22 + n in the file.
  Bytes out(6 + 16, 0);
  put16(out, 2, 1);
  put16(out, 4, 1);
  out[6] = static_cast<uint8_t>(w);
  out[7] = static_cast<uint8_t>(h);
  put16(out, 10, 1);
  put16(out, 12, static_cast<uint32_t>(bpp));
  put32(out, 14, static_cast<uint32_t>(dib.size()));
  put32(out, 18, 22);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

Bytes dib_header(int w, int h, int bpp, uint32_t colors) {
  Bytes d(40, 0);
  put32(d, 0, 40);
  put32(d, 4, static_cast<uint32_t>(w));
  // An icon's DIB states twice its height, for the colour rows and the AND mask. Fields not set
  // here stay 0, among them the compression, which means plain uncompressed rows.
  put32(d, 8, static_cast<uint32_t>(2 * h));
  put16(d, 12, 1);
  put16(d, 14, static_cast<uint32_t>(bpp));
  put32(d, 32, colors);
  return d;
}

// An AND mask (rows bottom-up) from top-down rows of 0/1.
Bytes and_mask(const std::vector<std::vector<int>>& rows) {
  // Takes the width from the first row, so there must be at least one row and the others must be
  // as long.
  const size_t w = rows[0].size();
  // Rounds the bits up to whole 32-bit words: 3 pixels take 4 bytes, 33 take 8.
  const size_t stride = (w + 31) / 32 * 4;
  Bytes out;
  // The test comes before the decrement, so the unsigned index still reaches row 0 and the loop
  // ends without wrapping.
  for (size_t r = rows.size(); r-- > 0;) {
    Bytes line(stride, 0);
    for (size_t x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit of a byte: x = 2 sets 0x20.
      if (rows[r][x]) line[x / 8] = static_cast<uint8_t>(line[x / 8] | (0x80 >> (x % 8)));
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

void append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

// 3x2 palette icon: palette 0 red, 1 green, 2 blue, 3 white; pixels (top-down)
//   0 1 2
//   3 0 1     with the top-right pixel masked out.
Bytes palette_ico(int bpp) {
  const std::vector<std::vector<int>> idx = {{0, 1, 2}, {3, 0, 1}};
  // One bit a pixel can only index two colours, so that variant gets the first two palette
  // entries, 8 bytes instead of 16.
  Bytes dib = dib_header(3, 2, bpp, bpp == 1 ? 2 : 4);
  // Palette entries are stored blue, green, red and an unused byte, so 0, 0, 255, 0 is red.
  const Bytes pal = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  dib.insert(dib.end(), pal.begin(), pal.begin() + (bpp == 1 ? 8 : 16));
  for (size_t r = 2; r-- > 0;) {
    // Four bytes are one padded row at each depth used here: three pixels fill at most 3 bytes.
    Bytes line(4, 0);
    for (size_t x = 0; x < 3; ++x) {
      // For 1 bpp the indices are folded to 0 and 1: the bottom row 3 0 1 becomes 1 0 1.
      const int v = bpp == 1 ? idx[r][x] % 2 : idx[r][x];
      const size_t bit = x * static_cast<size_t>(bpp);
      // Packs pixels from the high bits down. At 4 bpp x = 0 is shifted by 4 and x = 1 by 0, so
      // the top row 0 1 2 becomes the bytes 0x01 0x20.
      line[bit / 8] = static_cast<uint8_t>(line[bit / 8] | (v << (8 - bpp - static_cast<int>(bit % 8))));
    }
    append(dib, line);
  }
  append(dib, and_mask({{0, 0, 1}, {0, 0, 0}}));
  return make_ico(dib, 3, 2, bpp);
}

void expect_rgba(const Image& img, int x, int y, std::vector<int> want) {
  const uint8_t* p = pixel(img, x, y);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), want) << "pixel " << x << "," << y;
}

TEST(DecodeIco, PaletteEntries) {
  for (int bpp : {4, 8}) {
    const std::optional<Image> img = decode_ico(palette_ico(bpp), 3, 2);
    ASSERT_TRUE(img) << bpp;
    expect_rgba(*img, 0, 0, {255, 0, 0, 255});
    expect_rgba(*img, 1, 0, {0, 255, 0, 255});
    // Palette index 2 is blue, but the mask clears this pixel; its colour must come out as zero
    // too, not just its alpha.
    expect_rgba(*img, 2, 0, {0, 0, 0, 0});
    expect_rgba(*img, 0, 1, {255, 255, 255, 255});
    expect_rgba(*img, 1, 1, {255, 0, 0, 255});
    expect_rgba(*img, 2, 1, {0, 255, 0, 255});
  }
  const std::optional<Image> mono = decode_ico(palette_ico(1), 3, 2);
  ASSERT_TRUE(mono);
  expect_rgba(*mono, 0, 0, {255, 0, 0, 255});
  expect_rgba(*mono, 1, 0, {0, 255, 0, 255});
  expect_rgba(*mono, 2, 0, {0, 0, 0, 0});
  // Index 3 was folded to 1, so this pixel is green here and not white.
  expect_rgba(*mono, 0, 1, {0, 255, 0, 255});
}

// 2x2 true-colour icon, pixels (top-down) red, green / blue, grey; the
// bottom-left one masked out; 32-bit entries carry `alpha` for all pixels.
Bytes truecolor_ico(int bpp, uint8_t alpha, bool with_mask = true) {
  Bytes dib = dib_header(2, 2, bpp, 0);
  const std::vector<std::vector<std::vector<uint8_t>>> px = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {9, 9, 9}}};
  for (size_t r = 2; r-- > 0;) {
    Bytes line;
    for (const std::vector<uint8_t>& c : px[r]) {
      // DIB pixels are stored blue first, while px lists red first.
      line.insert(line.end(), {c[2], c[1], c[0]});
      if (bpp == 32) line.push_back(alpha);
    }
    // Pads the row to a multiple of 4: two 24-bit pixels take 6 bytes and become 8, two 32-bit
    // ones already fill 8.
    line.resize((line.size() + 3) / 4 * 4, 0);
    append(dib, line);
  }
  if (with_mask) append(dib, and_mask({{0, 0}, {1, 0}}));
  return make_ico(dib, 2, 2, bpp);
}

TEST(DecodeIco, TrueColourEntries) {
  const std::optional<Image> rgb = decode_ico(truecolor_ico(24, 0), 2, 2);
  ASSERT_TRUE(rgb);
  expect_rgba(*rgb, 0, 0, {255, 0, 0, 255});
  expect_rgba(*rgb, 1, 0, {0, 255, 0, 255});
  expect_rgba(*rgb, 0, 1, {0, 0, 0, 0});
  expect_rgba(*rgb, 1, 1, {9, 9, 9, 255});

  // Real alpha wins over the mask, straight (not premultiplied).
  const std::optional<Image> alpha = decode_ico(truecolor_ico(32, 128), 2, 2);
  ASSERT_TRUE(alpha);
  // Red stays at 255 beside an alpha of 128; premultiplied it would be about half that.
  expect_rgba(*alpha, 0, 0, {255, 0, 0, 128});
  // The mask marks this pixel as clear, yet its blue and its alpha are kept.
  expect_rgba(*alpha, 0, 1, {0, 0, 255, 128});

  // All alpha zero: an old-style entry, the mask decides.
  const std::optional<Image> old_style = decode_ico(truecolor_ico(32, 0), 2, 2);
  ASSERT_TRUE(old_style);
  expect_rgba(*old_style, 0, 0, {255, 0, 0, 255});
  expect_rgba(*old_style, 0, 1, {0, 0, 0, 0});

  // 32 bpp may leave out the mask.
  const std::optional<Image> no_mask = decode_ico(truecolor_ico(32, 200, false), 2, 2);
  ASSERT_TRUE(no_mask);
  expect_rgba(*no_mask, 1, 1, {9, 9, 9, 200});
}

TEST(DecodeIco, PicksTheEntryOfTheWantedSizeAndTheDeepestColour) {
  // Two entries: 3x2 at 4 bpp and 2x2 at 24 bpp, and a 2x2 at 32 bpp.
  const Bytes a = palette_ico(4), b = truecolor_ico(24, 0), c = truecolor_ico(32, 77);
  // Drops the 22 bytes of file header and directory entry, which leaves the bare DIBs to be put
  // into one file.
  const Bytes da(a.begin() + 22, a.end()), db(b.begin() + 22, b.end()), dc(c.begin() + 22, c.end());
  // The width, height and depth bytes of the three entries stay 0, so the decoder can pass only by
  // reading them from each DIB's own header.
  Bytes ico(6 + 3 * 16, 0);
  put16(ico, 2, 1);
  put16(ico, 4, 3);
  uint32_t offset = static_cast<uint32_t>(ico.size());
  // The 24-bit 2x2 picture comes before the 32-bit one, so taking the first entry of the right
  // size would not do.
  const Bytes* dibs[] = {&db, &da, &dc};
  for (size_t i = 0; i < 3; ++i) {
    put32(ico, 6 + 16 * i + 8, static_cast<uint32_t>(dibs[i]->size()));
    put32(ico, 6 + 16 * i + 12, offset);
    // The images lie one behind the other after the 54 bytes of header and directory. The DIBs are
    // 64, 72 and 64 bytes long, so they start at 54, 118 and 190.
    offset += static_cast<uint32_t>(dibs[i]->size());
  }
  for (const Bytes* d : dibs) append(ico, *d);
  const std::optional<Image> small = decode_ico(ico, 2, 2);
  ASSERT_TRUE(small);
  // The alpha of 77 exists only in the 32-bit entry; the 24-bit one would give 255.
  expect_rgba(*small, 0, 0, {255, 0, 0, 77});
  const std::optional<Image> wide = decode_ico(ico, 3, 2);
  ASSERT_TRUE(wide);
  expect_rgba(*wide, 0, 1, {255, 255, 255, 255});
  EXPECT_FALSE(decode_ico(ico, 2, 3));
}

// One bad input, with the text shown on failure. The size asked for defaults to that of
// palette_ico, so a case fails for its damage and not for a size mismatch.
struct Malformed {
  const char* what;
  Bytes data;
  int want_w = 3;
  int want_h = 2;
};

std::vector<Malformed> malformed_icos() {
  // 94 bytes: 22 of header and directory, 40 of bitmap header, 16 of palette, 8 of pixel rows and
  // 8 of mask. The offsets patched below follow from this layout.
  const Bytes good = palette_ico(8);
  std::vector<Malformed> cases;
  // Each change works on a fresh copy, so a case carries one kind of damage only.
  auto with = [&](const char* what, auto change) {
    Bytes d = good;
    change(d);
    cases.push_back({what, d});
  };
  cases.push_back({"empty", {}});
  cases.push_back({"five bytes", Bytes(good.begin(), good.begin() + 5)});
  cases.push_back({"directory only", Bytes(good.begin(), good.begin() + 6)});
  cases.push_back({"entry cut short", Bytes(good.begin(), good.begin() + 20)});
  cases.push_back({"no image bytes", Bytes(good.begin(), good.begin() + 22)});
  cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 22 + 39)});
  cases.push_back({"palette cut short", Bytes(good.begin(), good.begin() + 22 + 40 + 10)});
  cases.push_back({"last byte missing", Bytes(good.begin(), good.end() - 1)});
  with("reserved not zero", [](Bytes& d) { put16(d, 0, 1); });
  with("type 3", [](Bytes& d) { put16(d, 2, 3); });
  with("no entries", [](Bytes& d) { put16(d, 4, 0); });
  with("more entries than bytes", [](Bytes& d) { put16(d, 4, 1000); });
  with("offset past the end", [](Bytes& d) { put32(d, 18, 100000); });
  // The image then claims 73 bytes from offset 22 and would end at 95, one past the file's 94.
  with("size past the end", [](Bytes& d) { put32(d, 14, rd32(d, 14) + 1); });
  with("offset and size overflow", [](Bytes& d) {
    // Offset and size add up to 0x100000010, which wraps to 16 in 32 bits and would look as if it
    // lay inside the file.
    put32(d, 14, 0xFFFFFFF0u);
    put32(d, 18, 0x20u);
  });
  with("size 0", [](Bytes& d) { put32(d, 14, 0); });
  with("core header (12 bytes)", [](Bytes& d) { put32(d, 22, 12); });
  with("header bigger than the entry", [](Bytes& d) { put32(d, 22, 0x7FFFFFFF); });
  with("width 0", [](Bytes& d) { put32(d, 26, 0); });
  with("negative width", [](Bytes& d) { put32(d, 26, static_cast<uint32_t>(-3)); });
  // At 8 bpp this width is 2^33 bits a row, which is 0 in 32-bit arithmetic.
  with("huge width", [](Bytes& d) { put32(d, 26, 1u << 30); });
  // An odd height cannot be split evenly between the colour rows and the mask.
  with("odd height", [](Bytes& d) { put32(d, 30, 3); });
  with("negative height", [](Bytes& d) { put32(d, 30, static_cast<uint32_t>(-4)); });
  with("huge height", [](Bytes& d) { put32(d, 30, 0x7FFFFFFE); });
  with("16 bpp", [](Bytes& d) { put16(d, 36, 16); });
  with("0 bpp", [](Bytes& d) { put16(d, 36, 0); });
  with("2 planes", [](Bytes& d) { put16(d, 34, 2); });
  with("RLE8 compression", [](Bytes& d) { put32(d, 38, 1); });
  with("bit fields", [](Bytes& d) { put32(d, 38, 3); });
  with("300 palette colours", [](Bytes& d) { put32(d, 54, 300); });
  // 0x40000000 entries of 4 bytes are 2^32 bytes, again 0 in 32 bits.
  with("huge palette", [](Bytes& d) { put32(d, 54, 0x40000000); });
  // The palette has four colours, so index 200 fits the byte but points past the palette.
  with("index past the palette", [](Bytes& d) { d[22 + 40 + 16] = 200; });  // bottom row, first pixel
  with("PNG entry", [](Bytes& d) {
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::copy(std::begin(png), std::end(png), d.begin() + 22);
  });
  // Shortens the file and the stated size by the two 4-byte mask rows, so the bounds still agree
  // and just the mask is absent. Only 32-bit entries may do without it.
  with("no AND mask", [](Bytes& d) {
    d.erase(d.end() - 8, d.end());
    put32(d, 14, rd32(d, 14) - 8);
  });
  cases.push_back({"wrong size wanted", good, 2, 3});
  cases.push_back({"zero size wanted", good, 0, 0});
  cases.push_back({"negative size wanted", good, -3, -2});
  Bytes random(300);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
  cases.push_back({"random bytes", random});
  cases.push_back({"a JPEG", bytes_of("status")});
  return cases;
}

TEST(DecodeIco, MalformedInputGivesNothing) {
  // Without this check the cases below would pass even if the file they are made from could not be
  // decoded at all.
  ASSERT_TRUE(decode_ico(palette_ico(8), 3, 2)) << "the unchanged file decodes";
  for (const Malformed& c : malformed_icos()) {
    EXPECT_FALSE(decode_ico(c.data, c.want_w, c.want_h).has_value()) << c.what;
  }
}

TEST(DecodeIco, TruncatedPictureFilesGiveNothing) {
  for (const char* name : {"pipe", "weapons", "icon"}) {
    const Bytes d = bytes_of(name);
    // Asks for a size the whole file is known to hold, so a failure after cutting comes from the
    // cut.
    const int w = std::string_view(name) == "pipe" ? 81 : std::string_view(name) == "weapons" ? 70 : 64;
    const int h = std::string_view(name) == "pipe" ? 126 : std::string_view(name) == "weapons" ? 105 : 64;
    ASSERT_TRUE(decode_ico(d, w, h)) << name;
    // The fixed lengths sit at the edges of the structures: 6 ends the file header, 22 the first
    // entry, and 61 is one byte short of a complete bitmap header when the image follows directly.
    for (size_t len : {size_t{0}, size_t{1}, size_t{6}, size_t{21}, size_t{22}, size_t{61}, size_t{1500},
                       d.size() / 2, d.size() - 100, d.size() - 1}) {
      EXPECT_FALSE(decode_ico(std::span(d.data(), len), w, h)) << name << " cut to " << len;
    }
  }
}

// Random damage must never crash; whatever decodes is self-consistent.
TEST(DecodeIco, DamagedFilesDoNotCrash) {
  std::mt19937 rng(1234);
  for (const char* name : {"pipe", "weapons", "icon"}) {
    const Bytes good = bytes_of(name);
    for (int round = 0; round < 300; ++round) {
      Bytes d = good;
      // One to six bytes are overwritten in each round; the new value may happen to equal the old
      // one.
      const int hits = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < hits; ++i) {
        // Mostly the headers, where damage matters most.
        const size_t at = rng() % 3 != 0 ? rng() % std::min<size_t>(d.size(), 200) : rng() % d.size();
        d[at] = static_cast<uint8_t>(rng());
      }
      // Each damaged file is asked for one size from each of the three pictures, so damage that
      // changes the stated size can also meet a matching request.
      for (const auto& [w, h] : {std::pair{81, 126}, std::pair{70, 105}, std::pair{48, 48}}) {
        const std::optional<Image> img = decode_ico(d, w, h);
        // Both outcomes are allowed, since damage to a pixel leaves a valid file. A picture that
        // does come back must have the size asked for and a buffer to match.
        if (img) {
          EXPECT_EQ(img->width, w);
          EXPECT_EQ(img->rgba.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        }
      }
    }
  }
}

// --------------------------------------------------- the JPEG decoder, bad input

TEST(DecodeJpeg, MalformedInputGivesNothing) {
  const Bytes good = bytes_of("parchment");
  ASSERT_TRUE(decode_jpeg(good));
  std::vector<std::pair<std::string, Bytes>> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"SOI only", {0xFF, 0xD8}});
  cases.push_back({"SOI EOI", {0xFF, 0xD8, 0xFF, 0xD9}});
  cases.push_back({"not a JPEG", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}});
  cases.push_back({"an ICO", bytes_of("pipe")});
  // The last two cuts take off all or half of the EOI marker, so a file is refused even when only
  // its end is missing.
  for (size_t len : {size_t{3}, size_t{20}, size_t{200}, size_t{600}, good.size() / 2, good.size() - 2,
                     good.size() - 1}) {
    cases.push_back({"cut to " + std::to_string(len), Bytes(good.begin(), good.begin() + static_cast<long>(len))});
  }
  Bytes random(4000);
  std::mt19937 rng(99);
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
  cases.push_back({"random bytes", random});
  // With a valid SOI in front, the same noise gets past a check of the first two bytes and has to
  // be refused further on.
  random[0] = 0xFF;
  random[1] = 0xD8;
  cases.push_back({"SOI then random bytes", random});
  // Damage the frame header: the SOF0 segment's width and height set to 0,
  // then the sample precision to 12 bits.
  size_t sof = 2;
  while (!(good[sof] == 0xFF && good[sof + 1] == 0xC0)) sof += 2 + static_cast<size_t>(good[sof + 2] << 8 | good[sof + 3]);
  Bytes zero = good;
  // Offsets from the marker: the height is at 5 and 6, the width at 7 and 8.
  zero[sof + 5] = zero[sof + 6] = zero[sof + 7] = zero[sof + 8] = 0;
  cases.push_back({"zero size", zero});
  Bytes bits = good;
  bits[sof + 4] = 3;
  cases.push_back({"3-bit samples", bits});
  Bytes comps = good;
  // Byte 9 is the number of components. The segment's length is left as it was.
  comps[sof + 9] = 2;
  cases.push_back({"2 components", comps});
  // Scan data damaged with a marker in the middle.
  Bytes marker = good;
  // An early end-of-image marker cuts the scan short; the decoder must refuse the file instead of
  // handing out a half-filled picture.
  marker[good.size() / 2] = 0xFF;
  marker[good.size() / 2 + 1] = 0xD9;
  cases.push_back({"EOI in the middle", marker});

  for (const auto& [what, data] : cases) {
    EXPECT_FALSE(decode_jpeg(data).has_value()) << what;
  }
}

TEST(DecodeJpeg, DamagedFilesDoNotCrash) {
  std::mt19937 rng(4321);
  for (const char* name : {"parchment", "banner", "status"}) {
    const Bytes good = bytes_of(name);
    for (int round = 0; round < 150; ++round) {
      Bytes d = good;
      const int hits = 1 + static_cast<int>(rng() % 4);
      // Hits may fall anywhere, the frame header included, so the decoded size can differ from the
      // original.
      for (int i = 0; i < hits; ++i) d[rng() % d.size()] = static_cast<uint8_t>(rng());
      const std::optional<Image> img = decode_jpeg(d);
      if (img) {
        EXPECT_GT(img->width, 0);
        // No size was asked for here, so the buffer is checked against the size the picture itself
        // reports.
        EXPECT_EQ(img->rgba.size(), static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4);
      }
    }
  }
}

}  // namespace
