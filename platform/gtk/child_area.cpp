#include "platform/gtk/child_area.h"

#include <algorithm>

namespace rediv::platform::gtk {

ChildArea::ChildArea(int width, int height)
    : fixed_(gtk_fixed_new()), canvas_(std::make_shared<Canvas>(width, height)) {
  g_object_ref_sink(fixed_);
  g_signal_connect(fixed_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<ChildArea*>(self)->destroyed_ = true;
                   }),
                   this);
  gtk_widget_set_size_request(fixed_, width, height);
  gtk_fixed_put(GTK_FIXED(fixed_), canvas_->widget(), 0, 0);
  gtk_widget_show(fixed_);
}

ChildArea::~ChildArea() {
  g_signal_handlers_disconnect_matched(fixed_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  g_object_unref(fixed_);
}

void ChildArea::set_size(int width, int height) {
  if (destroyed_) return;
  gtk_widget_set_size_request(fixed_, width, height);
  canvas_->set_size(width, height);
}

void ChildArea::put(GtkWidget* child, const platform::Rect& bounds) {
  if (destroyed_) return;
  gtk_widget_set_size_request(child, std::max(bounds.width, 0), std::max(bounds.height, 0));
  gtk_fixed_put(GTK_FIXED(fixed_), child, bounds.left, bounds.top);
}

void ChildArea::move(GtkWidget* child, const platform::Rect& bounds) {
  if (destroyed_ || gtk_widget_get_parent(child) != fixed_) return;
  gtk_widget_set_size_request(child, std::max(bounds.width, 0), std::max(bounds.height, 0));
  gtk_fixed_move(GTK_FIXED(fixed_), child, bounds.left, bounds.top);
}

void ChildArea::set_tab_stop(GtkWidget* child, int order) {
  stops_.erase(std::remove_if(stops_.begin(), stops_.end(), [child](const TabStop& s) { return s.widget == child; }),
               stops_.end());
  if (order >= 0) stops_.push_back({order, next_seq_++, child});
  std::stable_sort(stops_.begin(), stops_.end(), [](const TabStop& a, const TabStop& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  apply_focus_chain();
}

void ChildArea::apply_focus_chain() {
  if (destroyed_) return;
  GList* chain = nullptr;
  for (const auto& stop : stops_) chain = g_list_append(chain, stop.widget);
  // The deprecation points at GTK 4's different focus model; in GTK 3 this
  // is the way to give a container its own tab order.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed_), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

std::shared_ptr<ChildArea> child_area_of(platform::Peer* parent) {
  auto* container = dynamic_cast<Container*>(parent);
  return container ? container->child_area() : nullptr;
}

}  // namespace rediv::platform::gtk
