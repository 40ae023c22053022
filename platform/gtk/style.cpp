/*
 * Styles widget trees and turns the program's colours and fonts into what GTK and Pango take. CSS
 * and handler removal both walk a widget and its descendants, calling themselves through the
 * container's own iteration. Colours resolve in one place: unset stays unset, a plain one is used
 * as given, and a system one is looked up in the theme with a fixed fallback.
 */
#include "platform/gtk/style.h"

#include "platform/gtk/css_text.h"

namespace rediv::platform::gtk {

namespace {

void add_provider(GtkWidget* widget, gpointer provider) {
  // A provider added to a style context reaches that widget alone, not its children, hence the
  // walk.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Unlike foreach, forall also visits internal children, such as a combo box's button.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), add_provider, provider);
}

struct Disconnect {
  void* owner;
};

void disconnect_in(GtkWidget* widget, gpointer data) {
  // Matches on the user data alone, so it finds only handlers connected with the owner as their
  // data pointer.
  g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                       static_cast<Disconnect*>(data)->owner);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), disconnect_in, data);
}

uint32_t to_rgb(const GdkRGBA& c) {
  // Adding 0.5 rounds to nearest: 0.5 becomes 128.0, so 0x80.
  const auto channel = [](double v) { return static_cast<uint32_t>(v * 255.0 + 0.5) & 0xFFu; };
  return (channel(c.red) << 16) | (channel(c.green) << 8) | channel(c.blue);
}

}  // namespace

void apply_css(GtkWidget* widget, const std::string& css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error)) {
    g_warning("rediv: bad CSS (%s): %s", error->message, css.c_str());
    g_clear_error(&error);
  }
  add_provider(widget, provider);
  // Each style context holds its own reference by now.
  g_object_unref(provider);
}

uint32_t system_color(platform::SysColor which) {
  const char* name = "theme_bg_color";
  uint32_t fallback = 0xF0F0F0;
  switch (which) {
    case platform::SysColor::Window:
      name = "theme_base_color", fallback = 0xFFFFFF;
      break;
    case platform::SysColor::GrayText:
      name = "insensitive_fg_color", fallback = 0x6D6D6D;
      break;
    case platform::SysColor::ButtonFace:
    case platform::SysColor::None:
      break;
  }
  // The theme's colours, as any window of ours would see them.
  static GtkWidget* probe = [] {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The reference keeps the window, which is never shown, alive for the static pointer.
    g_object_ref_sink(window);
    return window;
  }();
  GdkRGBA rgba;
  if (gtk_style_context_lookup_color(gtk_widget_get_style_context(probe), name, &rgba)) return to_rgb(rgba);
  return fallback;
}

std::optional<uint32_t> resolve_color(const platform::Color& color) {
  if (!color.is_set) return std::nullopt;
  if (color.sys == platform::SysColor::None) return color.rgb & 0xFFFFFFu;
  return system_color(color.sys);
}

std::string css_background(const std::string& selector, const platform::Color& color) {
  const auto rgb = resolve_color(color);
  if (!rgb) return "";
  // A theme's background image would be painted over the colour.
  return selector + " { background-color: " + css_rgb(*rgb) + "; background-image: none; }\n";
}

PangoFontDescription* new_font_description(const std::string& family, int height_px, bool bold) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, pango_families(family).c_str());
  // Absolute sizes skip the DPI scaling of points and count in Pango units: 12 pixels is 12 * 1024
  // = 12288.
  pango_font_description_set_absolute_size(font, height_px * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return font;
}

void disconnect_handlers(GtkWidget* widget, void* owner) {
  Disconnect data{owner};
  disconnect_in(widget, &data);
}

}  // namespace rediv::platform::gtk
