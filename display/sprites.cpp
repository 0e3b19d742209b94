// SPRITE and SPRITE( ): 64 numbered pictures taken from the screen, a picture file, an
// integer array or a sprite file, shown over the draw target with the pixels they cover
// kept for hiding, moved, scrolled, checked for collisions and panel edges, and the
// sprite interrupt raised.
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "platform/image/pictures.h"
#include "core/run_state.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace tav {

// Runs SPRITE statements through CmdSprite, which picks the routine that parses the arguments and
// then acts on a shared table of records. Drawing on and off the target comes down to two
// functions: ShowSprite saves what lies beneath, paints the pixels and notes collisions, and
// HideSprite paints the saved pixels back. A saved background can contain older sprites, so code
// that lifts several sprites hides the newest first and shows the oldest first again, going by
// their show numbers. FuncSprite answers queries from the same records. Sprite n sits at index n,
// so entry 0 stays unused.
SpriteRecord SpriteTable[SpriteCount + 1];
// ShowSprite adds 1 before it takes a number, so of two showing sprites the one with the larger
// number was shown later.
int64_t SpriteShowCounter = 0;
// Holds a colour, not a palette index; SET TRANSPARENT converts its argument first. Pixels are
// compared with it while drawing, so a change does not alter pictures already on the target.
int64_t SpriteTransparentColour = 0;
// Written by HIDE ALL and used up by RESTORE. The oldest sprite comes first, and each number is
// followed by a comma, as ListNumbers needs.
Text HiddenSpriteList;
// The sprite whose showing last raised the interrupt, for SPRITE(S). A later one overwrites it.
int64_t LastSpriteInterrupt = 0;

