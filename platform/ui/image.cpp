/*
 * Makes pictures and reads or writes single pixels, checking coordinates against Width and Height
 * so the row-major index stays inside Pixels.
 */
#include "platform/ui/image.h"

namespace tav {

Image MakeImage(int width, int height, uint32_t colour) {
    Image image;
    if (width < 1 || height < 1)
        return image;
    image.Width = width;
    image.Height = height;
    // Widened before multiplying, as an int product could overflow for large sizes.
    image.Pixels.assign(size_t(width) * size_t(height), colour);
    return image;
}

uint32_t ImagePixel(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height)
        return 0;
    // In a picture 10 wide, (3, 2) is index 2 * 10 + 3 = 23.
    return image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
}

void SetImagePixel(Image& image, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height)
        return;
    image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] = colour;
}

bool ImageHasAlpha(const Image& image) {
    for (uint32_t p : image.Pixels)
        if ((p >> 24) == 0xFF)
            return true;
    return false;
}

} // namespace tav
