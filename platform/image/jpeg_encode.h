// Pictures into JPEG files, through libjpeg.
#pragma once
#include <string>

#include "platform/ui/image.h"

namespace tav {

// The picture as baseline JPEG data (24-bit colour) at quality 1 to 100; false, with out
// empty, when libjpeg fails or the picture is empty.
bool EncodeJpeg(const Image& image, int quality, std::string& out);

} // namespace tav
