#include "platform/gtk/canvas.h"

#include <algorithm>

#include "platform/gtk/canvas_widget.h"
#include "platform/gtk/captions.h"
#include "platform/gtk/pictures.h"
#include "platform/gtk/style.h"
#include "platform/gtk/text_utils.h"

namespace rediv::platform::gtk {

struct Canvas::Item {
  enum class Kind { Picture, Text } kind;
  platform::Rect bounds;
  bool visible = true;
  // Pictures.
  cairo_surface_t* surface = nullptr;
  bool stretch = false;
  // Labels: drawn unclipped, so what they cover is at least their text.
  std::string given;  // as the program set it
  int given_underline = -1;
  std::string text;   // as GTK takes it
  int underline = -1;
  uint32_t rgb = 0;
  PangoFontDescription* font = nullptr;
  bool auto_size = false;
  int text_width = 0;
  int text_height = 0;
  AtkObject* accessible = nullptr;

  ~Item() {
    if (font) pango_font_description_free(font);
  }
  platform::Rect covered() const {
    return {bounds.left, bounds.top, std::max(bounds.width, text_width), std::max(bounds.height, text_height)};
  }
};

namespace {

void set_rgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void fill(cairo_t* cr, int x, int y, int w, int h) {
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

constexpr uint32_t kBevelLight = 0xFFFFFF;
constexpr uint32_t kBevelShadow = 0xA0A0A0;

}  // namespace

Canvas::Canvas(int width, int height) : widget_(canvas_widget_new(this)), owned_(widget_) {
  g_object_ref_sink(owned_);
  gtk_widget_set_size_request(widget_, width, height);
  gtk_widget_show(widget_);
}

Canvas::~Canvas() {
  for (auto& item : items_) {
    if (item->accessible) {
      painted_text_detach(item->accessible);
      g_object_unref(item->accessible);
    }
  }
  if (widget_) canvas_widget_detach(widget_);
  g_object_unref(owned_);
}

void Canvas::set_size(int width, int height) {
  if (widget_) gtk_widget_set_size_request(widget_, width, height);
}

void Canvas::set_face(uint32_t fill_rgb, bool raised_bevel) {
  face_ = fill_rgb;
  raised_ = raised_bevel;
  if (widget_) gtk_widget_queue_draw(widget_);
}

Canvas::Item* Canvas::add_picture(const std::string& picture, const platform::Rect& bounds, bool stretch) {
  auto item = std::make_unique<Item>();
  item->kind = Item::Kind::Picture;
  item->bounds = bounds;
  item->surface = picture_surface(picture);
  item->stretch = stretch;
  items_.push_back(std::move(item));
  damage(*items_.back());
  return items_.back().get();
}

Canvas::Item* Canvas::add_text(const std::string& name, const platform::Rect& bounds, const platform::Font& font,
                               bool auto_size) {
  auto item = std::make_unique<Item>();
  item->kind = Item::Kind::Text;
  item->bounds = bounds;
  item->rgb = font.rgb;
  item->auto_size = auto_size;
  item->font = new_font_description(font.family, font.height_px, font.bold);
  item->accessible = painted_text_new(this, item.get(), name.c_str());
  Item* raw = item.get();
  items_.push_back(std::move(item));
  if (widget_) {
    AtkObject* parent = gtk_widget_get_accessible(widget_);
    atk_object_set_parent(raw->accessible, parent);
    g_signal_emit_by_name(parent, "children-changed::add", text_index(raw), raw->accessible);
  }
  return raw;
}

void Canvas::set_text(Item* item, const std::string& text, int underline) {
  if (item->given == text && item->given_underline == underline) return;
  item->given = text;
  item->given_underline = underline;
  damage(*item);
  item->text = unix_line_breaks(text);
  item->underline = index_in_unix_line_breaks(text, underline);
  measure(*item);
  damage(*item);
  atk_object_set_name(item->accessible, text.c_str());
}

void Canvas::set_bounds(Item* item, const platform::Rect& bounds) {
  damage(*item);
  item->bounds = bounds;
  if (item->kind == Item::Kind::Text) measure(*item);
  damage(*item);
}

void Canvas::set_visible(Item* item, bool visible) {
  if (item->visible == visible) return;
  item->visible = visible;
  damage(*item);
  if (item->accessible) atk_object_notify_state_change(item->accessible, ATK_STATE_SHOWING, visible);
}

void Canvas::remove(Item* item) {
  auto found = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
  if (found == items_.end()) return;
  damage(*item);
  if (item->accessible) {
    if (widget_) {
      g_signal_emit_by_name(gtk_widget_get_accessible(widget_), "children-changed::remove", text_index(item),
                            item->accessible);
    }
    painted_text_detach(item->accessible);
    g_object_unref(item->accessible);
  }
  items_.erase(found);
}

void Canvas::measure(Item& item) const {
  item.text_width = item.text_height = 0;
  if (!widget_ || item.text.empty()) {
    if (item.auto_size) item.bounds.width = 0;
    return;
  }
  PangoLayout* layout = gtk_widget_create_pango_layout(widget_, item.text.c_str());
  pango_layout_set_font_description(layout, item.font);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  item.text_width = logical.width;
  item.text_height = logical.height;
  if (item.auto_size) {
    item.bounds.width = logical.width;
    item.bounds.height = logical.height;
  }
}

void Canvas::damage(const Item& item) const {
  if (!widget_) return;
  const platform::Rect r = item.covered();
  // A widget without a window of its own is redrawn in its parent window's
  // coordinates.
  GtkAllocation at;
  gtk_widget_get_allocation(widget_, &at);
  gtk_widget_queue_draw_area(widget_, at.x + r.left, at.y + r.top, r.width, r.height);
}

void Canvas::paint(cairo_t* cr) const {
  if (face_) {
    GtkAllocation size;
    gtk_widget_get_allocation(widget_, &size);
    set_rgb(cr, *face_);
    fill(cr, 0, 0, size.width, size.height);
    if (raised_) {
      set_rgb(cr, kBevelLight);
      fill(cr, 0, 0, size.width, 1);
      fill(cr, 0, 0, 1, size.height);
      set_rgb(cr, kBevelShadow);
      fill(cr, 0, size.height - 1, size.width, 1);
      fill(cr, size.width - 1, 0, 1, size.height);
    }
  }
  for (const auto& item : items_) {
    if (!item->visible) continue;
    const platform::Rect& b = item->bounds;
    cairo_save(cr);
    if (item->kind == Item::Kind::Picture && item->surface && b.width > 0 && b.height > 0) {
      cairo_rectangle(cr, b.left, b.top, b.width, b.height);
      cairo_clip(cr);
      cairo_translate(cr, b.left, b.top);
      if (item->stretch) {
        cairo_scale(cr, static_cast<double>(b.width) / cairo_image_surface_get_width(item->surface),
                    static_cast<double>(b.height) / cairo_image_surface_get_height(item->surface));
      }
      cairo_set_source_surface(cr, item->surface, 0, 0);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
    } else if (item->kind == Item::Kind::Text && !item->text.empty()) {
      PangoLayout* layout = gtk_widget_create_pango_layout(widget_, item->text.c_str());
      pango_layout_set_font_description(layout, item->font);
      PangoAttrList* attributes = new_underline_attributes(item->text, item->underline);
      pango_layout_set_attributes(layout, attributes);
      pango_attr_list_unref(attributes);
      set_rgb(cr, item->rgb);
      cairo_move_to(cr, b.left, b.top);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    cairo_restore(cr);
  }
}

std::vector<const Canvas::Item*> Canvas::texts() const {
  std::vector<const Item*> list;
  for (const auto& item : items_) {
    if (item->kind == Item::Kind::Text) list.push_back(item.get());
  }
  return list;
}

int Canvas::text_count() const { return static_cast<int>(texts().size()); }

AtkObject* Canvas::text_accessible(int index) const {
  const auto list = texts();
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]->accessible
                                                             : nullptr;
}

int Canvas::text_index(const Item* item) const {
  const auto list = texts();
  const auto found = std::find(list.begin(), list.end(), item);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

platform::Rect Canvas::bounds_of(const Item* item) const { return item->bounds; }

bool Canvas::shows(const Item* item) const { return item->visible && widget_ && gtk_widget_is_drawable(widget_); }

}  // namespace rediv::platform::gtk
