// The painted layer of a window or panel: its pictures and labels, drawn in
// the order they were made, beneath every windowed control. Each label is
// also an accessibility object carrying its text, so screen readers (and the
// end-to-end tests) can read what the window shows.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace rediv::platform::gtk {

class Canvas {
 public:
  struct Item;

  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Null once GTK has destroyed the widget along with its window.
  GtkWidget* widget() const { return widget_; }
  void set_size(int width, int height);

  // A panel's face: filled, with a one-pixel raised bevel if asked.
  void set_face(uint32_t fill_rgb, bool raised_bevel);

  Item* add_picture(const std::string& picture, const platform::Rect& bounds, bool stretch);
  Item* add_text(const std::string& name, const platform::Rect& bounds, const platform::Font& font,
                 bool auto_size);
  void set_text(Item* item, const std::string& text, int underline);
  void set_bounds(Item* item, const platform::Rect& bounds);
  void set_visible(Item* item, bool visible);
  void remove(Item* item);

  // Used by the widget and its accessibility objects.
  void paint(cairo_t* cr) const;
  int text_count() const;
  AtkObject* text_accessible(int index) const;
  int text_index(const Item* item) const;
  platform::Rect bounds_of(const Item* item) const;
  bool shows(const Item* item) const;
  void widget_destroyed() { widget_ = nullptr; }

 private:
  void damage(const Item& item) const;
  void measure(Item& item) const;
  std::vector<const Item*> texts() const;

  GtkWidget* widget_;
  GtkWidget* const owned_;  // our reference, kept until we go
  std::vector<std::unique_ptr<Item>> items_;
  std::optional<uint32_t> face_;
  bool raised_ = false;
};

}  // namespace rediv::platform::gtk
