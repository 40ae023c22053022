/*
 * Converts RGBA pixels into GDI bitmaps and icons. PictureBitmap premultiplies once when it is
 * built, and draw() then picks blending, plain copying or scaling by transparency and size. Icons
 * take another path: make_icon scales by averaging in memory and writes straight alpha. Both get
 * their pixel memory from make_dib, and the caller owns the handle that comes back.
 */
#include "platform/win32/pictures.h"

#include <algorithm>
#include <vector>

#include "assets/pictures.h"

namespace rediv::platform::win32 {

namespace {

HBITMAP make_dib(int width, int height, uint8_t** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A positive height would mean rows from the bottom up, and the pictures would stand on their
  // heads.
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<uint8_t*>(p);
  return h;
}

// Adding 127 rounds to the nearest value instead of down: 200 at alpha 128 gives 25727 / 255,
// which is 100.
uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

}  // namespace

PictureBitmap::PictureBitmap(int width, int height, const uint8_t* rgba) : width_(width), height_(height) {
  // An early return leaves bitmap_ null; ok() reports that, and draw() then does nothing.
  if (width <= 0 || height <= 0) return;
  uint8_t* bits = nullptr;
  bitmap_ = make_dib(width, height, &bits);
  if (!bitmap_) return;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* s = rgba + 4 * i;
    uint8_t* d = bits + 4 * i;
    const uint8_t a = s[3];
    if (a != 255) has_alpha_ = true;
    // The DIB stores blue first, so red and blue change places.
    d[0] = premultiply(s[2], a);
    d[1] = premultiply(s[1], a);
    d[2] = premultiply(s[0], a);
    d[3] = a;
  }
}

PictureBitmap::~PictureBitmap() {
  if (bitmap_) DeleteObject(bitmap_);
}

std::unique_ptr<PictureBitmap> PictureBitmap::load(const std::string& name) {
  auto image = assets::load(name);
  if (!image) return nullptr;
  auto bitmap = std::make_unique<PictureBitmap>(image->width, image->height, image->rgba.data());
  if (!bitmap->ok()) return nullptr;
  return bitmap;
}

void PictureBitmap::draw(HDC dc, const Rect& box, bool stretch) const {
  if (!bitmap_) return;
  const int w = stretch ? box.width : std::min(width_, box.width);
  const int h = stretch ? box.height : std::min(height_, box.height);
  // Unstretched, source and target sizes are equal, so a picture too large for the box is cropped,
  // not shrunk: 100 pixels wide in a box of 60 shows its left 60.
  const int sw = stretch ? width_ : w;
  const int sh = stretch ? height_ : h;
  if (w <= 0 || h <= 0) return;
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(src, bitmap_);
  if (has_alpha_) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, box.left, box.top, w, h, src, 0, 0, sw, sh, blend);
  } else if (w == sw && h == sh) {
    BitBlt(dc, box.left, box.top, w, h, src, 0, 0, SRCCOPY);
  } else {
    // HALFTONE averages pixels when shrinking, and Windows wants the brush origin set after
    // choosing it. Both settings belong to the caller's DC and are put back.
    const int mode = SetStretchBltMode(dc, HALFTONE);
    POINT origin;
    SetBrushOrgEx(dc, 0, 0, &origin);
    StretchBlt(dc, box.left, box.top, w, h, src, 0, 0, sw, sh, SRCCOPY);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    SetStretchBltMode(dc, mode);
  }
  // The bitmap must leave the DC before that is deleted, or it could not be selected elsewhere or
  // freed.
  SelectObject(src, old);
  DeleteDC(src);
}

HICON make_icon(int width, int height, const uint8_t* rgba, int size) {
  if (width <= 0 || height <= 0 || size <= 0) return nullptr;
  // Fit the picture into the square, keeping its shape, by averaging the
  // source pixels each icon pixel covers (premultiplied, so that transparent
  // pixels do not darken the edges).
  const double scale = std::min(static_cast<double>(size) / width, static_cast<double>(size) / height);
  // A 100 by 50 picture in a 32 pixel icon has scale 0.32 and becomes 32 by 16, with 8 empty rows
  // above and below. The lower bound of 1 keeps very thin pictures visible.
  const int fw = std::max(1, static_cast<int>(width * scale + 0.5));
  const int fh = std::max(1, static_cast<int>(height * scale + 0.5));
  const int ox = (size - fw) / 2;
  const int oy = (size - fh) / 2;
  std::vector<uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < fh; ++y) {
    const int sy0 = y * height / fh;
    // Each icon row covers at least one source row, even when enlarging. With 50 rows shrunk to
    // 16, row 0 averages source rows 0 to 2 and row 1 takes 3 to 5.
    const int sy1 = std::max(sy0 + 1, (y + 1) * height / fh);
    for (int x = 0; x < fw; ++x) {
      const int sx0 = x * width / fw;
      const int sx1 = std::max(sx0 + 1, (x + 1) * width / fw);
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const uint8_t* p = rgba + 4 * (static_cast<std::size_t>(sy) * width + sx);
          const double pa = p[3] / 255.0;
          r += p[0] * pa;
          g += p[1] * pa;
          b += p[2] * pa;
          a += p[3];
        }
      }
      const double count = static_cast<double>((sy1 - sy0) * (sx1 - sx0));
      uint8_t* d = out.data() + 4 * (static_cast<std::size_t>(y + oy) * size + (x + ox));
      const double alpha = a / count;
      if (alpha > 0) {
        // Icons take straight alpha.
        const double k = 255.0 / alpha / count;
        // k comes to 255 divided by the alpha sum, which undoes the weighting. One opaque red
        // pixel beside a fully transparent one gives k = 1: red stays 255, and alpha becomes 128.
        d[0] = static_cast<uint8_t>(std::min(255.0, b * k + 0.5));
        d[1] = static_cast<uint8_t>(std::min(255.0, g * k + 0.5));
        d[2] = static_cast<uint8_t>(std::min(255.0, r * k + 0.5));
        d[3] = static_cast<uint8_t>(alpha + 0.5);
      }
    }
  }
  uint8_t* bits = nullptr;
  HBITMAP color = make_dib(size, size, &bits);
  if (!color) return nullptr;
  // Rows of 32-bit pixels have no padding, so the whole picture can be copied in one go.
  std::copy(out.begin(), out.end(), bits);
  // CreateBitmap expects mask rows padded to 16 bits: 20 pixels take 4 bytes. An all-zero mask
  // hides nothing and leaves transparency to the alpha channel.
  std::vector<uint8_t> zeros(static_cast<std::size_t>((size + 15) / 16 * 2) * size, 0);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copies, so both bitmaps are freed whether or not it
  // succeeded. The caller destroys the icon.
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

HICON load_picture_icon(const std::string& name, int size) {
  auto image = assets::load(name);
  if (!image) return nullptr;
  return make_icon(image->width, image->height, image->rgba.data(), size);
}

}  // namespace rediv::platform::win32
