#include "platform/gtk/canvas_widget.h"

#include <gtk/gtk-a11y.h>

#include "platform/gtk/canvas.h"

using rediv::platform::gtk::Canvas;

namespace {

// --- The widget ---------------------------------------------------------

struct RedivCanvas {
  GtkWidget parent;
  Canvas* canvas;
};
struct RedivCanvasClass {
  GtkWidgetClass parent_class;
};

GType rediv_canvas_accessible_get_type();

G_DEFINE_TYPE(RedivCanvas, rediv_canvas, GTK_TYPE_WIDGET)

RedivCanvas* as_canvas(GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_CAST(widget, rediv_canvas_get_type(), RedivCanvas); }

gboolean rediv_canvas_draw(GtkWidget* widget, cairo_t* cr) {
  if (Canvas* canvas = as_canvas(widget)->canvas) canvas->paint(cr);
  return FALSE;
}

void rediv_canvas_destroy(GtkWidget* widget) {
  RedivCanvas* self = as_canvas(widget);
  if (self->canvas) self->canvas->widget_destroyed();
  self->canvas = nullptr;
  GTK_WIDGET_CLASS(rediv_canvas_parent_class)->destroy(widget);
}

void rediv_canvas_class_init(RedivCanvasClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->draw = rediv_canvas_draw;
  widget_class->destroy = rediv_canvas_destroy;
  gtk_widget_class_set_accessible_type(widget_class, rediv_canvas_accessible_get_type());
  gtk_widget_class_set_accessible_role(widget_class, ATK_ROLE_PANEL);
}

void rediv_canvas_init(RedivCanvas* self) {
  self->canvas = nullptr;
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
}

// --- Its accessibility object: the labels are its children ---------------

struct RedivCanvasAccessible {
  GtkWidgetAccessible parent;
};
struct RedivCanvasAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

G_DEFINE_TYPE(RedivCanvasAccessible, rediv_canvas_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

Canvas* canvas_of(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  return widget ? as_canvas(widget)->canvas : nullptr;
}

gint canvas_accessible_n_children(AtkObject* accessible) {
  Canvas* canvas = canvas_of(accessible);
  return canvas ? canvas->text_count() : 0;
}

AtkObject* canvas_accessible_ref_child(AtkObject* accessible, gint index) {
  Canvas* canvas = canvas_of(accessible);
  if (!canvas || index < 0 || index >= canvas->text_count()) return nullptr;
  AtkObject* child = canvas->text_accessible(index);
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

void rediv_canvas_accessible_class_init(RedivCanvasAccessibleClass* klass) {
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
  atk_class->get_n_children = canvas_accessible_n_children;
  atk_class->ref_child = canvas_accessible_ref_child;
}

void rediv_canvas_accessible_init(RedivCanvasAccessible*) {}

// --- One painted label --------------------------------------------------

struct RedivPaintedText {
  AtkObject parent;
  Canvas* canvas;
  const void* item;
};
struct RedivPaintedTextClass {
  AtkObjectClass parent_class;
};

void painted_text_component_init(AtkComponentIface* iface);

G_DEFINE_TYPE_WITH_CODE(RedivPaintedText, rediv_painted_text, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, painted_text_component_init))

RedivPaintedText* as_text(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, rediv_painted_text_get_type(), RedivPaintedText);
}

const Canvas::Item* item_of(RedivPaintedText* self) { return static_cast<const Canvas::Item*>(self->item); }

AtkStateSet* painted_text_ref_state_set(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(rediv_painted_text_parent_class)->ref_state_set(object);
  RedivPaintedText* self = as_text(object);
  if (!self->canvas) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  atk_state_set_add_state(states, ATK_STATE_ENABLED);
  if (self->canvas->shows(item_of(self))) {
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  return states;
}

gint painted_text_index_in_parent(AtkObject* object) {
  RedivPaintedText* self = as_text(object);
  return self->canvas ? self->canvas->text_index(item_of(self)) : -1;
}

void painted_text_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                          AtkCoordType coords) {
  *x = *y = *width = *height = 0;
  RedivPaintedText* self = as_text(component);
  if (!self->canvas || !self->canvas->widget()) return;
  GtkWidget* widget = self->canvas->widget();
  const rediv::platform::Rect r = self->canvas->bounds_of(item_of(self));
  *width = r.width;
  *height = r.height;
  if (coords == ATK_XY_PARENT) {
    *x = r.left;
    *y = r.top;
    return;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int in_top_x = 0, in_top_y = 0;
  gtk_widget_translate_coordinates(widget, toplevel, r.left, r.top, &in_top_x, &in_top_y);
  *x = in_top_x;
  *y = in_top_y;
  if (coords == ATK_XY_SCREEN && gtk_widget_get_window(toplevel)) {
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &origin_x, &origin_y);
    *x += origin_x;
    *y += origin_y;
  }
}

void painted_text_component_init(AtkComponentIface* iface) { iface->get_extents = painted_text_extents; }

void rediv_painted_text_class_init(RedivPaintedTextClass* klass) {
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
  atk_class->ref_state_set = painted_text_ref_state_set;
  atk_class->get_index_in_parent = painted_text_index_in_parent;
}

void rediv_painted_text_init(RedivPaintedText* self) {
  self->canvas = nullptr;
  self->item = nullptr;
}

}  // namespace

namespace rediv::platform::gtk {

GtkWidget* canvas_widget_new(Canvas* canvas) {
  auto* widget = GTK_WIDGET(g_object_new(rediv_canvas_get_type(), nullptr));
  as_canvas(widget)->canvas = canvas;
  return widget;
}

void canvas_widget_detach(GtkWidget* widget) { as_canvas(widget)->canvas = nullptr; }

AtkObject* painted_text_new(Canvas* canvas, const void* item, const char* accessible_id) {
  auto* object = ATK_OBJECT(g_object_new(rediv_painted_text_get_type(), nullptr));
  RedivPaintedText* self = as_text(object);
  self->canvas = canvas;
  self->item = item;
  atk_object_set_role(object, ATK_ROLE_LABEL);
  atk_object_set_accessible_id(object, accessible_id);
  return object;
}

void painted_text_detach(AtkObject* object) {
  RedivPaintedText* self = as_text(object);
  self->canvas = nullptr;
  self->item = nullptr;
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

}  // namespace rediv::platform::gtk
