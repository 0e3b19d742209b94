#include "display/images.h"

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
    int n = FirstFreeImageNumber;
    // Numbers are reused once freed; the table is small, so a scan is cheap.
    while (Table().count(n))
        ++n;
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