namespace {

constexpr std::string_view SpriteUsage =
    "Use SPRITE READ | WRITE | SHOW | HIDE | RESTORE | MOVE | NEXT | SCROLL | COPY | SWAP | "
    "CLOSE | LOADARRAY | LOADBMP | LOADPNG | INTERRUPT | SET TRANSPARENT";

// Clamping after rounding keeps later sums such as x + width from overflowing.
int64_t ReadNumber() {
    return ClampCoord(RoundToInt64(EvaluateNumber()));
}

// [#]n, 1 to 64; 0 after an error.
int ParseSpriteNumber() {
    SkipBlanks();
    AcceptToken("#");
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return 0;
    // Callers index SpriteTable with the result and do not check it again, so the range test has
    // to stay here.
    if (n < 1 || n > SpriteCount) {
        RaiseError("SPRITE: number must be 1 to 64");
        return 0;
    }
    return int(n);
}

// Having pixels is what makes a sprite exist; FreeSprite clears them and so turns the number back
// into an empty one.
bool Empty(int n) {
    return SpriteTable[n].pixels.empty();
}

Text EmptyMessage(int n) {
    return u"SPRITE " + DecimalText(n) + u" is empty (SPRITE READ / LOAD it first)";
}

// The numbers in a "3,7," list.
std::vector<int> ListNumbers(std::u16string_view list) {
    // A number is stored when its comma arrives, so "3,7," gives 3 and 7, while "3,7" would lose
    // the 7. An empty list gives no numbers.
    std::vector<int> numbers;
    int64_t value = 0;
    bool any = false;
    for (char16_t c : list) {
        if (c >= u'0' && c <= u'9') {
            // The cap keeps the value within int however many digits follow.
            value = std::min<int64_t>(value * 10 + (c - u'0'), 1000000);
            any = true;
        } else if (c == u',') {
            if (any)
                numbers.push_back(int(value));
            value = 0;
            any = false;
        }
    }
    return numbers;
}

// Showing sprites by show number, newest or oldest first.
std::vector<int> SpriteOrderList(bool newestFirst) {
    // The result is a snapshot, so callers can hide and show sprites, which changes the flags and
    // show numbers, while they loop over it.
    std::vector<int> list;
    for (int i = 1; i <= SpriteCount; ++i)
        if (SpriteTable[i].showing)
            list.push_back(i);
    std::sort(list.begin(), list.end(), [newestFirst](int a, int b) {
        return newestFirst ? SpriteTable[a].showNumber > SpriteTable[b].showNumber
                           : SpriteTable[a].showNumber < SpriteTable[b].showNumber;
    });
    return list;
}

// Zeroing the number makes a second call do nothing and tells HideSprite that there is no
// background to put back.
void ReleaseBackground(SpriteRecord &s) {
    if (s.backgroundImage)
        FreeImage(int(s.backgroundImage));
    s.backgroundImage = 0;
}

// Puts the sprite's size and a zero-filled block in place (the sprite freed first).
void AllocateSprite(int n, int64_t width, int64_t height) {
    // Freeing first releases the saved background and clears the showing flag, so the new picture
    // starts out hidden; the target is not repainted.
    FreeSprite(n);
    SpriteRecord &s = SpriteTable[n];
    s.width = width;
    s.height = height;
    s.pixels.assign(size_t(width) * size_t(height), 0);
}

// The caller must have checked that the area lies inside the image, because the loop indexes it
// directly. Pixels are stored row by row, so row 2, column 3 of a sprite 10 wide is element 23.
// The mask drops the top byte.
void ReadImageIntoSprite(int n, const Image &image, int64_t x, int64_t y, int64_t w, int64_t h) {
    AllocateSprite(n, w, h);
    SpriteRecord &s = SpriteTable[n];
    for (int64_t r = 0; r < h; ++r)
        for (int64_t c = 0; c < w; ++c)
            s.pixels[size_t(r * w + c)] =
                image.Pixels[size_t(y + r) * size_t(image.Width) + size_t(x + c)] & 0xFFFFFFu;
}

// Copies the part of the target that the sprite is about to cover. It takes place, size and target
// from the record, so ShowSprite has to fill those in first.
void SaveSpriteBackground(int n) {
    SpriteRecord &s = SpriteTable[n];
    ReleaseBackground(s);
    const Image *target = FindImage(int(s.targetImage));
    int64_t x = s.x, y = s.y, w = s.width, h = s.height;
    // With x = -3 and width 10 the copy starts at column 0 and is 7 wide. The clipped corner is
    // the one stored, since that is where HideSprite puts the copy back.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    s.backgroundX = x;
    s.backgroundY = y;
    if (!target)
        return;
    w = std::min<int64_t>(w, target->Width - x);
    h = std::min<int64_t>(h, target->Height - y);
    // A sprite wholly off the target leaves w or h below 1; backgroundImage then stays 0 and
    // hiding restores nothing.
    if (w >= 1 && h >= 1)
        s.backgroundImage = CreateImageFromRect(*target, x, y, w, h);
}

// Shared by SHOW and WRITE. In mirror, 1 flips left to right and 2 top to bottom, and 3 does both.
// An empty sprite or a missing image draws nothing.
void DrawSpritePixels(int n, int64_t x, int64_t y, int64_t mirror, bool drawTransparent,
                      int64_t imageNumber) {
    const SpriteRecord &s = SpriteTable[n];
    Image *image = FindImage(int(imageNumber));
    if (s.pixels.empty() || !image)
        return;
    // Only the rows and columns that land on the picture are visited.
    const int64_t r0 = std::max<int64_t>(0, -y),
                  r1 = std::min<int64_t>(s.height, image->Height - y);
    // With x = -3 the loop starts at j = 3, so the first write lands in column 0. A sprite wholly
    // outside gives an empty range.
    const int64_t c0 = std::max<int64_t>(0, -x), c1 = std::min<int64_t>(s.width, image->Width - x);
    const uint32_t transparent = uint32_t(SpriteTransparentColour);
    for (int64_t i = r0; i < r1; ++i) {
        // Mirroring changes only the source row, so the clipping above still holds: in a sprite 8
        // high, i = 0 reads row 7.
        const int64_t row = (mirror & 2) ? s.height - 1 - i : i;
        uint32_t *out = image->Pixels.data() + size_t(y + i) * size_t(image->Width);
        for (int64_t j = c0; j < c1; ++j) {
            const int64_t column = (mirror & 1) ? s.width - 1 - j : j;
            const uint32_t pixel = s.pixels[size_t(row * s.width + column)];
            // The stored pixel is compared, before DisplayColour converts it for the target.
            if (!drawTransparent && pixel == transparent)
                continue;
            out[x + j] = DisplayColour(pixel);
        }
    }
    DisplayChanged = 1;
}

// Rebuilds the collision list and edge bits of sprite n alone; the lists of the sprites it
// overlaps stay as they were. ShowSprite calls it, so the results describe the moment of the last
// show.
void UpdateSpriteCollisions(int n) {
    SpriteRecord &s = SpriteTable[n];
    s.collisions.clear();
    s.edges = 0;
    for (int i = 1; i <= SpriteCount; ++i) {
        const SpriteRecord &o = SpriteTable[i];
        if (i == n || !o.showing)
            continue;
        // Layer 0 collides with every layer; two sprites on other layers must share the same one.
        if (s.layer != 0 && o.layer != 0 && s.layer != o.layer)
            continue;
        // Sprites that merely touch do not collide: one at x = 0 with width 16 overlaps another at
        // x = 15, but not one at x = 16.
        if (s.x < o.x + o.width && o.x < s.x + s.width && s.y < o.y + o.height &&
            o.y < s.y + s.height)
            s.collisions += DecimalText(i) + u",";
    }
    // The edge bits add up: 1 left, 2 top, 4 right, 8 bottom. A sprite over the top left corner
    // gives 3, and one flush with an edge does not set that edge's bit.
    if (s.x < 0)
        s.edges += 1;
    if (s.y < 0)
        s.edges += 2;
    if (s.x + s.width > DisplayWidth)
        s.edges += 4;
    if (s.y + s.height > DisplayHeight)
        s.edges += 8;
    // With no interrupt routine set, the list and edges are still kept for SPRITE( ) to read.
    if ((!s.collisions.empty() || s.edges) && !SpriteInterruptSub.empty()) {
        LastSpriteInterrupt = n;
        SpritePending = 1;
        SignalInterrupt();
    }
}

// READ [#]n, x, y, w, h
void SpriteRead() {
    const int n = ParseSpriteNumber();
    if (ErrorPending)
        return;
    // An error ends the loop with the rest of v unset, so ErrorPending must be tested before v is
    // read.
    int64_t v[4];
    for (int i = 0; i < 4 && !ErrorPending; ++i) {
        AcceptToken(",");
        v[i] = ReadNumber();
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const Image *target = FindImage(DrawTarget);
    // On a target 320 wide, x = 300 with w = 20 reaches exactly to the edge and passes, while w =
    // 21 fails. ReadImageIntoSprite relies on this check.
    if (!target || v[0] < 0 || v[1] < 0 || v[2] < 1 || v[3] < 1 || v[0] + v[2] > target->Width ||
        v[1] + v[3] > target->Height) {
        RaiseError("SPRITE READ: the area is outside the screen");
        return;
    }
    ReadImageIntoSprite(n, *target, v[0], v[1], v[2], v[3]);
}

// LOADARRAY [#]n, w, h, array%()
void SpriteLoadArray() {
    const int n = ParseSpriteNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int64_t w = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int64_t h = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ExpectComma("Use SPRITE LOADARRAY [#]n, w, h, array%()"))
        return;
    int64_t level = 0;
    const Variable *array = ParseArrayArgument(level);
    if (!array)
        return;
    const Text name = LastArrayArgument;
    const int64_t upper = array->ub1;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Sizes are checked before AllocateSprite, so a refused statement keeps the sprite's old
    // picture, and w * h cannot overflow.
    if (w < 1 || h < 1) {
        RaiseError("SPRITE LOADARRAY: width and height must be 1 or more");
        return;
    }
    if (w > MaxSpriteSide || h > MaxSpriteSide) {
        RaiseError("SPRITE LOADARRAY: at most 8192 x 8192 pixels");
        return;
    }
    AllocateSprite(n, w, h);
    // Elements past the array's end read as 0, so only the existing ones are looked up.
    const int64_t count = std::min<int64_t>(w * h, upper - OptionBase + 1);
    // Elements fill the rows from left to right. With OptionBase 0, an upper bound of 9 and a 4 x
    // 4 sprite, count is min(16, 10) = 10 and the last 6 pixels stay 0.
    SpriteRecord &s = SpriteTable[n];
    for (int64_t k = 0; k < count; ++k) {
        const VarRef e = FindArrayElement(level, name, OptionBase + k);
        if (e)
            s.pixels[size_t(k)] = uint32_t(uint64_t(TruncToInt64(e.Number())) & 0xFFFFFFFFu);
    }
}

// LOADBMP [#]n, file$ [, x [, y [, w [, h]]]]; LOADPNG [#]n, file$ [, colour [, alphacut]]
void SpriteLoadPicture(const Text &sub) {
    const int n = ParseSpriteNumber();
    if (ErrorPending || !ExpectComma(u"Use SPRITE " + sub + u" [#]n, file$ ..."))
        return;
    const Text file = EvaluateString();
    if (ErrorPending)
        return;
    const bool png = sub == u"LOADPNG";
    // For LOADPNG a and b are a palette colour and an alpha limit, which is 20 unless given; for
    // LOADBMP they are x and y.
    int64_t a = 0, b = png ? 20 : 0, w = 0, h = 0;
    ParseOptionalInteger(a);
    ParseOptionalInteger(b);
    if (!png) {
        ParseOptionalInteger(w);
        ParseOptionalInteger(h);
    }
    if (!png) {
        a = ClampCoord(a);
        b = ClampCoord(b);
        w = ClampCoord(w);
        h = ClampCoord(h);
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const Text name = WithDefaultExtension(file, png ? u"png" : u"bmp");
    Picture picture;
    if (!LoadProgramPicture(name, picture, u"File not found: " + name,
                            u"SPRITE " + sub + u": Tavrino can't read " + name))
        return;
    const Image &image = picture.image;
    if (png) {
        ReadImageIntoSprite(n, image, 0, 0, image.Width, image.Height);
        if (!picture.alpha.empty()) {
            // Pixels with alpha below b take palette colour a: with a limit of 20, alpha 19 is
            // replaced and 20 is kept. They are left out when drawing only if that colour is also
            // the transparent one.
            const uint32_t see = uint32_t(PaletteColour(a));
            std::vector<uint32_t> &pixels = SpriteTable[n].pixels;
            for (size_t i = 0; i < pixels.size(); ++i)
                if (picture.alpha[i] < b)
                    pixels[i] = see;
        }
        return;
    }
    const int64_t x = a, y = b;
    // A size below 1 means up to the picture's edge: width 100 with x = 30 gives w = 70. If x lies
    // past the edge, w stays below 1 and the next check refuses it.
    if (w < 1)
        w = image.Width - x;
    if (h < 1)
        h = image.Height - y;
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > image.Width || y + h > image.Height) {
        RaiseError("SPRITE LOADBMP: the area is outside the picture");
        return;
    }
    ReadImageIntoSprite(n, image, x, y, w, h);
}

// WRITE [#]n, x, y [, options]
void SpriteWrite() {
    const int n = ParseSpriteNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int64_t x = ReadNumber();
    if (!ErrorPending)
        AcceptToken(",");
    const int64_t y = ErrorPending ? 0 : ReadNumber();
    int64_t options = 4;
    ParseOptionalInteger(options);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Empty(n)) {
        RaiseError(EmptyMessage(n));
        return;
    }
    // Here 4 leaves transparent pixels out, the reverse of its sense in SHOW, so WRITE's default
    // of 4 acts like SHOW's default of 0. No background is saved, so HIDE cannot undo a WRITE.
    DrawSpritePixels(n, x, y, options & 3, !(options & 4), DrawTarget);
}

