/*
 * Turns colours and font descriptions into GDI values, making a font or brush on its first request
 * and handing out the same handle afterwards. A font request goes by its key in fonts_, then
 * through the family names remembered in families_, and only then to CreateFontW. The cache owns
 * the handles: callers must not delete them or use them after it is destroyed.
 */
#include "platform/win32/gdi_cache.h"

#include "platform/win32/wide.h"

namespace rediv::platform::win32 {

namespace {

int sys_color_index(SysColor s) {
  switch (s) {
    case SysColor::ButtonFace: return COLOR_BTNFACE;
    case SysColor::GrayText: return COLOR_GRAYTEXT;
    case SysColor::Window: return COLOR_WINDOW;
    case SysColor::None: break;
  }
  return -1;
}

int CALLBACK note_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero ends the enumeration, since one match settles the question.
  return 0;
}

bool family_installed(const std::wstring& family) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, family.c_str(), LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, note_family, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Where the core Windows fonts are missing (Wine without them), their metric
// twins keep the layout.
const wchar_t* metric_twin(const std::string& family) {
  if (family == "Arial") return L"Liberation Sans";
  if (family == "Times New Roman") return L"Liberation Serif";
  if (family == "Courier New") return L"Liberation Mono";
  return nullptr;
}

}  // namespace

COLORREF color_ref(const Color& c, int fallback_sys_color) {
  if (!c.is_set) return GetSysColor(fallback_sys_color);
  if (c.sys != SysColor::None) return GetSysColor(sys_color_index(c.sys));
  // The rgb value keeps red in its high byte, COLORREF in its low one: 0xFF8000 gives RGB(255,
  // 128, 0), which is 0x000080FF.
  return RGB((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF);
}

COLORREF text_color(const Font& f) { return RGB((f.rgb >> 16) & 0xFF, (f.rgb >> 8) & 0xFF, f.rgb & 0xFF); }

GdiCache::~GdiCache() {
  for (auto& [key, f] : fonts_) DeleteObject(f);
  for (auto& [key, b] : brushes_) DeleteObject(b);
}

std::wstring GdiCache::installed_family(const std::string& family) {
  auto it = families_.find(family);
  if (it != families_.end()) return it->second;
  std::wstring chosen = to_wide(family);
  if (!family_installed(chosen)) {
    // The twin is taken only if it is installed itself; otherwise the requested name stays and GDI
    // picks a substitute.
    if (const wchar_t* twin = metric_twin(family); twin && family_installed(twin)) chosen = twin;
  }
  families_.emplace(family, chosen);
  return chosen;
}

HFONT GdiCache::font(const Font& f) {
  const auto key = std::make_tuple(f.family, f.height_px, f.bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::wstring face = installed_family(f.family);
  // A negative height asks for the character height without internal leading, so 13 is passed as
  // -13.
  HFONT h = CreateFontW(-f.height_px, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                        ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  // The stock font is stored under the key too, so a failed creation is not tried again.
  if (!h) h = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, h);
  return h;
}

HBRUSH GdiCache::brush(COLORREF c) {
  if (auto it = brushes_.find(c); it != brushes_.end()) return it->second;
  HBRUSH b = CreateSolidBrush(c);
  brushes_.emplace(c, b);
  return b;
}

}  // namespace rediv::platform::win32
