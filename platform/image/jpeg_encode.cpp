/*
 * Turns a 0xRRGGBB picture into JPEG bytes in memory. EncodeJpeg checks the picture, owns the row
 * buffer and copies the result out, while EncodeInto drives libjpeg one row at a time. A fatal
 * libjpeg fault leaves EncodeInto by longjmp, so the row's std::string lives in the caller, where
 * its destructor still runs.
 */
#include "platform/image/jpeg_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace tav {
namespace {

struct JpegErrorManager {
  // Must stay the first member: JpegErrorExit casts libjpeg's pointer to base back to the whole
  // struct.
  jpeg_error_mgr base;
  std::jmp_buf back;
};

// A fatal libjpeg fault jumps back to the encoder, which gives it up as a status.
void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->back, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// The part that may be left by a jump holds only plain values; buffer (malloc'ed by
// libjpeg) and row belong to the caller either way.
bool EncodeInto(const Image& image, int quality, unsigned char*& buffer, unsigned long& size,
                unsigned char* row, JpegErrorManager& errors) {
  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegErrorExit;
  errors.base.emit_message = JpegQuiet;
  // Set before jpeg_create_compress, which can already raise a fault; the zeroed info lets
  // jpeg_destroy_compress run even when nothing was created yet.
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(image.Width);
  info.image_height = JDIMENSION(image.Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the source
    // row.
    const uint32_t* pixels = image.Pixels.data() + size_t(info.next_scanline) * size_t(image.Width);
    for (int x = 0; x < image.Width; ++x) {
      row[3 * x] = (unsigned char)(pixels[x] >> 16);
      row[3 * x + 1] = (unsigned char)(pixels[x] >> 8);
      row[3 * x + 2] = (unsigned char)pixels[x];
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes out what is still pending and stores the final length in size, so EncodeJpeg copies the
  // data only after success.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

} // namespace

bool EncodeJpeg(const Image& image, int quality, std::string& out) {
  out.clear();
  // EncodeInto reads rows through a bare pointer, so the pixel count has to match the sides
  // exactly.
  if (image.Width < 1 || image.Height < 1 ||
      image.Pixels.size() != size_t(image.Width) * size_t(image.Height))
    return false;
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::string row(size_t(image.Width) * 3, '\0');
  JpegErrorManager errors;
  const bool ok = EncodeInto(image, quality, buffer, size,
                             reinterpret_cast<unsigned char*>(row.data()), errors);
  if (ok && buffer) out.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return ok && !out.empty();
}

} // namespace tav