// SHOW [SAFE] [#]n, x, y, layer [, options [, v]]
void SpriteShow() {
    // SAFE is accepted but changes nothing, and so is the last argument, which goes into ignored.
    MatchKeyword("SAFE");
    const int n = ParseSpriteNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int64_t x = ReadNumber();
    if (!ErrorPending)
        AcceptToken(",");
    const int64_t y = ErrorPending ? 0 : ReadNumber();
    if (ErrorPending || !ExpectComma("Use SPRITE SHOW [#]n, x, y, layer [, options]"))
        return;
    const int64_t layer = RoundToInt64(EvaluateNumber());
    int64_t options = 0, ignored = 0;
    ParseOptionalInteger(options);
    ParseOptionalInteger(ignored);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Empty(n)) {
        RaiseError(EmptyMessage(n));
        return;
    }
    ShowSprite(n, x, y, layer, options);
}

// A newer sprite's background may contain older sprites, so the newest comes off first. Inserting
// at the front turns the order round: with 3 shown before 7, the list becomes "7," and then
// "3,7,".
void HideAll() {
    HiddenSpriteList.clear();
    for (int n : SpriteOrderList(true)) {
        HideSprite(n);
        HiddenSpriteList.insert(0, DecimalText(n) + u",");
    }
}

// Uses the place, layer and options that stay in the record after hiding. A sprite freed since
// HIDE ALL is empty and is passed over.
void RestoreHidden() {
    for (int n : ListNumbers(HiddenSpriteList)) {
        if (n < 1 || n > SpriteCount || Empty(n))
            continue;
        const SpriteRecord &s = SpriteTable[n];
        ShowSprite(n, s.x, s.y, s.layer, s.options);
    }
    HiddenSpriteList.clear();
}

