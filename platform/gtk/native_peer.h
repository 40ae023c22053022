// A windowed control: one GTK widget placed in its parent's child area.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/backend.h"
#include "platform/gtk/child_area.h"

namespace rediv::platform::gtk {

class NativeControl {
 public:
  // Takes a reference on the widget, puts it at control.bounds, gives it its tab
  // stop (or no focus at all when the control says so) and shows it.
  NativeControl(GtkWidget* widget, std::shared_ptr<ChildArea> area, const platform::ControlSpec& control);
  ~NativeControl();
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;

  GtkWidget* widget() const { return widget_; }
  void set_bounds(const platform::Rect& bounds);
  void set_visible(bool visible);

 private:
  GtkWidget* widget_;
  std::shared_ptr<ChildArea> area_;
};

template <class Interface>
class WidgetPeer : public Interface {
 public:
  void set_bounds(const platform::Rect& bounds) override { native_.set_bounds(bounds); }
  void set_visible(bool visible) override { native_.set_visible(visible); }

 protected:
  WidgetPeer(GtkWidget* widget, std::shared_ptr<ChildArea> area, const platform::ControlSpec& control)
      : native_(widget, std::move(area), control) {}
  GtkWidget* widget() const { return native_.widget(); }

 private:
  NativeControl native_;
};

}  // namespace rediv::platform::gtk
