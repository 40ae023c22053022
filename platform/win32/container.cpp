/*
 * Paints a window's labels and pictures in one off-screen pass, keeps its child windows stacked in
 * tab order and hands control messages that reach the parent to the control's own handler. The
 * handler pointer travels as a window property, so the parent's window procedure needs only the
 * control's handle to find it.
 */
#include "platform/win32/container.h"

#include <algorithm>

namespace rediv::platform::win32 {

namespace {
constexpr wchar_t kHandlerProp[] = L"RedivBot.Control";
}

RECT to_rect(const Rect& r) { return RECT{r.left, r.top, r.left + r.width, r.top + r.height}; }

void Surface::add(PaintedItem* item) {
  items_.push_back(item);
  invalidate(item->area());
}

// Calls the item's area, so the item must still be whole here; the window itself may already be
// gone.
void Surface::remove(PaintedItem* item) {
  std::erase(items_, item);
  if (IsWindow(window_)) invalidate(item->area());
}

void Surface::invalidate(const Rect& r) const {
  const RECT rc = to_rect(r);
  InvalidateRect(window_, &rc, FALSE);
}

void Surface::paint(COLORREF background, const std::function<void(HDC, const RECT&)>& under_items) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  const RECT dirty = ps.rcPaint;
  const int w = dirty.right - dirty.left;
  const int h = dirty.bottom - dirty.top;
  if (w > 0 && h > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The bitmap covers only the dirty part. With dirty starting at (100, 50), client point (100,
    // 50) lands on bitmap pixel (0, 0), so items keep drawing in client coordinates.
    SetViewportOrgEx(mem, -dirty.left, -dirty.top, nullptr);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(mem, &dirty, fill);
    DeleteObject(fill);
    RECT client;
    GetClientRect(window_, &client);
    if (under_items) under_items(mem, client);
    for (PaintedItem* item : items_) {
      if (!item->shown()) continue;
      const RECT r = to_rect(item->area());
      RECT common;
      if (!IntersectRect(&common, &r, &dirty)) continue;
      // Restored after each item, so its clip region and selected objects do not reach the next
      // one.
      const int saved = SaveDC(mem);
      IntersectClipRect(mem, r.left, r.top, r.right, r.bottom);
      item->paint(mem);
      RestoreDC(mem, saved);
    }
    SetViewportOrgEx(mem, 0, 0, nullptr);
    BitBlt(dc, dirty.left, dirty.top, w, h, mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted properly while still selected into a DC.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  EndPaint(window_, &ps);
}

void TabOrder::adopt(HWND child, int tab_order) {
  std::erase_if(entries_, [](const Entry& e) { return !IsWindow(e.window); });
  // A negative order sorts behind ordinary ones. upper_bound puts equals in order of arrival: a
  // new 2 joining 0, 2, 5 goes between 2 and 5.
  const int order = tab_order < 0 ? 1 << 30 : tab_order;
  auto at = std::upper_bound(entries_.begin(), entries_.end(), order,
                             [](int o, const Entry& e) { return o < e.order; });
  entries_.insert(at, Entry{order, child});
  HWND after = HWND_TOP;
  for (const Entry& e : entries_) {
    SetWindowPos(e.window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    after = e.window;
  }
}

void ControlHandler::attach(HWND control, ControlHandler* handler) {
  SetPropW(control, kHandlerProp, reinterpret_cast<HANDLE>(handler));
}

void ControlHandler::detach(HWND control) { RemovePropW(control, kHandlerProp); }

ControlHandler* ControlHandler::of(HWND control) {
  return reinterpret_cast<ControlHandler*>(GetPropW(control, kHandlerProp));
}

bool route_to_control(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      // Menus and accelerators send a zero lp, as no control is involved.
      if (lp) {
        if (ControlHandler* h = ControlHandler::of(reinterpret_cast<HWND>(lp))) {
          h->on_command(HIWORD(wp));
          result = 0;
          return true;
        }
      }
      return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (ControlHandler* h = ControlHandler::of(reinterpret_cast<HWND>(lp))) {
        // A null brush leaves the message unhandled, so the caller can fall back to default
        // colours.
        if (HBRUSH b = h->on_color(reinterpret_cast<HDC>(wp), msg)) {
          result = reinterpret_cast<LRESULT>(b);
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

}  // namespace rediv::platform::win32
