/*
 * Looks a name up in a fixed table for its format, then in the embedded files for its bytes, so a
 * picture loads only if both know the name.
 */
#include "assets/pictures.h"

#include "assets/embedded.h"

namespace rediv::assets {
namespace {

enum class Format { Jpeg, Ico };

struct Picture {
  std::string_view name;
  Format format;
  // Must equal an entry's size exactly, or decode_ico gives nullopt; load ignores both sizes for
  // JPEG rows.
  int width;  // the ICO entry to load
  int height;
};

constexpr Picture kPictures[] = {
    {"parchment", Format::Jpeg, 424, 135},
    {"banner", Format::Jpeg, 424, 38},
    {"status", Format::Jpeg, 169, 21},
    {"pipe", Format::Ico, 81, 126},
    {"weapons", Format::Ico, 70, 105},
    {"icon", Format::Ico, 48, 48},
};

}  // namespace

std::span<const uint8_t> file_bytes(std::string_view name) {
  for (const detail::EmbeddedFile& f : detail::embedded_files()) {
    if (f.name == name) return f.bytes;
  }
  return {};
}

std::optional<Image> load(std::string_view name) {
  for (const Picture& p : kPictures) {
    if (p.name != name) continue;
    const std::span<const uint8_t> bytes = file_bytes(name);
    // Empty means the name has no embedded file or the file has no bytes.
    if (bytes.empty()) return std::nullopt;
    return p.format == Format::Jpeg ? decode_jpeg(bytes) : decode_ico(bytes, p.width, p.height);
  }
  return std::nullopt;
}

}  // namespace rediv::assets
