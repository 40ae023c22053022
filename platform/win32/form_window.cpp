// Top-level forms: fixed size, owned by the application window, painting
// their pictures and labels beneath their controls.
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/win32/container.h"
#include "platform/win32/peer_factory.h"
#include "platform/win32/pictures.h"
#include "platform/win32/wide.h"
#include "platform/win32/desktop.h"
#include "platform/win32/window_fit.h"
#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"RedivBotForm";

DWORD form_style(const ControlSpec& s) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (s.title_bar_buttons) {
    style |= WS_SYSMENU;
    if (!s.close_box_only) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  if (!s.fixed_border) style |= WS_THICKFRAME;
  return style;
}

class FormWindow final : public FormPeer, public Container {
 public:
  FormWindow(Win32Backend& backend, const ControlSpec& desc, PeerEvents* events)
      : backend_(backend), events_(events), style_(form_style(desc)),
        ex_style_(desc.topmost ? WS_EX_TOPMOST : 0), background_(color_ref(desc.color, COLOR_BTNFACE)) {
    const RECT outer = fitted(outer_rect(desc.bounds));
    window_ = CreateWindowExW(ex_style_, kFormClass, to_wide(desc.text).c_str(), style_, outer.left, outer.top,
                              outer.right - outer.left, outer.bottom - outer.top, backend.app_window(), nullptr,
                              backend.instance(), this);
    if (!window_) return;
    // Creation keeps a window within the screen's size; this one keeps its
    // designed size (the pane and the click points depend on it), whatever
    // part of it the screen shows.
    size_ = SIZE{outer.right - outer.left, outer.bottom - outer.top};
    SetWindowPos(window_, nullptr, 0, 0, size_.cx, size_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    surface_ = std::make_shared<Surface>(window_);
    backend.form_created(window_);
    mark_dialog_keys(window_);
    if (!desc.icon.empty()) {
      big_icon_ = load_picture_icon(desc.icon, GetSystemMetrics(SM_CXICON));
      small_icon_ = load_picture_icon(desc.icon, GetSystemMetrics(SM_CXSMICON));
      if (big_icon_) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
      if (small_icon_) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
    }
  }

  ~FormWindow() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (big_icon_) DestroyIcon(big_icon_);
    if (small_icon_) DestroyIcon(small_icon_);
  }

  bool ok() const { return window_ != nullptr; }

  // Container.
  HWND window() const override { return window_; }
  std::shared_ptr<Surface> surface() const override { return surface_; }
  void adopt(HWND child, int tab_order) override { tabs_.adopt(child, tab_order); }

  // Peer.
  void set_bounds(const Rect& r) override {
    const RECT outer = fitted(outer_rect(r));
    size_ = SIZE{outer.right - outer.left, outer.bottom - outer.top};
    SetWindowPos(window_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void set_text(const std::string& t) override { SetWindowTextW(window_, to_wide(t).c_str()); }
  void set_visible(bool v) override { v ? show() : hide(); }

  // FormPeer.
  void show() override {
    backend_.form_shown();
    ShowWindow(window_, SW_SHOWNORMAL);
    if (cut_off_) backend_.window_cut_off(cut_off_->first, cut_off_->second);
  }
  void hide() override { ShowWindow(window_, SW_HIDE); }
  Point client_origin() override {
    POINT p{0, 0};
    ClientToScreen(window_, &p);
    return {p.x, p.y};
  }

  static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!self) return DefWindowProcW(w, msg, wp, lp);
    return self->on_message(w, msg, wp, lp);
  }

 private:
  RECT outer_rect(const Rect& r) const {
    RECT rc{0, 0, r.width, r.height};
    AdjustWindowRectEx(&rc, style_, FALSE, ex_style_);
    return RECT{r.left, r.top, r.left + (rc.right - rc.left), r.top + (rc.bottom - rc.top)};
  }

  // The place on its monitor's work area (see fit_window); remembers when
  // the window cannot lie there whole.
  RECT fitted(const RECT& outer) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT work{};
    if (HMONITOR monitor = MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST);
        monitor && GetMonitorInfoW(monitor, &info)) {
      work = info.rcWork;
    } else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
      return outer;
    }
    const Rect given{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
    const Rect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
    const WindowFit fit = fit_window(given, area);
    cut_off_.reset();
    if (!fit.whole) cut_off_.emplace(given, area);
    return to_rect(fit.outer);
  }

  // After a display or taskbar change the window lies where the new work
  // area has room for it, as at start; a window that still fits stays put.
  // No box for a window that no longer fits whole: a monitor that sleeps can
  // shrink the screen for a while, and a box would stop every turn until
  // answered. The turns' skips say which points are off the screen.
  void refit() {
    RECT outer{};
    if (!window_ || !GetWindowRect(window_, &outer)) return;
    const RECT place = fitted(outer);
    if (place.left != outer.left || place.top != outer.top) {
      SetWindowPos(window_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  void focus_first_control() {
    HWND first = GetNextDlgTabItem(window_, nullptr, FALSE);
    SetFocus(first ? first : window_);
  }

  LRESULT on_message(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT routed = 0;
    if (route_to_control(msg, wp, lp, routed)) return routed;
    switch (msg) {
      case WM_CLOSE:
        // The program decides; it quits its loop when the main form closes.
        if (events_) events_->peer_close_requested();
        return 0;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
        limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, size_.cx);
        limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, size_.cy);
        return 0;
      }
      case WM_DISPLAYCHANGE:
        refit();
        return DefWindowProcW(w, msg, wp, lp);
      case WM_SETTINGCHANGE:
        if (wp == SPI_SETWORKAREA) refit();
        return DefWindowProcW(w, msg, wp, lp);
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        surface_->paint(background_);
        return 0;
      case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(w, focus)) focus_ = focus;
        } else {
          backend_.form_activated(w);
          if (!HIWORD(wp)) {  // not minimised
            if (focus_ && IsWindow(focus_) && IsChild(w, focus_)) {
              SetFocus(focus_);
            } else {
              focus_first_control();
            }
          }
        }
        return 0;
      case WM_DESTROY:
        backend_.form_destroyed(w);
        return 0;
      case WM_NCDESTROY:
        window_ = nullptr;
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        return DefWindowProcW(w, msg, wp, lp);
      default:
        return DefWindowProcW(w, msg, wp, lp);
    }
  }

  Win32Backend& backend_;
  PeerEvents* events_;
  DWORD style_;
  DWORD ex_style_;
  COLORREF background_;
  HWND window_ = nullptr;
  std::shared_ptr<Surface> surface_;
  TabOrder tabs_;
  HWND focus_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  std::optional<std::pair<Rect, Rect>> cut_off_;  // outer size, work area
  SIZE size_{};                                    // the designed outer size
};

}  // namespace

bool register_form_class(HINSTANCE instance) { return register_window_class(instance, kFormClass, FormWindow::proc); }

std::unique_ptr<FormPeer> make_form(Win32Backend& backend, const ControlSpec& desc, PeerEvents* events) {
  auto form = std::make_unique<FormWindow>(backend, desc, events);
  if (!form->ok()) return nullptr;
  return form;
}

}  // namespace rediv::platform::win32
