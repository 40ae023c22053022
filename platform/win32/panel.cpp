// The panel: a window with a raised bevel that holds controls and paints
// its own labels.
#include "platform/win32/gdi_cache.h"
#include "platform/win32/standard_controls.h"
#include "platform/win32/wide.h"
#include "platform/win32/native_peer.h"
#include "platform/win32/desktop.h"
#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

namespace {

constexpr wchar_t kPanelClass[] = L"RedivBotPanel";

// Draws bevel and caption itself in WM_PAINT, and is the Container its child controls are created
// in. The window procedure is static and finds its peer through the window; messages that arrive
// without one get the default handling.
class PanelPeer final : public WindowedPeer, public Container {
 public:
  PanelPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent)
      : WindowedPeer(backend, nullptr), raised_(desc.raised), background_(color_ref(desc.color, COLOR_BTNFACE)),
        font_(backend.gdi().font(desc.font)),
        text_color_(text_color(desc.font)),
        caption_(to_wide(desc.text)) {
    // Children of its own take part in tabbing (WS_EX_CONTROLPARENT).
    if (create(parent, kPanelClass, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, desc)) {
      // The surface exists only after create() has succeeded, so messages sent during creation
      // find surface_ null.
      surface_ = std::make_shared<Surface>(window_);
    }
  }

  HWND window() const override { return window_; }
  std::shared_ptr<Surface> surface() const override { return surface_; }
  void adopt(HWND child, int tab_order) override { tabs_.adopt(child, tab_order); }

  void set_text(const std::string& t) override {
    caption_ = to_wide(t);
    // No erase is asked for, since painting starts from the background colour anyway.
    InvalidateRect(window_, nullptr, FALSE);
  }

  static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = bound_peer<PanelPeer>(w, msg, lp);
    if (!self) return DefWindowProcW(w, msg, wp, lp);
    LRESULT routed = 0;
    // Messages that belong to a child control leave here with that control's result, before the
    // panel looks at them.
    if (route_to_control(msg, wp, lp, routed)) return routed;
    switch (msg) {
      case WM_ERASEBKGND:
        // Claiming the background as erased keeps Windows from filling it before WM_PAINT, which
        // would flicker.
        return 1;
      case WM_PAINT:
        // Without a surface the default procedure has to take WM_PAINT: it validates the window,
        // and an area left invalid would bring the message back endlessly.
        if (!self->surface_) break;
        self->surface_->paint(self->background_, [self](HDC dc, const RECT& client) { self->paint_frame(dc, client); });
        return 0;
      case WM_NCDESTROY:
        // This is the window's last message; the peer's pointer must not stay behind in it.
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        break;
      default:
        break;
    }
    return DefWindowProcW(w, msg, wp, lp);
  }

 private:
  void paint_frame(HDC dc, const RECT& client) {
    RECT r = client;
    // Without BF_ADJUST the rectangle is not shrunk, so the caption is centred in the whole client
    // area.
    if (raised_) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    if (!caption_.empty()) {
      HGDIOBJ old = SelectObject(dc, font_);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, text_color_);
      // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as
      // itself instead of underlining the next letter.
      DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
    }
  }

  bool raised_;
  COLORREF background_;
  HFONT font_;
  COLORREF text_color_;
  std::wstring caption_;
  std::shared_ptr<Surface> surface_;
  TabOrder tabs_;
};

}  // namespace

bool register_panel_class(HINSTANCE instance) { return register_window_class(instance, kPanelClass, PanelPeer::proc); }

std::unique_ptr<Peer> make_panel(Win32Backend& backend, const ControlSpec& desc, Container& parent) {
  return WindowedPeer::made<PanelPeer>(backend, desc, parent);
}

}  // namespace rediv::platform::win32
