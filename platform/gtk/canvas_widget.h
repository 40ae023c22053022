// The GTK side of a Canvas: a window-less widget that paints it, and the
// accessibility objects of its labels.
#pragma once

#include <gtk/gtk.h>

namespace rediv::platform::gtk {

class Canvas;

GtkWidget* canvas_widget_new(Canvas* canvas);
// The widget stops painting the canvas (which is going away).
void canvas_widget_detach(GtkWidget* widget);

// One label's accessibility object; detach it when the label goes away.
AtkObject* painted_text_new(Canvas* canvas, const void* item, const char* accessible_id);
void painted_text_detach(AtkObject* object);

}  // namespace rediv::platform::gtk
