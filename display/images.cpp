/*
 * Keeps pictures in one table keyed by number, which owns them; callers hold numbers or borrowed
 * pointers. A pointer from FindImage is valid only until its number is freed, remade or copied
 * over. Fresh numbers come from a counter that only goes up, and rectangle copies are built on top
 * of it.
 */
#include "display/images.h"

#include <algorithm>
#include <map>
#include <memory>

namespace tav {

namespace {

constexpr int FirstFreeImageNumber = 5;

std::map<int, std::unique_ptr<Image>>& Table() {
    static std::map<int, std::unique_ptr<Image>> table;
    return table;
}

} // namespace

Image* FindImage(int n) {
    auto it = Table().find(n);
    return it == Table().end() ? nullptr : it->second.get();
}

bool ImageExists(int n) { return FindImage(n) != nullptr; }

Image* CreateImage(int n, int width, int height, uint32_t colour) {
    // The old picture goes before the size check, so a size below 1 leaves number n empty.
    FreeImage(n);
    if (width < 1 || height < 1)
        return nullptr;
    auto image = std::make_unique<Image>();
    image->Width = width;
    image->Height = height;
    image->Pixels.assign(size_t(width) * size_t(height), colour);
    Image* result = image.get();
    Table()[n] = std::move(image);
    return result;
}

int CreateNewImage(int width, int height, uint32_t colour) {
    if (width < 1 || height < 1)
        return 0;
    // A number is never handed out twice: whoever still holds the number of a freed
    // picture (a sprite drawn on a closed frame buffer) finds nothing, never a newer one.
    static int next = FirstFreeImageNumber;
    // Steps over numbers already filled by CreateImage or CopyImage.
    while (Table().count(next))
        ++next;
    const int n = next++;
    return CreateImage(n, width, height, colour) ? n : 0;
}

bool CopyImage(int n, int source) {
    Image* src = FindImage(source);
    if (!src)
        return false;
    if (n == source)
        return true;
    auto copy = std::make_unique<Image>(*src);
    Table()[n] = std::move(copy);
    return true;
}

void FreeImage(int n) { Table().erase(n); }

} // namespace tav

namespace tav {

int CreateImageFromRect(const Image& source, int64_t x, int64_t y, int64_t w, int64_t h) {
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > source.Width || y + h > source.Height)
        return 0;
    // Adding an entry does not move the other pictures, so the source reference stays valid even
    // when it belongs to the table.
    const int n = CreateNewImage(int(w), int(h));
    Image* image = FindImage(n);
    if (!image)
        return 0;
    for (int64_t row = 0; row < h; ++row) {
        // Rows are stored one after another: in a 320-wide source, x 10 and y 2 start at pixel
        // 650.
        const uint32_t* from = source.Pixels.data() + size_t(y + row) * size_t(source.Width) + size_t(x);
        std::copy(from, from + w, image->Pixels.data() + size_t(row) * size_t(w));
    }
    return n;
}

int CreateImageFromRect(int source, int64_t x, int64_t y, int64_t w, int64_t h) {
    const Image* image = FindImage(source);
    return image ? CreateImageFromRect(*image, x, y, w, h) : 0;
}

} // namespace tav
