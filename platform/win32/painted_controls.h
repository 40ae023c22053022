// Labels and pictures: no windows of their own, their parent paints them.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/win32/container.h"
#include "platform/win32/pictures.h"

namespace rediv::platform::win32 {

class Win32Backend;

// Text drawn without a background over whatever lies beneath. It is not cut
// at its bounds: what it covers is at least its text.
class TextItem final : public PaintedItem {
 public:
  TextItem(Win32Backend& backend, std::shared_ptr<Surface> surface, const Rect& bounds, const Font& font,
           bool auto_size);
  ~TextItem() override;

  void paint(HDC dc) override;
  Rect area() const override;
  bool shown() const override { return visible_; }

  void set_text(const std::string& shown, int underline);
  void set_bounds(const Rect& r);
  void set_visible(bool v);

 private:
  void changed(const Rect& before);
  void measure();

  std::weak_ptr<Surface> surface_;
  HFONT font_;
  COLORREF color_;
  bool auto_size_;
  Rect bounds_;
  int text_width_ = 0;
  int text_height_ = 0;
  std::wstring drawn_;  // with '&' before the underlined character
  bool prefixed_ = false;
  bool visible_ = true;
};

class PictureItem final : public PaintedItem {
 public:
  PictureItem(std::shared_ptr<Surface> surface, const Rect& bounds, const std::string& picture, bool stretch);
  ~PictureItem() override;

  void paint(HDC dc) override;
  Rect area() const override { return bounds_; }
  bool shown() const override { return visible_; }

  void set_bounds(const Rect& r);
  void set_visible(bool v);

 private:
  std::weak_ptr<Surface> surface_;
  std::unique_ptr<PictureBitmap> bitmap_;
  Rect bounds_;
  bool stretch_;
  bool visible_ = true;
};

std::unique_ptr<Peer> make_label(Win32Backend& backend, const ControlSpec& desc, Container& parent);
std::unique_ptr<Peer> make_picture(const ControlSpec& desc, Container& parent);

}  // namespace rediv::platform::win32
