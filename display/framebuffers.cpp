// FRAMEBUFFER: the frame buffer F and the layer L beside the panel picture N, the choice of
// where drawing goes, copies between them, the merge of F and L onto the panel (once or on
// the window's refresh), and the graphics reset before every run.
#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"

#include <algorithm>
#include <cstdint>

namespace tav {

// Two image numbers, FramebufferImage and LayerImage, tie this code together, with 0 meaning that
// the buffer has not been made. CmdFramebuffer parses one statement and then creates, selects,
// copies, merges or closes those images, moving DrawTarget so that later drawing lands in the
// chosen one. MergeLayers paints the panel from F and then L, either at once or through
// RunDueAutoMerge, which has to be called repeatedly and compares the clock with NextMergeTime.
// Closing either buffer also ends automatic merging.
int FramebufferImage = 0;
int LayerImage = 0;
int64_t LayerFillColour = 0;
int AutoMergeOn = 0;
int64_t AutoMergeColour = 0;
int64_t MergePeriodMs = 0;
int64_t NextMergeTime = 0;

namespace {

// Takes the caller's variable by reference, so the same steps serve F and L. With nothing to close
// it returns before touching AutoMergeOn.
void CloseOne(int &image) {
    if (!image)
        return;
    FreeImage(image);
    // This test needs the old number, so it comes before image is set to 0; otherwise DrawTarget
    // would go on naming a freed image.
    if (DrawTarget == image)
        DrawTarget = ImageDisplayPanel;
    image = 0;
    AutoMergeOn = 0;
}

// FRAMEBUFFER MERGE [colour] [, mode] [, period]
void CmdMerge() {
    int64_t colour = 0;
    // A leading comma means the colour was left out, so MERGE , R keeps colour 0 and goes straight
    // on to the mode.
    if (!AtEndOfStatement() && PeekNextCode() != u',') {
        colour = PaletteColour(RoundToInt64(EvaluateNumber()));
        if (ErrorPending)
            return;
    }
    Text mode;
    int64_t period = 0;
    if (AcceptToken(",")) {
        mode = ParseIdentifier();
        if (AcceptToken(",")) {
            period = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                return;
        }
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    MergePeriodMs = period;
    if (!FramebufferImage) {
        RaiseError("FRAMEBUFFER MERGE needs FRAMEBUFFER CREATE (and LAYER)");
        return;
    }
    if (mode == u"R") {
        AutoMergeOn = 1;
        AutoMergeColour = colour;
        // A due time of 0 lets the first merge happen on the next RunDueAutoMerge call instead of
        // after a whole period.
        NextMergeTime = 0;
        // Each merge repaints the panel from F, so drawing aimed at N would be overwritten; it
        // goes to F instead.
        if (DrawTarget == ImageDisplayPanel)
            DrawTarget = FramebufferImage;
    } else if (mode == u"A") {
        AutoMergeOn = 0;
    } else {
        // Any mode but R and A, including none, merges once and leaves AutoMergeOn as it was.
        MergeLayers(colour);
    }
}

// FRAMEBUFFER COPY from, to [, B]
void CmdCopy() {
    const Text from = ParseNameArgument();
    if (ErrorPending || !ExpectComma("Use FRAMEBUFFER COPY from, to [, B]"))
        return;
    const Text to = ParseNameArgument();
    if (!ErrorPending && AcceptToken(","))
        ParseNameArgument();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const int source = FramebufferByLetter(from), target = FramebufferByLetter(to);
    // 0 for an unmade buffer and -1 for an unknown letter both end as a null pointer, so one
    // message covers them.
    Image *s = source > 0 ? FindImage(source) : nullptr;
    Image *t = target > 0 ? FindImage(target) : nullptr;
    if (!s || !t) {
        RaiseError("FRAMEBUFFER COPY: N, F or L, and the buffer must have been made");
        return;
    }
    if (s != t)
        RasterBlit(*t, *s, 0, 0);
}

} // namespace

// Callers can tell three results apart: an image number, 0 for a buffer not made yet, and -1 for a
// letter that names none.
int FramebufferByLetter(std::u16string_view letter) {
    if (letter == u"N")
        return ImageDisplayPanel;
    if (letter == u"F" || letter == u"2")
        return FramebufferImage;
    if (letter == u"L" || letter == u"T")
        return LayerImage;
    return -1;
}

void CloseFramebuffers(std::u16string_view which) {
    if (which.empty() || which == u"F")
        CloseOne(FramebufferImage);
    if (which.empty() || which == u"L")
        CloseOne(LayerImage);
}

// Without F nothing is drawn; without L the panel becomes a plain copy of F.
void MergeLayers(int64_t colour) {
    Image *frame = FramebufferImage ? FindImage(FramebufferImage) : nullptr;
    Image *panel = FindImage(ImageDisplayPanel);
    if (!frame || !panel)
        return;
    RasterBlit(*panel, *frame, 0, 0);
    if (const Image *layer = LayerImage ? FindImage(LayerImage) : nullptr) {
        // The layer's pixels of the key colour are see-through; every other one covers F.
        const uint32_t key = DisplayColour(colour) & 0xFFFFFFu;
        // Clipping to the smaller picture keeps both row pointers inside their pixels, and each
        // row offset uses its own image's width.
        const int w = std::min(panel->Width, layer->Width),
                  h = std::min(panel->Height, layer->Height);
        for (int y = 0; y < h; ++y) {
            const uint32_t *from = layer->Pixels.data() + size_t(y) * size_t(layer->Width);
            uint32_t *to = panel->Pixels.data() + size_t(y) * size_t(panel->Width);
            for (int x = 0; x < w; ++x)
                if ((from[x] & 0xFFFFFFu) != key)
                    to[x] = from[x] & 0xFFFFFFu;
        }
    }
    DisplayChanged = 1;
}

void RunDueAutoMerge() {
    if (!AutoMergeOn || !FramebufferImage)
        return;
    // The next due time counts from this reading, so late calls don't pile up: now 1000 with
    // period 20 gives 1020, and period 0 merges again on the next call.
    const int64_t now = NowMs();
    if (now < NextMergeTime)
        return;
    MergeLayers(AutoMergeColour);
    // A period past any reachable time means: not again.
    NextMergeTime = MergePeriodMs > INT64_MAX - now ? INT64_MAX : now + MergePeriodMs;
}

// FRAMEBUFFER CREATE | LAYER | WRITE | COPY | MERGE | WAIT | SYNC | CLOSE ...
void CmdFramebuffer(std::u16string_view args) {
    SetStatementText(args);
    const Text sub = ParseIdentifier();
    if (ErrorPending)
        return;
    if (!DisplayReady()) {
        RaiseError(DisplayNotConfigured);
        return;
    }
    if (sub == u"CREATE") {
        if (!AtEndOfStatement())
            EvaluateNumber();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (!FramebufferImage)
            FramebufferImage = CreateNewImage(int(DisplayWidth), int(DisplayHeight), 0);
    } else if (sub == u"LAYER") {
        int64_t colour = 0;
        const bool given = !AtEndOfStatement();
        if (given)
            colour = RoundToInt64(EvaluateNumber());
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        // The stored fill changes even when a layer exists, but that layer keeps its pixels; the
        // colour shows in the next layer made after a CLOSE.
        if (given)
            LayerFillColour = PaletteColour(colour);
        if (!LayerImage)
            LayerImage = CreateNewImage(int(DisplayWidth), int(DisplayHeight),
                                        DisplayColour(LayerFillColour));
    } else if (sub == u"WRITE") {
        const Text letter = ParseNameArgument();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        const int image = FramebufferByLetter(letter);
        if (image < 0) {
            RaiseError("FRAMEBUFFER WRITE: use N, F or L");
            return;
        }
        if (image == 0) {
            RaiseError(u"FRAMEBUFFER WRITE: " + letter +
                       u" hasn't been made (FRAMEBUFFER CREATE / LAYER)");
            return;
        }
        if (image == ImageDisplayPanel && AutoMergeOn) {
            RaiseError("FRAMEBUFFER WRITE cannot be set to N while MERGE ... R is running");
            return;
        }
        DrawTarget = image;
    } else if (sub == u"CLOSE") {
        Text letter;
        if (!AtEndOfStatement())
            letter = ParseNameArgument();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        CloseFramebuffers(letter);
    } else if (sub == u"COPY") {
        CmdCopy();
    } else if (sub == u"MERGE") {
        CmdMerge();
    } else if (sub == u"WAIT" || sub == u"SYNC") {
        ExpectEndOfStatement();
    } else {
        RaiseError("Use FRAMEBUFFER CREATE | LAYER | WRITE | COPY | MERGE | WAIT | SYNC | CLOSE");
    }
    if (!ErrorPending)
        DisplayChanged = 1;
}

void ResetGraphicsState() {
    CloseFramebuffers(u"");
    // DrawTarget may name an image other than F or L, which closing those two leaves selected.
    DrawTarget = ImageDisplayPanel;
    ResetSpriteState();
    ResetGuiState();
    if (Backlight != 100) {
        Backlight = 100;
        DisplayChanged = 1;
    }
}

} // namespace tav
