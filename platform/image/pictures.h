// Picture files into Image records and back: BMP read and written by our own code, PNG
// through libpng, JPEG through jpeg_decode. A file is recognised by its first bytes, never
// by its name, so a BMP saved as "x.png" reads back as the BMP it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/image.h"

namespace tav {

// A decoded picture: image holds opaque 0xRRGGBB pixels; alpha holds one byte per pixel
// (0 = see-through, 255 = opaque) only for files that carry an alpha channel, else it is
// empty.
struct Picture {
    Image image;
    std::vector<uint8_t> alpha;
};

// The largest side any decoder accepts unless told otherwise.
constexpr int PictureMaxSide = 8192;

// Decodes BMP (uncompressed 1, 4, 8, 24 and 32 bits per pixel, rows bottom-up or top-down),
// PNG or JPEG data held in memory. Sizes are checked against maxSide before any pixel
// memory is taken. false, with picture empty and why telling the fault, for anything else.
bool DecodePicture(const unsigned char *data, size_t size, Picture &picture,
                   int maxSide = PictureMaxSide, std::string *why = nullptr);
bool DecodeBmp(const unsigned char *data, size_t size, Picture &picture,
               int maxSide = PictureMaxSide, std::string *why = nullptr);
bool DecodePng(const unsigned char *data, size_t size, Picture &picture,
               int maxSide = PictureMaxSide, std::string *why = nullptr);

// Reads and decodes the file at path; false when it cannot be read or decoded.
bool ReadPictureFile(const std::string &path, Picture &picture, int maxSide = PictureMaxSide,
                     std::string *why = nullptr);

// A 24-bit BMP file (rows bottom-up, 2835 pixels per metre) of the picture's colours.
std::string EncodeBmp24(const Image &image);
// Writes EncodeBmp24 of image to path through a temporary file; false when it fails.
bool WriteBmpFile(const std::string &path, const Image &image);

} // namespace tav
