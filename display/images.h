// The numbered pictures of the display: runtime images 0..4 have fixed numbers (the board
// pictures, the panel, the Display window's picture, the camera scene); every other picture
// (frame buffer, layer, BLIT buffers, sprite backgrounds, panel images, temporaries) takes a
// number handed out here. Pictures live until freed; the table lives for the whole run.
#pragma once
#include "platform/ui/image.h"

#include <cstdint>

namespace tav {

// The picture numbered n, or nullptr when there is none.
Image* FindImage(int n);
bool ImageExists(int n);
// Makes (or remakes) picture n: width x height filled with colour; sizes below 1 make nothing
// and give nullptr.
Image* CreateImage(int n, int width, int height, uint32_t colour = 0);
// Makes a picture under a fresh number (5 and up, never handed out before) and gives the
// number, 0 when it cannot be made.
int CreateNewImage(int width, int height, uint32_t colour = 0);
// Makes picture n a copy of picture source; false when source does not exist.
bool CopyImage(int n, int source);
void FreeImage(int n);

} // namespace tav

namespace tav {

// A new picture (fresh number) holding the rectangle (x, y, w, h) of picture source, which
// must lie inside it; 0 when it does not or the picture cannot be made.
int CreateImageFromRect(int source, int64_t x, int64_t y, int64_t w, int64_t h);
// The same from a picture record.
int CreateImageFromRect(const Image& source, int64_t x, int64_t y, int64_t w, int64_t h);

} // namespace tav
