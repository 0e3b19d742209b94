// JPEG pictures into Image records, through libjpeg.
#pragma once
#include <cstddef>
#include <string>

#include "platform/ui/image.h"

namespace tav {

// Decodes a whole JPEG file held in memory into an opaque 0xRRGGBB picture (grey and CMYK
// files are turned into RGB). false, with image left empty and why saying what went wrong,
// for data that is not a JPEG picture or is cut short, or whose sides exceed maxSide (checked
// before any pixel memory is taken).
bool DecodeJpeg(const unsigned char* data, size_t size, Image& image, std::string* why = nullptr,
                unsigned maxSide = 16384);

} // namespace tav
