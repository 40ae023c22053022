// The program's pictures, embedded in the program, and their decoders.
//
// The picture files live in assets/ (drawn by assets/draw_pictures.py) and
// are compiled into the library at build time. Nothing here depends on a
// desktop toolkit: backends turn an Image into their own bitmap type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rediv::assets {

struct Image { int width = 0; int height = 0; std::vector<uint8_t> rgba; };  // top-down rows, straight (non-premultiplied) alpha

// The raw bytes of an embedded picture file: "parchment", "banner", "status"
// (JPEG), "pipe", "weapons" and "icon" (the program icon, RedivBot.ico:
// 16, 20, 24, 32, 40, 48 and 64 px squares). Empty if the name is unknown.
// The bytes live as long as the program.
std::span<const uint8_t> file_bytes(std::string_view name);

// The decoded picture: for the JPEGs the whole picture; for the ICO files the
// entry of the picture's own size: pipe 81x126, weapons 70x105, icon 48x48.
// nullopt if the name is unknown.
std::optional<Image> load(std::string_view name);

// Decodes a JPEG with libjpeg into RGBA (alpha 255). Any libjpeg error or
// corrupt-data warning (e.g. truncated data) gives nullopt; never exits.
std::optional<Image> decode_jpeg(std::span<const uint8_t>);

// Decodes the entry of exactly want_w x want_h pixels (the deepest colour if
// there are several) of a Windows .ico file. Supports BMP entries of 1, 4, 8,
// 24 and 32 bits per pixel with their AND mask (32-bit entries use their
// alpha channel, or the mask when all alpha is zero); PNG entries are not
// supported. Malformed or truncated input, or no entry of that size, gives
// nullopt.
std::optional<Image> decode_ico(std::span<const uint8_t>, int want_w, int want_h);

}  // namespace rediv::assets