// COPY [#]n, [#]first, count
void SpriteCopy() {
    const int n = ParseSpriteNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int first = ParseSpriteNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int64_t count = RoundToInt64(EvaluateNumber());
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Empty(n)) {
        RaiseError(u"SPRITE " + DecimalText(n) + u" is empty");
        return;
    }
    // COPY 1, 62, 3 ends at 62 + 3 - 1 = 64 and passes; a count of 4 is refused. A count of 0
    // copies nothing.
    if (first + count - 1 > SpriteCount) {
        RaiseError("SPRITE COPY: past sprite 64");
        return;
    }
    for (int64_t m = first; m <= first + count - 1; ++m) {
        // Freeing the source here would destroy the pixels still to be copied.
        if (m == n)
            continue;
        FreeSprite(int(m));
        SpriteTable[m].width = SpriteTable[n].width;
        SpriteTable[m].height = SpriteTable[n].height;
        SpriteTable[m].pixels = SpriteTable[n].pixels;
    }
}

// Applies the places stored by NEXT in one go. The showing sprites come off first, so that no
// background saved afterwards contains a sprite at its old place.
void MoveAll() {
    const std::vector<int> list = SpriteOrderList(true);
    for (int n : list)
        HideSprite(n);
    for (int i = 1; i <= SpriteCount; ++i) {
        SpriteRecord &s = SpriteTable[i];
        // Hidden sprites take their new place too, but are not shown.
        if (s.nextPending) {
            s.x = s.nextX;
            s.y = s.nextY;
            s.nextPending = 0;
        }
    }
    // Going backwards shows the oldest first and so keeps the stacking. Sprites still to come are
    // hidden at that moment, so an overlapping pair is recorded in the newer one's list.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const SpriteRecord &s = SpriteTable[*it];
        ShowSprite(*it, s.x, s.y, s.layer, s.options);
    }
}

