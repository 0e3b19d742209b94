#include "platform/image/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace tav {
namespace {

// libjpeg reports a fatal fault by calling error_exit, which must not return: it jumps
// back to the decoder, which gives the fault up as a status.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->back, 1);
}

// Warnings (a corrupt marker that libjpeg can step over) are not faults.
void JpegQuiet(j_common_ptr, int) {}

// The part that may be left by a jump: it holds only plain values, so nothing is skipped
// that would need its destructor run. rows (width x height x 3 or 4 bytes, CMYK when cmyk
// is set) is taken with malloc and belongs to the caller on success.
bool DecodeInto(const unsigned char* data, size_t size, unsigned& width, unsigned& height,
                unsigned char*& rows, bool& cmyk, JpegErrorManager& errors, unsigned maxSide) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegErrorExit;
  errors.base.emit_message = JpegQuiet;
  errors.message[0] = 0;
  rows = nullptr;
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    std::free(rows);
    rows = nullptr;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxSide ||
      info.image_height > maxSide) {
    std::snprintf(errors.message, sizeof errors.message, "picture size %ux%u refused",
                  unsigned(info.image_width), unsigned(info.image_height));
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK
                             ? JCS_CMYK
                             : JCS_RGB;
  jpeg_start_decompress(&info);
  width = info.output_width;
  height = info.output_height;
  const unsigned channels = unsigned(info.output_components);
  rows = static_cast<unsigned char*>(std::malloc(size_t(width) * height * channels));
  if (!rows) {
    std::snprintf(errors.message, sizeof errors.message, "out of memory");
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows + size_t(info.output_scanline) * width * channels;
    jpeg_read_scanlines(&info, &row, 1);
  }
  cmyk = info.out_color_space == JCS_CMYK;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

} // namespace

bool DecodeJpeg(const unsigned char* data, size_t size, Image& image, std::string* why,
                unsigned maxSide) {
  image = Image();
  if (!data || size < 4) {
    if (why) *why = "not a JPEG picture";
    return false;
  }
  JpegErrorManager errors;
  unsigned width = 0, height = 0;
  unsigned char* rows = nullptr;
  bool cmyk = false;
  if (!DecodeInto(data, size, width, height, rows, cmyk, errors, maxSide)) {
    if (why) *why = errors.message[0] ? errors.message : "not a JPEG picture";
    return false;
  }
  image.Width = int(width);
  image.Height = int(height);
  image.Pixels.resize(size_t(width) * height);
  const unsigned char* p = rows;
  for (uint32_t& pixel : image.Pixels) {
    unsigned r, g, b;
    if (cmyk) {
      // libjpeg gives Adobe's inverted CMYK: each channel is already 255 - ink.
      const unsigned k = p[3];
      r = p[0] * k / 255;
      g = p[1] * k / 255;
      b = p[2] * k / 255;
      p += 4;
    } else {
      r = p[0];
      g = p[1];
      b = p[2];
      p += 3;
    }
    pixel = (r << 16) | (g << 8) | b;
  }
  std::free(rows);
  return true;
}

} // namespace tav
