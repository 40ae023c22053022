#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

NativeControl::NativeControl(GtkWidget* widget, std::shared_ptr<ChildArea> area, const platform::ControlSpec& control)
    : widget_(widget), area_(std::move(area)) {
  g_object_ref_sink(widget_);
  area_->put(widget_, control.bounds);
  if (!control.takes_focus) {
    gtk_widget_set_can_focus(widget_, FALSE);
    gtk_widget_set_focus_on_click(widget_, FALSE);
  }
  area_->set_tab_stop(widget_, control.takes_focus ? control.tab_order : -1);
  // Assistive technology finds the control by its name.
  atk_object_set_accessible_id(gtk_widget_get_accessible(widget_), control.name.c_str());
  gtk_widget_show(widget_);
}

NativeControl::~NativeControl() {
  area_->set_tab_stop(widget_, -1);
  gtk_widget_destroy(widget_);
  g_object_unref(widget_);
}

void NativeControl::set_bounds(const platform::Rect& bounds) { area_->move(widget_, bounds); }

void NativeControl::set_visible(bool visible) { gtk_widget_set_visible(widget_, visible); }


}  // namespace rediv::platform::gtk