// SCROLL x, y [, colour]: the draw target moves right by x and up by y; wraps round when no
// colour is given, keeps the uncovered strip with -1, fills it with a colour.
void SpriteScroll() {
    const int64_t dx = ReadNumber();
    if (ErrorPending || !ExpectComma("Use SPRITE SCROLL x, y [, colour]"))
        return;
    const int64_t dy = ReadNumber();
    // -2 stands for no colour given, which keeps it apart from -1.
    int64_t colour = -2;
    ParseOptionalInteger(colour);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const std::vector<int> list = SpriteOrderList(true);
    // The sprites come off first, or they would be scrolled as part of the picture.
    for (int n : list)
        HideSprite(n);
    if (Image *target = FindImage(DrawTarget)) {
        // The blits overwrite the target, so they need a separate copy to read from.
        const Image copy = *target;
        const int64_t W = copy.Width, H = copy.Height;
        if (colour >= 0)
            RasterFill(*target, DisplayColour(colour));
        if (colour == -2) {
            // Shifted copies on all sides fill the gap. With width 320 and dx = 10 they start at
            // columns -310, 10 and 330, and the first supplies columns 0 to 9.
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    RasterBlit(*target, copy, dx + i * W, j * H - dy);
        } else {
            RasterBlit(*target, copy, dx, -dy);
        }
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        SpriteRecord &s = SpriteTable[*it];
        // Layer 0 sprites move with the picture, while the others go back to where they were. A
        // positive dy scrolls up, so it is subtracted.
        if (s.layer == 0) {
            s.x = ClampCoord(s.x + dx);
            s.y = ClampCoord(s.y - dy);
        }
        ShowSprite(*it, s.x, s.y, s.layer, s.options);
    }
    DisplayChanged = 1;
}

