// What forms and panels have in common: they paint their labels and pictures
// themselves, beneath their child windows, and hear their controls'
// notifications first.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

// Something its parent window paints: a label or a picture.
class PaintedItem {
 public:
  virtual ~PaintedItem() = default;
  virtual void paint(HDC dc) = 0;
  virtual Rect area() const = 0;
  virtual bool shown() const = 0;
};

// The painted items of one window, in creation order (later over earlier).
// Items hold it weakly: the window may go before them.
class Surface {
 public:
  explicit Surface(HWND window) : window_(window) {}
  HWND window() const { return window_; }
  void add(PaintedItem* item);
  void remove(PaintedItem* item);
  void invalidate(const Rect& r) const;
  // Fills the dirty part with `background`, then paints the items over it,
  // off screen so nothing flickers.
  void paint(COLORREF background, const std::function<void(HDC, const RECT&)>& under_items = {});

 private:
  HWND window_;
  std::vector<PaintedItem*> items_;
};

class Container {
 public:
  virtual ~Container() = default;
  virtual HWND window() const = 0;
  virtual std::shared_ptr<Surface> surface() const = 0;
  // A child window joins; its place among the siblings follows tab_order.
  virtual void adopt(HWND child, int tab_order) = 0;
};

// Keeps child windows stacked (and so tabbed through) in tab order.
class TabOrder {
 public:
  void adopt(HWND child, int tab_order);

 private:
  struct Entry {
    int order;
    HWND window;
  };
  std::vector<Entry> entries_;
};

// Controls get their notifications (WM_COMMAND) and colour questions
// (WM_CTLCOLOR*) through their parent; the parent hands them on.
class ControlHandler {
 public:
  virtual ~ControlHandler() = default;
  virtual void on_command(WORD /*code*/) {}
  virtual HBRUSH on_color(HDC /*dc*/, UINT /*msg*/) { return nullptr; }

  static void attach(HWND control, ControlHandler* handler);
  static void detach(HWND control);
  static ControlHandler* of(HWND control);
};

// For a container's window procedure: true when msg was a control's.
bool route_to_control(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

RECT to_rect(const Rect& r);

}  // namespace rediv::platform::win32
