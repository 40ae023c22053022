// The client area of a window or panel: a GtkFixed holding its painted layer
// first (so that layer lies beneath everything) and then its windowed
// controls at their pixel bounds, in the tab order the program asks for.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/gtk/canvas.h"

namespace rediv::platform::gtk {

class ChildArea {
 public:
  ChildArea(int width, int height);
  ~ChildArea();
  ChildArea(const ChildArea&) = delete;
  ChildArea& operator=(const ChildArea&) = delete;

  GtkWidget* widget() const { return fixed_; }
  const std::shared_ptr<Canvas>& canvas() const { return canvas_; }
  void set_size(int width, int height);

  void put(GtkWidget* child, const platform::Rect& bounds);
  void move(GtkWidget* child, const platform::Rect& bounds);
  // A negative order takes the child out of tabbing.
  void set_tab_stop(GtkWidget* child, int order);

 private:
  void apply_focus_chain();

  struct TabStop {
    int order;
    unsigned seq;
    GtkWidget* widget;
  };
  GtkWidget* fixed_;
  bool destroyed_ = false;
  std::shared_ptr<Canvas> canvas_;
  std::vector<TabStop> stops_;
  unsigned next_seq_ = 0;
};

// A peer that holds other controls (a window or a panel).
class Container {
 public:
  virtual ~Container() = default;
  virtual std::shared_ptr<ChildArea> child_area() = 0;
};

// The child area of a parent peer; null if the parent holds no controls.
std::shared_ptr<ChildArea> child_area_of(platform::Peer* parent);

}  // namespace rediv::platform::gtk