// SWAP [#]n1, [#]n2 [, options]
void SpriteSwap() {
    const int n1 = ParseSpriteNumber();
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int n2 = ParseSpriteNumber();
    int64_t options = -1;
    ParseOptionalInteger(options);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const SpriteRecord &a = SpriteTable[n1];
    const SpriteRecord &b = SpriteTable[n2];
    if (!a.showing) {
        RaiseError(u"SPRITE SWAP: sprite " + DecimalText(n1) + u" isn't showing");
        return;
    }
    if (b.pixels.empty() || b.width != a.width || b.height != a.height) {
        RaiseError("SPRITE SWAP: the sprites must be the same size");
        return;
    }
    if (options < 0)
        options = a.options;
    const int64_t x = a.x, y = a.y, layer = a.layer;
    HideSprite(n1);
    // If n2 is already showing elsewhere, ShowSprite lifts it from there first.
    ShowSprite(n2, x, y, layer, options);
}

// INTERRUPT name | 0
void SpriteInterrupt() {
    if (AcceptToken("0")) {
        ExpectEndOfStatement();
        if (!ErrorPending)
            SpriteInterruptSub.clear();
        return;
    }
    const Text name = ParseIdentifier();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // The name must be known when the statement runs; a failed check leaves the earlier setting in
    // force.
    if (name.empty() || (!RoutineLines.Contains(name) && !LabelMap.Contains(name))) {
        RaiseError(u"SPRITE INTERRUPT: " + name + u" not found");
        return;
    }
    SpriteInterruptSub = name;
}

// LOAD file$ [, first [, mode]]
void SpriteLoadFile() {
    const Text file = EvaluateString();
    int64_t first = 1, mode = 0;
    ParseOptionalInteger(first);
    ParseOptionalInteger(mode);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Only the first number can be checked here. LoadSpriteFile tests whether the whole count fits
    // once it has read the header.
    if (first < 1 || first > SpriteCount) {
        RaiseError("SPRITE LOAD: the first sprite must be 1 to 64");
        return;
    }
    const Text name = WithDefaultExtension(file, u"spr");
    const Text path = PicoPathToPcPath(name);
    if (path.empty() || ErrorPending)
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(TextToUtf8(path)), error)) {
        RaiseError(u"File not found: " + name);
        return;
    }
    if (!FileFitsUse(path, name, PictureFileLimit(), PictureLimitText()))
        return;
    LoadSpriteFile(path, name, int(first));
}

// The sprite number argument of SPRITE( ): after a comma, an optional "#".
int64_t ReadFunctionNumber() {
    AcceptToken("#");
    return RoundToInt64(EvaluateNumber());
}

// Dividing as double keeps halves: x = 10 with width 5 gives 12.5.
double CentreX(const SpriteRecord &s) {
    return double(s.x) + double(s.width) / 2;
}
double CentreY(const SpriteRecord &s) {
    return double(s.y) + double(s.height) / 2;
}

} // namespace

// Does not touch the target, so a caller that wants the picture gone must call HideSprite first,
// while the saved background still exists. Place, layer and options stay in the record.
void FreeSprite(int n) {
    SpriteRecord &s = SpriteTable[n];
    s.pixels.clear();
    s.pixels.shrink_to_fit();
    ReleaseBackground(s);
    s.width = s.height = 0;
    s.showing = 0;
    s.nextPending = 0;
}

void HideSprite(int n) {
    SpriteRecord &s = SpriteTable[n];
    // Restoring a second time would paint an old background over whatever has been drawn since.
    if (!s.showing)
        return;
    // A target released meanwhile (frame buffer closed, new panel) gets nothing.
    const Image *background = s.backgroundImage ? FindImage(int(s.backgroundImage)) : nullptr;
    Image *target = FindImage(int(s.targetImage));
    if (background && target)
        RasterBlit(*target, *background, s.backgroundX, s.backgroundY);
    s.showing = 0;
    DisplayChanged = 1;
}

