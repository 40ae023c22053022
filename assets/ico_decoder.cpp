// Windows .ico reader: the icon directory and its BMP (DIB) entries.
//
// Layout (all little-endian):
//   ICONDIR       reserved u16 = 0, type u16 = 1 (icon; 2 = cursor), count u16
//   ICONDIRENTRY  width u8, height u8, colours u8, reserved u8, planes u16,
//                 bit count u16, bytes in resource u32, offset u32   (x count)
//   entry         BITMAPINFOHEADER (biHeight = 2 x height), palette for
//                 <= 8 bpp, XOR bitmap rows bottom-up padded to 4 bytes, then
//                 the 1-bpp AND mask rows, bottom-up, padded to 4 bytes.
// Every read is checked against the input; nothing is trusted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "assets/pictures.h"

namespace rediv::assets {
namespace {

constexpr int kMaxSide = 4096;
constexpr size_t kDirSize = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kInfoHeaderSize = 40;

uint16_t u16(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

uint32_t u32(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
         (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

int32_t s32(std::span<const uint8_t> d, size_t at) { return static_cast<int32_t>(u32(d, at)); }

// A BMP entry's header, validated against the entry's bytes.
struct Dib {
  int width = 0;
  int height = 0;
  int bpp = 0;
  size_t colors = 0;      // palette entries (<= 8 bpp)
  size_t palette_at = 0;  // offsets inside the entry
  size_t xor_at = 0;
  size_t xor_stride = 0;
  size_t and_at = 0;
  size_t and_stride = 0;
  bool has_mask = false;
};

std::optional<Dib> parse_dib(std::span<const uint8_t> e) {
  if (e.size() < kInfoHeaderSize) return std::nullopt;
  const uint32_t header_size = u32(e, 0);
  if (header_size < kInfoHeaderSize || header_size > e.size()) return std::nullopt;  // also rejects PNG
  const int32_t width = s32(e, 4);
  const int32_t height2 = s32(e, 8);
  const uint16_t planes = u16(e, 12);
  const uint16_t bpp = u16(e, 14);
  const uint32_t compression = u32(e, 16);
  const uint32_t colors_used = u32(e, 32);
  if (width <= 0 || width > kMaxSide) return std::nullopt;
  if (height2 <= 0 || height2 % 2 != 0 || height2 / 2 > kMaxSide) return std::nullopt;
  if (planes > 1 || compression != 0) return std::nullopt;  // BI_RGB only
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;

  Dib d;
  d.width = width;
  d.height = height2 / 2;
  d.bpp = bpp;
  if (bpp <= 8) {
    const size_t max_colors = size_t{1} << bpp;
    d.colors = colors_used == 0 ? max_colors : colors_used;
    if (d.colors > max_colors) return std::nullopt;
  }
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(d.height);
  d.palette_at = header_size;
  d.xor_at = d.palette_at + d.colors * 4;
  d.xor_stride = (w * bpp + 31) / 32 * 4;
  d.and_at = d.xor_at + d.xor_stride * h;
  d.and_stride = (w + 31) / 32 * 4;
  if (d.and_at > e.size()) return std::nullopt;  // palette or colour bits cut short
  d.has_mask = e.size() - d.and_at >= d.and_stride * h;
  if (!d.has_mask && bpp != 32) return std::nullopt;  // only 32 bpp may do without
  return d;
}

std::optional<Image> decode_dib(std::span<const uint8_t> e, const Dib& d) {
  const size_t w = static_cast<size_t>(d.width);
  const size_t h = static_cast<size_t>(d.height);
  Image img;
  img.width = d.width;
  img.height = d.height;
  img.rgba.assign(w * h * 4, 0);

  bool any_alpha = false;
  for (size_t r = 0; r < h; ++r) {  // file rows are bottom-up
    const size_t y = h - 1 - r;
    const std::span<const uint8_t> row = e.subspan(d.xor_at + r * d.xor_stride, d.xor_stride);
    uint8_t* out = img.rgba.data() + y * w * 4;
    for (size_t x = 0; x < w; ++x, out += 4) {
      switch (d.bpp) {
        case 32:
          out[0] = row[x * 4 + 2];
          out[1] = row[x * 4 + 1];
          out[2] = row[x * 4 + 0];
          out[3] = row[x * 4 + 3];
          any_alpha = any_alpha || out[3] != 0;
          break;
        case 24:
          out[0] = row[x * 3 + 2];
          out[1] = row[x * 3 + 1];
          out[2] = row[x * 3 + 0];
          out[3] = 255;
          break;
        default: {  // 1, 4, 8 bpp: palette indices, leftmost pixel in the high bits
          const size_t bit = x * static_cast<size_t>(d.bpp);
          const unsigned shift = static_cast<unsigned>(8 - d.bpp - static_cast<int>(bit % 8));
          const size_t index = (row[bit / 8] >> shift) & ((1u << d.bpp) - 1);
          if (index >= d.colors) return std::nullopt;
          const size_t p = d.palette_at + index * 4;
          out[0] = e[p + 2];
          out[1] = e[p + 1];
          out[2] = e[p + 0];
          out[3] = 255;
          break;
        }
      }
    }
  }

  // Transparency: a 32-bit entry's own alpha, unless it is all zero (an old
  // style entry), in which case the AND mask decides, as for the others.
  if (d.bpp == 32 && (any_alpha || !d.has_mask)) {
    if (!any_alpha) {
      for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    }
    return img;
  }
  for (size_t r = 0; r < h; ++r) {
    const size_t y = h - 1 - r;
    const std::span<const uint8_t> row = e.subspan(d.and_at + r * d.and_stride, d.and_stride);
    uint8_t* out = img.rgba.data() + y * w * 4;
    for (size_t x = 0; x < w; ++x, out += 4) {
      if ((row[x / 8] >> (7 - x % 8)) & 1) {
        out[0] = out[1] = out[2] = out[3] = 0;  // transparent
      } else {
        out[3] = 255;
      }
    }
  }
  return img;
}

}  // namespace

std::optional<Image> decode_ico(std::span<const uint8_t> data, int want_w, int want_h) {
  if (want_w <= 0 || want_h <= 0) return std::nullopt;
  if (data.size() < kDirSize) return std::nullopt;
  const uint16_t reserved = u16(data, 0);
  const uint16_t type = u16(data, 2);
  const size_t count = u16(data, 4);
  if (reserved != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
  if (data.size() < kDirSize + count * kEntrySize) return std::nullopt;

  // The matching entries, deepest colour first; a broken entry is skipped.
  std::optional<Image> best;
  int best_bpp = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDirSize + i * kEntrySize;
    const size_t size = u32(data, at + 8);
    const size_t offset = u32(data, at + 12);
    if (offset > data.size() || size > data.size() - offset) continue;
    const std::span<const uint8_t> entry = data.subspan(offset, size);
    const std::optional<Dib> dib = parse_dib(entry);
    if (!dib || dib->width != want_w || dib->height != want_h || dib->bpp <= best_bpp) continue;
    if (std::optional<Image> img = decode_dib(entry, *dib)) {
      best = std::move(img);
      best_bpp = dib->bpp;
    }
  }
  return best;
}

}  // namespace rediv::assets
