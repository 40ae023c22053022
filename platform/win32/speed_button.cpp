// The speed button: looks like a push button but never takes the keyboard
// focus, so clicking it leaves the user's typing where it was.
#include "platform/win32/gdi_cache.h"
#include "platform/win32/standard_controls.h"
#include "platform/win32/wide.h"
#include "platform/win32/native_peer.h"
#include "platform/win32/desktop.h"
#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

namespace {

constexpr wchar_t kSpeedButtonClass[] = L"RedivBotSpeedButton";

class SpeedButtonPeer final : public WindowedPeer {
 public:
  // The style passed is 0, without WS_TABSTOP. The font comes from the backend's cache and is not
  // deleted here.
  SpeedButtonPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events)
      : WindowedPeer(backend, events), font_(backend.gdi().font(desc.font)),
        text_color_(text_color(desc.font)),
        background_(color_ref(desc.color, COLOR_BTNFACE)), caption_(to_wide(desc.text)) {
    create(parent, kSpeedButtonClass, 0, 0, desc);
  }

  void set_text(const std::string& t) override {
    caption_ = to_wide(t);
    InvalidateRect(window_, nullptr, FALSE);
  }

  static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = bound_peer<SpeedButtonPeer>(w, msg, lp);
    if (!self) return DefWindowProcW(w, msg, wp, lp);
    return self->on_message(w, msg, wp, lp);
  }

 private:
  LRESULT on_message(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_LBUTTONDOWN:
        // Capture keeps the moves and the release coming here while the pointer is outside the
        // button, so a press can be dragged off and back on.
        SetCapture(w);
        tracking_ = true;
        set_pressed(true);
        return 0;
      case WM_MOUSEMOVE:
        // The button pops up while the pointer is outside and goes down again when it returns;
        // tracking_ stays set throughout, as the release decides.
        if (tracking_) set_pressed(inside(lp));
        return 0;
      case WM_LBUTTONUP:
        if (tracking_) {
          const bool hit = inside(lp);
          // ReleaseCapture sends WM_CAPTURECHANGED back to this window before it returns, so the
          // state is reset first and that handler finds nothing left to do. The click is reported
          // last, with the button already at rest.
          tracking_ = false;
          set_pressed(false);
          ReleaseCapture();
          if (hit && events_) events_->peer_clicked();
        }
        return 0;
      // Capture lost to another window cancels the press without a click.
      case WM_CAPTURECHANGED:
        tracking_ = false;
        set_pressed(false);
        return 0;
      case WM_ENABLE:
        InvalidateRect(w, nullptr, FALSE);
        return 0;
      case WM_ERASEBKGND:
        // Claims the background as erased, since paint fills the whole client area; erasing first
        // would flicker.
        return 1;
      case WM_PAINT:
        paint(w);
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        return DefWindowProcW(w, msg, wp, lp);
      default:
        return DefWindowProcW(w, msg, wp, lp);
    }
  }

  bool inside(LPARAM lp) const {
    RECT r;
    GetClientRect(window_, &r);
    // Under capture the coordinates can be negative: -3 arrives as the word 65533, and the cast to
    // short turns it back into -3.
    const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    return PtInRect(&r, p) != FALSE;
  }

  void set_pressed(bool p) {
    // Mouse moves come in a stream, and only a real change of state is worth a repaint.
    if (p == pressed_) return;
    pressed_ = p;
    InvalidateRect(window_, nullptr, FALSE);
  }

  void paint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, backend_.gdi().brush(background_));
    const bool enabled = IsWindowEnabled(w) != FALSE;
    // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so the caption is centred there. The
    // shift by one pixel afterwards makes it move with the pressed face.
    DrawFrameControl(dc, &r, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed_ ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    if (pressed_) OffsetRect(&r, 1, 1);
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? text_color_ : GetSysColor(COLOR_GRAYTEXT));
    // DT_NOPREFIX shows an ampersand in the caption as it is instead of underlining the next
    // letter.
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(w, &ps);
  }

  HFONT font_;
  COLORREF text_color_;
  COLORREF background_;
  std::wstring caption_;
  bool tracking_ = false;
  bool pressed_ = false;
};

}  // namespace

bool register_speed_button_class(HINSTANCE instance) { return register_window_class(instance, kSpeedButtonClass, SpeedButtonPeer::proc); }

std::unique_ptr<Peer> make_speed_button(Win32Backend& backend, const ControlSpec& desc, Container& parent,
                                        PeerEvents* events) {
  return WindowedPeer::made<SpeedButtonPeer>(backend, desc, parent, events);
}

}  // namespace rediv::platform::win32
