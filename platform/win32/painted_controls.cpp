#include "platform/win32/painted_controls.h"

#include <algorithm>

#include "platform/win32/wide.h"
#include "platform/win32/desktop.h"

namespace rediv::platform::win32 {

namespace {

COLORREF font_color(const Font& f) { return RGB((f.rgb >> 16) & 0xFF, (f.rgb >> 8) & 0xFF, f.rgb & 0xFF); }

// DrawText's own accelerator form: '&' doubled, one '&' before the
// underlined character.
std::wstring with_prefix(const std::string& shown, int underline) {
  std::string out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (static_cast<int>(i) == underline) out += '&';
    if (shown[i] == '&') out += '&';
    out += shown[i];
  }
  return to_wide(out);
}

constexpr UINT kTextFlags = DT_LEFT | DT_TOP | DT_EXPANDTABS;

}  // namespace

TextItem::TextItem(Win32Backend& backend, std::shared_ptr<Surface> surface, const Rect& bounds, const Font& font,
                   bool auto_size)
    : surface_(surface), font_(backend.gdi().font(font)), color_(font_color(font)), auto_size_(auto_size),
      bounds_(bounds) {
  surface->add(this);
}

TextItem::~TextItem() {
  if (auto s = surface_.lock()) s->remove(this);
}

void TextItem::paint(HDC dc) {
  HGDIOBJ old = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  const UINT flags = kTextFlags | (prefixed_ ? 0 : DT_NOPREFIX);
  RECT r = to_rect(area());
  SetTextColor(dc, color_);
  DrawTextW(dc, drawn_.c_str(), static_cast<int>(drawn_.size()), &r, flags);
  SelectObject(dc, old);
}

Rect TextItem::area() const {
  return {bounds_.left, bounds_.top, std::max(bounds_.width, text_width_), std::max(bounds_.height, text_height_)};
}

void TextItem::measure() {
  auto s = surface_.lock();
  if (!s) return;
  // An empty label keeps the height of a line.
  const std::wstring measured = drawn_.empty() || (prefixed_ && drawn_ == L"&") ? drawn_ + L" " : drawn_;
  HDC dc = GetDC(s->window());
  HGDIOBJ old = SelectObject(dc, font_);
  RECT r{0, 0, bounds_.width, bounds_.height};
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r,
            kTextFlags | DT_CALCRECT | (prefixed_ ? 0 : DT_NOPREFIX));
  SelectObject(dc, old);
  ReleaseDC(s->window(), dc);
  text_width_ = r.right - r.left;
  text_height_ = r.bottom - r.top;
  if (auto_size_) {
    bounds_.width = text_width_;
    bounds_.height = text_height_;
  }
}

void TextItem::changed(const Rect& before) {
  if (auto s = surface_.lock()) {
    s->invalidate(before);
    s->invalidate(area());
  }
}

void TextItem::set_text(const std::string& shown, int underline) {
  const Rect before = area();
  prefixed_ = underline >= 0 && underline < static_cast<int>(shown.size());
  drawn_ = prefixed_ ? with_prefix(shown, underline) : to_wide(shown);
  measure();
  changed(before);
}

void TextItem::set_bounds(const Rect& r) {
  const Rect before = area();
  bounds_ = r;
  measure();
  changed(before);
}

void TextItem::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  changed(area());
}

PictureItem::PictureItem(std::shared_ptr<Surface> surface, const Rect& bounds, const std::string& picture,
                         bool stretch)
    : surface_(surface), bitmap_(PictureBitmap::load(picture)), bounds_(bounds), stretch_(stretch) {
  surface->add(this);
}

PictureItem::~PictureItem() {
  if (auto s = surface_.lock()) s->remove(this);
}

void PictureItem::paint(HDC dc) {
  if (bitmap_) bitmap_->draw(dc, bounds_, stretch_);
}

void PictureItem::set_bounds(const Rect& r) {
  auto s = surface_.lock();
  if (s) s->invalidate(bounds_);
  bounds_ = r;
  if (s) s->invalidate(bounds_);
}

void PictureItem::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (auto s = surface_.lock()) s->invalidate(bounds_);
}

namespace {

class LabelPeer final : public Peer {
 public:
  LabelPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent)
      : item_(backend, parent.surface(), desc.bounds, desc.font, desc.auto_size) {
    item_.set_text(desc.text, desc.underline);
  }
  void set_bounds(const Rect& r) override { item_.set_bounds(r); }
  void set_text(const std::string& t) override { item_.set_text(t, -1); }
  void set_label(const std::string& shown, int underline) override { item_.set_text(shown, underline); }
  void set_visible(bool v) override { item_.set_visible(v); }

 private:
  TextItem item_;
};

class PicturePeer final : public Peer {
 public:
  PicturePeer(const ControlSpec& desc, Container& parent)
      : item_(parent.surface(), desc.bounds, desc.picture, desc.stretch) {}
  void set_bounds(const Rect& r) override { item_.set_bounds(r); }
  void set_visible(bool v) override { item_.set_visible(v); }

 private:
  PictureItem item_;
};

}  // namespace

std::unique_ptr<Peer> make_label(Win32Backend& backend, const ControlSpec& desc, Container& parent) {
  return std::make_unique<LabelPeer>(backend, desc, parent);
}

std::unique_ptr<Peer> make_picture(const ControlSpec& desc, Container& parent) {
  return std::make_unique<PicturePeer>(desc, parent);
}

}  // namespace rediv::platform::win32