// The order matters: the old picture comes off, the background is saved, and only then are the
// pixels drawn. Saving earlier would store the sprite's own pixels, and hiding would then leave
// them behind.
void ShowSprite(int n, int64_t x, int64_t y, int64_t layer, int64_t options) {
    SpriteRecord &s = SpriteTable[n];
    if (s.showing)
        HideSprite(n);
    s.x = x;
    s.y = y;
    s.layer = layer;
    s.options = options;
    s.targetImage = DrawTarget;
    SaveSpriteBackground(n);
    DrawSpritePixels(n, x, y, options & 3, (options & 4) != 0, s.targetImage);
    // Showing a sprite again gives it the highest number, so it now counts as the topmost.
    s.showNumber = ++SpriteShowCounter;
    s.showing = 1;
    UpdateSpriteCollisions(n);
}

// Meant for an image that is going away. HideSprite would otherwise look up the old number and
// could paint on a different image that has received it since.
void ForgetSpriteTargets(int image) {
    for (int i = 1; i <= SpriteCount; ++i)
        if (SpriteTable[i].targetImage == image)
            SpriteTable[i].targetImage = 0;
}

// Empties the table without repainting the target. The counter can restart at 0 because no sprite
// is left showing.
void ResetSpriteState() {
    for (int i = 1; i <= SpriteCount; ++i) {
        SpriteTable[i].showing = 0;
        FreeSprite(i);
    }
    SpriteInterruptSub.clear();
    HiddenSpriteList.clear();
    SpritePending = 0;
    LastSpriteInterrupt = 0;
    SpriteTransparentColour = 0;
    SpriteShowCounter = 0;
}

void CmdSprite(std::u16string_view args) {
    SetStatementText(args);
    const Text sub = ParseIdentifier();
    if (ErrorPending)
        return;
    if (!DisplayReady()) {
        RaiseError(DisplayNotConfigured);
        return;
    }
    if (sub == u"READ") {
        SpriteRead();
    } else if (sub == u"LOADARRAY") {
        SpriteLoadArray();
    } else if (sub == u"LOADBMP" || sub == u"LOADPNG") {
        SpriteLoadPicture(sub);
    } else if (sub == u"WRITE") {
        SpriteWrite();
    } else if (sub == u"SHOW") {
        SpriteShow();
    } else if (sub == u"HIDE") {
        if (MatchKeyword("ALL")) {
            ExpectEndOfStatement();
            if (!ErrorPending)
                HideAll();
            return;
        }
        MatchKeyword("SAFE");
        const int n = ParseSpriteNumber();
        ExpectEndOfStatement();
        if (!ErrorPending)
            HideSprite(n);
    } else if (sub == u"RESTORE") {
        ExpectEndOfStatement();
        if (!ErrorPending)
            RestoreHidden();
    } else if (sub == u"CLOSE") {
        if (MatchKeyword("ALL")) {
            ExpectEndOfStatement();
            if (ErrorPending)
                return;
            // Unlike CLOSE with a number, which hides first, this leaves the pictures on the
            // target.
            for (int i = 1; i <= SpriteCount; ++i) {
                SpriteTable[i].showing = 0;
                FreeSprite(i);
            }
            return;
        }
        const int n = ParseSpriteNumber();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        HideSprite(n);
        FreeSprite(n);
    } else if (sub == u"COPY") {
        SpriteCopy();
    } else if (sub == u"NEXT") {
        const int n = ParseSpriteNumber();
        if (ErrorPending)
            return;
        AcceptToken(",");
        const int64_t x = ReadNumber();
        if (!ErrorPending)
            AcceptToken(",");
        const int64_t y = ErrorPending ? 0 : ReadNumber();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        // Only noted here: MOVE applies it, and freeing the sprite before then cancels it.
        SpriteTable[n].nextX = x;
        SpriteTable[n].nextY = y;
        SpriteTable[n].nextPending = 1;
    } else if (sub == u"MOVE") {
        ExpectEndOfStatement();
        if (!ErrorPending)
            MoveAll();
    } else if (sub == u"SCROLL") {
        SpriteScroll();
    } else if (sub == u"SWAP") {
        SpriteSwap();
    } else if (sub == u"INTERRUPT") {
        SpriteInterrupt();
    } else if (sub == u"SET") {
        MatchKeyword("TRANSPARENT");
        const int64_t c = RoundToInt64(EvaluateNumber());
        ExpectEndOfStatement();
        if (!ErrorPending)
            SpriteTransparentColour = PaletteColour(c);
    } else if (sub == u"LOAD") {
        SpriteLoadFile();
    } else {
        RaiseError(SpriteUsage);
    }
}

