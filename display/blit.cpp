// BLIT: copies within the draw target, the 64 numbered buffers (READ, LOAD, WRITE, CLOSE).
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "interpreter/expression.h"
#include "platform/image/pictures.h"

namespace tav {

// Slot 0 stays unused, because each statement checks for 1 to BlitBufferCount before indexing; a
// program's buffer number is the index itself.
int BlitBuffers[BlitBufferCount + 1] = {};

namespace {

int64_t ReadNumber() {
    return ClampCoord(RoundToInt64(EvaluateNumber()));
}

// "[#]b": a "#" before the number is skipped.
int64_t ReadBufferNumber() {
    AcceptToken("#");
    return RoundToInt64(EvaluateNumber());
}

// count values, each after the first preceded by a comma when one is there.
bool ReadValues(int64_t *values, int count) {
    // Stops at the first error, leaving the later entries unset. The callers' arrays start
    // uninitialised, so they must return on false before using them.
    for (int i = 0; i < count; ++i) {
        if (i)
            AcceptToken(",");
        values[i] = ReadNumber();
        if (ErrorPending)
            return false;
    }
    return true;
}

// The right and bottom edges are exclusive: on a panel 320 wide, x = 300 passes with w = 20 (320
// <= 320) and fails with w = 21. With no panel the width is 0, so no area passes.
bool OnPanel(int64_t x, int64_t y, int64_t w, int64_t h) {
    return x >= 0 && y >= 0 && w >= 1 && h >= 1 && x + w <= DisplayWidth && y + h <= DisplayHeight;
}

// Takes over image and frees the picture it replaces; 0 just empties the buffer. b is used as an
// index unchecked, so callers must have tested it for 1 to 64.
void StoreBuffer(int64_t b, int image) {
    if (BlitBuffers[b])
        FreeImage(BlitBuffers[b]);
    BlitBuffers[b] = image;
}

// BLIT READ [#]b, x, y, w, h
void BlitRead() {
    int64_t v[5];
    v[0] = ReadBufferNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    if (!ReadValues(v + 1, 4))
        return;
    // The whole statement is parsed before the buffer number and area are judged, so a syntax
    // error is reported ahead of a range error and nothing has changed by then.
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (v[0] < 1 || v[0] > BlitBufferCount) {
        RaiseError("BLIT: buffer number must be 1 to 64");
        return;
    }
    if (!OnPanel(v[1], v[2], v[3], v[4])) {
        RaiseError("BLIT READ: the area is outside the screen");
        return;
    }
    // The copy is made before the old picture is released: when it fails and gives 0, the buffer
    // keeps what it held.
    if (const int copy = CreateImageFromRect(DrawTarget, v[1], v[2], v[3], v[4]))
        StoreBuffer(v[0], copy);
}

// BLIT WRITE [#]b, x, y [, flags]
void BlitWrite() {
    int64_t v[3];
    v[0] = ReadBufferNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    if (!ReadValues(v + 1, 2))
        return;
    int64_t flags = 0;
    ParseOptionalInteger(flags);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // The range test has to come first, since v[0] is then used as an index. A number outside 1 to
    // 64 ends in the same "is empty" error as a buffer never filled.
    const Image *buffer = (v[0] >= 1 && v[0] <= BlitBufferCount && BlitBuffers[v[0]])
                              ? FindImage(BlitBuffers[v[0]])
                              : nullptr;
    if (!buffer) {
        RaiseError(u"BLIT WRITE: buffer " + DecimalText(v[0]) +
                   u" is empty (BLIT READ it first)");
        return;
    }
    Image *target = FindImage(DrawTarget);
    // Bit 0 mirrors across, bit 1 mirrors down and bit 2 leaves out the transparent colour. Higher
    // bits are ignored, so flags 8 is still a plain block copy.
    if (target && (flags & 7) == 0) {
        RasterBlit(*target, *buffer, v[1], v[2]);
    } else if (target) {
        // Mirrored and see-through: pixel by pixel, each one that falls off the panel skipped.
        const uint32_t key = DisplayColour(SpriteTransparentColour) & 0xFFFFFFu;
        const int w = buffer->Width, h = buffer->Height;
        for (int j = 0; j < h; ++j) {
            const int64_t y = v[2] + j;
            if (y < 0 || y >= DisplayHeight)
                continue;
            // Mirroring changes which source pixel is read, not where it lands, so the clipping
            // tests on x and y stay the same. With h = 8 and bit 1 set, j = 0 reads row 7 and j =
            // 7 reads row 0.
            const int sy = (flags & 2) ? h - 1 - j : j;
            for (int i = 0; i < w; ++i) {
                const int64_t x = v[1] + i;
                if (x < 0 || x >= DisplayWidth)
                    continue;
                const int sx = (flags & 1) ? w - 1 - i : i;
                const uint32_t colour = buffer->Pixels[size_t(sy) * size_t(w) + size_t(sx)];
                // Only the low 24 bits are compared. The key went through DisplayColour, so on a
                // monochrome panel a transparent colour other than black becomes white, and it is
                // the white pixels that are left out.
                if ((flags & 4) && (colour & 0xFFFFFFu) == key)
                    continue;
                RasterPlot(*target, x, y, colour);
            }
        }
    }
    DisplayChanged = 1;
}

// BLIT LOAD[BMP] [#]b, file$ [, x, y [, w, h]]
void BlitLoad() {
    const int64_t b = ReadBufferNumber();
    if (ErrorPending || !ExpectComma("Use BLIT LOAD #b, file$ [, x, y [, w, h]]"))
        return;
    const Text file = EvaluateString();
    if (ErrorPending)
        return;
    // A w or h still below 1 after parsing means "up to the picture's edge", which can't be worked
    // out until the file is loaded.
    int64_t x = 0, y = 0, w = 0, h = 0;
    if (AcceptToken(",")) {
        x = ReadNumber();
        AcceptToken(",");
        if (!ErrorPending)
            y = ReadNumber();
        if (!ErrorPending && AcceptToken(",")) {
            w = ReadNumber();
            AcceptToken(",");
            if (!ErrorPending)
                h = ReadNumber();
        }
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (b < 1 || b > BlitBufferCount) {
        RaiseError("BLIT: buffer number must be 1 to 64");
        return;
    }
    const Text name = WithDefaultExtension(file, u"bmp");
    Picture picture;
    if (!LoadProgramPicture(name, picture, u"File not found: " + name,
                            u"BLIT LOAD: Tavrino can't read " + name))
        return;
    const Image &image = picture.image;
    // In a picture 100 wide, x = 30 gives w = 70. An x of 100 gives w = 0, which the area test
    // below turns into an error.
    if (w < 1)
        w = image.Width - x;
    if (h < 1)
        h = image.Height - y;
    // The area is tested against the picture, not the panel, so a buffer may hold more than the
    // screen shows.
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > image.Width || y + h > image.Height) {
        RaiseError("BLIT LOAD: the area is outside the picture");
        return;
    }
    if (const int copy = CreateImageFromRect(image, x, y, w, h))
        StoreBuffer(b, copy);
}

// BLIT CLOSE [#]b: an empty or unknown buffer is ignored.
void BlitClose() {
    const int64_t b = ReadBufferNumber();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (b >= 1 && b <= BlitBufferCount && BlitBuffers[b])
        StoreBuffer(b, 0);
}

// BLIT x1, y1, x2, y2, w, h: the source must lie on the panel; the destination is clipped.
void BlitCopy() {
    // Order is x1, y1, x2, y2, w, h: the source test and the copy take elements 0, 1, 4 and 5, the
    // destination 2 and 3.
    int64_t v[6];
    if (!ReadValues(v, 6))
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!OnPanel(v[0], v[1], v[4], v[5])) {
        RaiseError("BLIT: the area is outside the screen");
        return;
    }
    Image *target = FindImage(DrawTarget);
    if (!target)
        return;
    // Going through a temporary picture keeps overlapping areas right: when a block moves 10
    // pixels to the right, no source pixel is read after it has been overwritten.
    const int copy = CreateImageFromRect(*target, v[0], v[1], v[4], v[5]);
    if (const Image *part = FindImage(copy))
        RasterBlit(*target, *part, v[2], v[3]);
    FreeImage(copy);
    DisplayChanged = 1;
}

} // namespace

void CmdBlit() {
    // Without one of the keywords the text is taken as the six numbers of a copy, so a misspelt
    // keyword is reported by the number parsing in BlitCopy.
    if (MatchKeyword("READ"))
        BlitRead();
    else if (MatchKeyword("WRITE"))
        BlitWrite();
    else if (MatchKeyword("LOADBMP") || MatchKeyword("LOAD"))
        BlitLoad();
    else if (MatchKeyword("CLOSE"))
        BlitClose();
    else
        BlitCopy();
}

} // namespace tav
