/*
 * Converts the program's decoded RGBA pictures into cairo surfaces and keeps them in a map by
 * name. The first request for a name loads and converts it, and later requests return the stored
 * surface, which belongs to the map and is not the caller's to destroy. Pixbufs are built from
 * that surface at each call and belong to the caller.
 */
#include "platform/gtk/pictures.h"

#include <map>

#include "assets/pictures.h"

namespace rediv::platform::gtk {

namespace {

cairo_surface_t* to_surface(const assets::Image& image) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    const uint8_t* src = image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4;
    for (int x = 0; x < image.width; ++x, src += 4) {
      const uint32_t a = src[3];
      // ARGB32 wants colour already multiplied by alpha. Adding 127 rounds to nearest: 200 at
      // alpha 128 gives (25600 + 127) / 255 = 100.
      const auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (premultiply(src[0]) << 16) | (premultiply(src[1]) << 8) | premultiply(src[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

cairo_surface_t* picture_surface(const std::string& name) {
  static std::map<std::string, cairo_surface_t*> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  cairo_surface_t* surface = nullptr;
  auto image = assets::load(name);
  if (image && image->width > 0 && image->height > 0 &&
      image->rgba.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4) {
    surface = to_surface(*image);
  }
  // Null is stored too, so a name that failed is not loaded again.
  cache.emplace(name, surface);
  return surface;
}

GdkPixbuf* picture_pixbuf(const std::string& name) {
  cairo_surface_t* surface = picture_surface(name);
  if (!surface) return nullptr;
  return gdk_pixbuf_get_from_surface(surface, 0, 0, cairo_image_surface_get_width(surface),
                                     cairo_image_surface_get_height(surface));
}

}  // namespace rediv::platform::gtk
