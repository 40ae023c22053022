// Per-widget CSS and the desktop's system colours.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/backend.h"

namespace rediv::platform::gtk {

// Adds the CSS to the widget and to every widget inside it (a check box's
// label, a combo box's entry and button), above the theme.
void apply_css(GtkWidget* widget, const std::string& css);

// 0xRRGGBB of a colour, system colours taken from the GTK theme; nullopt for
// "the control's own default".
std::optional<uint32_t> resolve_color(const platform::Color& color);
uint32_t system_color(platform::SysColor which);

// "selector { background-color: ...; background-image: none; }" or "" when
// the colour is the control's default.
std::string css_background(const std::string& selector, const platform::Color& color);

// A Pango font like the CSS font of the same control: the family with its
// fallback, the pixel size, the weight.
PangoFontDescription* new_font_description(const std::string& family, int height_px, bool bold);

// Stops every handler the owner connected to the widget or to a widget
// inside it.
void disconnect_handlers(GtkWidget* widget, void* owner);

}  // namespace rediv::platform::gtk
