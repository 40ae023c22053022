// Fonts and brushes shared by every window of the program, made once and
// kept until the backend goes.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "platform/backend.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

// The colour a control paints with: its own when set, else `fallback`.
COLORREF color_ref(const Color& c, int fallback_sys_color);
// The colour a control's text is drawn in.
COLORREF text_color(const Font& f);

class GdiCache {
 public:
  GdiCache() = default;
  GdiCache(const GdiCache&) = delete;
  GdiCache& operator=(const GdiCache&) = delete;
  ~GdiCache();

  HFONT font(const Font& f);
  HBRUSH brush(COLORREF c);

 private:
  std::wstring installed_family(const std::string& family);

  std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
  std::map<std::string, std::wstring> families_;
  std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace rediv::platform::win32
