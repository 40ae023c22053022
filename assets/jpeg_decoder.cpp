// JPEG decoding with libjpeg (libjpeg-turbo on Linux; any libjpeg 8+ API with
// jpeg_mem_src on Windows). libjpeg reports errors through error_exit, which
// must not return: it longjmps back to decode_into(), and corrupt-data
// warnings (a truncated file, a bad Huffman code) are treated as errors too.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <optional>
#include <span>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "assets/pictures.h"

namespace rediv::assets {
namespace {

constexpr JDIMENSION kMaxSide = 16384;
constexpr size_t kMaxPixels = size_t{1} << 24;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so a j_common_ptr's err points at the whole
  std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  if (level < 0) on_error(cinfo);  // a corrupt-data warning: give up
}

void on_output(j_common_ptr) {}  // never print

// The only frame that calls setjmp. It owns no objects with destructors and
// changes no local that is read after a longjmp: everything it fills lives in
// the caller (cinfo, out), so a jump leaves nothing half-destroyed.
bool decode_into(jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data,
                 unsigned long size, Image& out) {
  if (setjmp(err.jump) != 0) return false;
  jpeg_create_decompress(&cinfo);
  // Older libjpeg APIs take a non-const buffer; none of them writes to it.
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide ||
      cinfo.image_height > kMaxSide ||
      size_t{cinfo.image_width} * cinfo.image_height > kMaxPixels) {
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) return false;

  const size_t w = cinfo.output_width;
  const size_t h = cinfo.output_height;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.rgba.assign(w * h * 4, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each row is decoded as RGB into the start of its RGBA row, then spread
    // out in place from the right.
    uint8_t* row = out.rgba.data() + size_t{cinfo.output_scanline} * w * 4;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
    for (size_t x = w; x-- > 0;) {
      const uint8_t r = row[x * 3];
      const uint8_t g = row[x * 3 + 1];
      const uint8_t b = row[x * 3 + 2];
      row[x * 4] = r;
      row[x * 4 + 1] = g;
      row[x * 4 + 2] = b;
      row[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<Image> decode_jpeg(std::span<const uint8_t> data) {
  if (data.size() < 4) return std::nullopt;
  if constexpr (sizeof(size_t) > sizeof(unsigned long)) {
    if (data.size() > static_cast<size_t>(static_cast<unsigned long>(-1))) return std::nullopt;
  }
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_error;
  err.pub.emit_message = on_message;
  err.pub.output_message = on_output;

  Image img;
  bool ok = false;
  try {
    ok = decode_into(cinfo, err, data.data(), static_cast<unsigned long>(data.size()), img);
  } catch (...) {  // std::bad_alloc from the picture buffer
    ok = false;
  }
  jpeg_destroy_decompress(&cinfo);  // safe after any failure, even in create
  if (!ok) return std::nullopt;
  return img;
}

}  // namespace rediv::assets
