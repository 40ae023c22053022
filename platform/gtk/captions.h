// Captions of buttons and check boxes, with the accelerator underlined.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace rediv::platform::gtk {

void set_caption(GtkButton* button, const std::string& shown, int underline);

// Attributes underlining the character at that byte index (none for -1).
PangoAttrList* new_underline_attributes(const std::string& shown, int underline);

}  // namespace rediv::platform::gtk