// SPRITE(kind [, [#]n [, [#]n2]])
void FuncSprite(Value &result) {
    if (!AcceptToken("(")) {
        RaiseError("Expected (");
        return;
    }
    const Text kind = ParseIdentifier();
    if (ErrorPending)
        return;
    int64_t n = 0, n2 = 0;
    if (AcceptToken(",")) {
        n = ReadFunctionNumber();
        if (!ErrorPending && AcceptToken(","))
            n2 = ReadFunctionNumber();
    }
    if (ErrorPending)
        return;
    if (!AcceptToken(")")) {
        RaiseError("Expected )");
        return;
    }
    static const std::u16string_view kinds[] = {u"X", u"Y", u"W", u"H", u"L", u"C",
                                                u"T", u"E", u"S", u"N", u"D", u"V"};
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) {
        RaiseError("Use SPRITE(X | Y | W | H | L | C | T | E | S | N | D | V, n)");
        return;
    }
    // S and N are answered before the range check because they work without a sprite number.
    if (kind == u"S") {
        InitValue(result, double(LastSpriteInterrupt));
        return;
    }
    if (kind == u"N") {
        int count = 0;
        // For this kind n is a layer, and 0 counts the showing sprites on all layers.
        for (int i = 1; i <= SpriteCount; ++i)
            if (SpriteTable[i].showing && (n == 0 || SpriteTable[i].layer == n))
                ++count;
        InitValue(result, double(count));
        return;
    }
    if (n < 1 || n > SpriteCount) {
        RaiseError("SPRITE( ): sprite number must be 1 to 64");
        return;
    }
    const SpriteRecord &s = SpriteTable[n];
    double value = 0;
    if (kind == u"X") {
        value = s.showing ? double(s.x) : 10000;
    } else if (kind == u"Y") {
        value = s.showing ? double(s.y) : 10000;
    } else if (kind == u"W") {
        value = double(s.width);
    } else if (kind == u"H") {
        value = double(s.height);
    } else if (kind == u"L") {
        value = s.showing ? double(s.layer) : -1;
    } else if (kind == u"C") {
        const std::vector<int> list = ListNumbers(s.collisions);
        // Without n2 this is the length of the list. With "3,7," an n2 of 2 gives 7, and an n2
        // past the end gives 0.
        if (n2 == 0)
            value = double(list.size());
        else if (n2 >= 1 && n2 <= int64_t(list.size()))
            value = list[size_t(n2 - 1)];
    } else if (kind == u"T") {
        // Each sprite has its own bit: collisions with 1 and 3 give 1 + 4 = 5.
        for (int k : ListNumbers(s.collisions))
            value += std::ldexp(1.0, k - 1);
    } else if (kind == u"E") {
        value = double(s.edges);
    } else {
        if (n2 < 1 || n2 > SpriteCount) {
            RaiseError(kind == u"D" ? "Use SPRITE(D, n1, n2)" : "Use SPRITE(V, n1, n2)");
            return;
        }
        const SpriteRecord &o = SpriteTable[n2];
        const double dx = CentreX(o) - CentreX(s), dy = CentreY(s) - CentreY(o);
        if (kind == u"D") {
            value = std::sqrt(dx * dx + dy * dy);
        } else {
            // Turns the angle into radians clockwise from straight up, with dy already counted
            // upwards. A sprite above gives 0 and one to the right pi/2; one to the left gives
            // pi/2 - pi = -pi/2, which becomes 3 pi/2.
            value = M_PI / 2 - std::atan2(dy, dx);
            if (value < 0)
                value += 2 * M_PI;
        }
    }
    InitValue(result, value);
}

} // namespace tav
