// Pictures as GDI bitmaps: 32-bit premultiplied DIB sections drawn with
// AlphaBlend where they have transparency, StretchBlt where they do not.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class PictureBitmap {
 public:
  // rgba: top-down rows, straight alpha.
  PictureBitmap(int width, int height, const uint8_t* rgba);
  PictureBitmap(const PictureBitmap&) = delete;
  PictureBitmap& operator=(const PictureBitmap&) = delete;
  ~PictureBitmap();

  // An asset by name; null when it cannot be had.
  static std::unique_ptr<PictureBitmap> load(const std::string& name);

  bool ok() const { return bitmap_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Stretched over `box`, or at its natural size at box's corner, clipped to box.
  void draw(HDC dc, const Rect& box, bool stretch) const;

 private:
  int width_;
  int height_;
  bool has_alpha_ = false;
  HBITMAP bitmap_ = nullptr;
};

// A square icon of `size` pixels with the picture fitted in its middle.
HICON make_icon(int width, int height, const uint8_t* rgba, int size);
HICON load_picture_icon(const std::string& name, int size);

}  // namespace rediv::platform::win32
