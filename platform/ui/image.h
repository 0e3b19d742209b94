// A picture as the rest of Tavrino draws it: 32-bit pixels, row by row from the top left.
// A pixel is 0xRRGGBB, or 0xAARRGGBB with alpha 0 (transparent) or 255 (opaque). A picture
// whose pixels all have a top byte of 0 is plain 0xRRGGBB and wholly opaque; once any pixel
// carries 0xFF there, the pixels with a top byte of 0 are the transparent ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tav {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // Width * Height, row-major
};

// A new picture filled with one colour (0 x 0 for a size below 1).
Image MakeImage(int width, int height, uint32_t colour = 0);

// The pixel at (x, y), or 0 outside the picture.
uint32_t ImagePixel(const Image& image, int x, int y);

// Sets a pixel; points outside the picture are ignored.
void SetImagePixel(Image& image, int x, int y, uint32_t colour);

// True when some pixel carries 0xFF in its top byte (the picture uses transparency).
bool ImageHasAlpha(const Image& image);

} // namespace tav
