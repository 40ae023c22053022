// Internal to rediv_assets: the picture files compiled into the library. The
// definition is generated at build time by embed.cmake.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace rediv::assets::detail {

struct EmbeddedFile {
  std::string_view name;
  std::span<const uint8_t> bytes;
};

std::span<const EmbeddedFile> embedded_files();

}  // namespace rediv::assets::detail
