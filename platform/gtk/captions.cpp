#include "platform/gtk/captions.h"

#include "platform/gtk/text_utils.h"

namespace rediv::platform::gtk {

void set_caption(GtkButton* button, const std::string& shown, int underline) {
  // Setting the button's own label would replace its label widget, and with
  // it the font and colour given to that widget.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
  if (!GTK_IS_LABEL(child)) {
    gtk_button_set_label(button, shown.c_str());
    child = gtk_bin_get_child(GTK_BIN(button));
    if (!GTK_IS_LABEL(child)) return;
  }
  gtk_label_set_text(GTK_LABEL(child), shown.c_str());
  PangoAttrList* attributes = new_underline_attributes(shown, underline);
  gtk_label_set_attributes(GTK_LABEL(child), attributes);
  pango_attr_list_unref(attributes);
}

PangoAttrList* new_underline_attributes(const std::string& shown, int underline) {
  PangoAttrList* attributes = pango_attr_list_new();
  const size_t at = underline < 0 ? shown.size() : static_cast<size_t>(underline);
  if (const size_t length = utf8_char_length(shown, at); length > 0) {
    PangoAttribute* line = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    line->start_index = static_cast<guint>(at);
    line->end_index = static_cast<guint>(at + length);
    pango_attr_list_insert(attributes, line);
  }
  return attributes;
}

}  // namespace rediv::platform::gtk
