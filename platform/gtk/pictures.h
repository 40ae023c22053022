// The program's pictures as cairo surfaces and pixbufs.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace rediv::platform::gtk {

// The named picture, decoded once and kept for the run; null if unknown.
cairo_surface_t* picture_surface(const std::string& name);

// A new pixbuf of the named picture (for window icons); null if unknown.
GdkPixbuf* picture_pixbuf(const std::string& name);

}  // namespace rediv::platform::gtk
