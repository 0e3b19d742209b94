// Picture files on the simulated drives: LOAD IMAGE / BMP / JPG / PNG draw a picture onto
// the display, SAVE IMAGE writes the display (or part of it) as a BMP file, FLASH LOAD
// IMAGE keeps a picture, reduced to the RGB121 colours, in one of three flash image slots
// for the tilemaps.
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "interpreter/expression.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "platform/image/pictures.h"

#include <algorithm>
#include <filesystem>

namespace tav {

// Holds the image id that belongs to each flash slot, indexed directly by the slot number 1 to
// FlashImageSlots. Element 0 is left over by that numbering, and an id of 0 marks an empty slot.
int FlashImageIds[FlashImageSlots + 1] = {};

namespace {

// The error_code overload reports a failed lookup as false instead of throwing, so a bad path
// counts as a missing file. A directory gives false too.
bool FileExists(const Text &pcPath) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(TextToUtf8(pcPath)), error);
}

Text NotOnDrive(const Text &name) {
    return u"Cannot find " + name + (PathDrive(name) == 1 ? u" on drive B:" : u" on drive A:");
}

// RGB121: red and blue 0 or 255, green 0, 64, 128 or 255.
uint32_t ReduceToRgb121(uint32_t colour) {
    // The top byte of the colour is dropped and comes back as 0. Example: 0x50C8A0 has red 80,
    // green 200 and blue 160, which become 0, 255 and 255, giving 0x00FFFF.
    const uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
    const uint32_t green = g < 64 ? 0 : g < 128 ? 64 : g < 192 ? 128 : 255;
    return (r >= 128 ? 0xFF0000u : 0) | green << 8 | (b >= 128 ? 0xFFu : 0);
}

} // namespace

// Only the part after the last separator is searched for a dot, so a dot in a folder name doesn't
// count: "A:/my.dir/cat" with "bmp" becomes "A:/my.dir/cat.bmp". A name that already has a dot,
// even at its end, is returned unchanged.
Text WithDefaultExtension(std::u16string_view name, std::u16string_view extension) {
    const size_t cut = name.find_last_of(u"/\\:");
    const std::u16string_view file = cut == std::u16string_view::npos ? name : name.substr(cut + 1);
    Text result(name);
    if (file.find(u'.') == std::u16string_view::npos) {
        result += u'.';
        result += extension;
    }
    return result;
}

namespace {

// Room for a picture file's header, colour table and the like.
constexpr int64_t kPictureHeaderRoom = 65536;

// Both functions test both dimensions, so the pair falls back to 320 x 240 together and never
// mixes a real width with a default height.
int64_t LimitWidth() { return DisplayWidth > 0 && DisplayHeight > 0 ? DisplayWidth : 320; }
int64_t LimitHeight() { return DisplayWidth > 0 && DisplayHeight > 0 ? DisplayHeight : 240; }

} // namespace

// Allows four bytes a pixel for a picture twice as wide and twice as high as the display. For 320
// x 240 that is 4 * 640 * 480 + 65536 = 1294336 bytes.
int64_t PictureFileLimit() {
    return 4 * (2 * LimitWidth()) * (2 * LimitHeight()) + kPictureHeaderRoom;
}

Text PictureLimitText() {
    return u"a picture for a " + DecimalText(LimitWidth()) + u" x " + DecimalText(LimitHeight()) +
           u" display takes at most " + DecimalText(PictureFileLimit()) + u" bytes";
}

// Shared by the LOAD and FLASH LOAD commands, which pass in their own error texts. It raises only
// the notFound and unreadable errors itself; the other failures just return false, so callers must
// stop on false without adding an error.
bool LoadProgramPicture(const Text &name, Picture &picture, const Text &notFound,
                        const Text &unreadable) {
    const Text path = PicoPathToPcPath(name);
    if (path.empty() || ErrorPending)
        return false;
    if (!FileExists(path)) {
        RaiseError(notFound);
        return false;
    }
    // The size is checked before the file is read, so an oversized file is refused without being
    // decoded.
    if (!FileFitsUse(path, name, PictureFileLimit(), PictureLimitText()))
        return false;
    if (!ReadPictureFile(TextToUtf8(path), picture)) {
        RaiseError(unreadable);
        return false;
    }
    return true;
}

// LOAD IMAGE | BMP | JPG | PNG file$ [, x [, y]]
void CmdLoadPicture(std::u16string_view extension) {
    const Text file = EvaluateString();
    int64_t x = 0, y = 0;
    ParseOptionalInteger(x);
    ParseOptionalInteger(y);
    if (ErrorPending)
        return;
    if (!DisplayReady()) {
        RaiseError(DisplayNotConfigured);
        return;
    }
    const Text name = WithDefaultExtension(file, extension);
    Picture picture;
    const Text unreadable =
        u"Cannot read " + name + u" (not a " + UpperText(extension) + u" picture?)";
    if (!LoadProgramPicture(name, picture, NotOnDrive(name), unreadable))
        return;
    // RasterBlit clips what hangs over the edges but doesn't limit x and y itself; clamping them
    // here keeps its sums of position and source row or column from overflowing.
    if (Image *target = FindImage(DrawTarget))
        RasterBlit(*target, picture.image, ClampCoord(x), ClampCoord(y));
    DisplayChanged = 1;
}

// SAVE IMAGE file$ [, x [, y [, w [, h]]]]: always a 24-bit BMP, whatever the name says.
void CmdSaveImage() {
    const Text file = EvaluateString();
    // The defaults describe the whole display; the trimming below then fits them to the chosen
    // corner. With a display 320 wide and only x = 100 given, w starts at 320 and ends as 220.
    int64_t x = 0, y = 0, w = DisplayWidth, h = DisplayHeight;
    ParseOptionalInteger(x);
    ParseOptionalInteger(y);
    ParseOptionalInteger(w);
    ParseOptionalInteger(h);
    if (ErrorPending)
        return;
    if (!DisplayReady()) {
        RaiseError(DisplayNotConfigured);
        return;
    }
    const Text name = WithDefaultExtension(file, u"bmp");
    const Text path = PicoPathToPcPath(name);
    if (path.empty() || ErrorPending)
        return;
    // A negative corner moves to 0 and the size stays as given, so x = -10 with w = 50 saves
    // columns 0 to 49.
    x = std::max<int64_t>(0, ClampCoord(x));
    y = std::max<int64_t>(0, ClampCoord(y));
    w = ClampCoord(w);
    h = ClampCoord(h);
    if (x + w > DisplayWidth)
        w = DisplayWidth - x;
    if (y + h > DisplayHeight)
        h = DisplayHeight - y;
    // This also catches a corner beyond the edge, because the trimming then leaves a negative
    // size: x = 400 on a display 320 wide gives w = -80.
    if (w < 1 || h < 1) {
        RaiseError("SAVE IMAGE: the area is outside the screen");
        return;
    }
    // A 24-bit BMP: a 54-byte header, then rows padded to whole 4-byte words.
    if (!CheckRoomForFile(path, 54 + (w * 3 + 3) / 4 * 4 * h, name))
        return;
    // The area is copied into a temporary image for the writer. That copy is freed before the
    // result is looked at, so a failed write doesn't leave it behind. A copy that can't be found
    // is reported like a failed write.
    const int copy = CreateImageFromRect(DrawTarget, x, y, w, h);
    const Image *part = FindImage(copy);
    const bool written = part && WriteBmpFile(TextToUtf8(path), *part);
    FreeImage(copy);
    if (!written)
        RaiseError(u"Cannot write " + name);
}

// FLASH LOAD IMAGE n, file$ [, O]
void CmdFlashLoadImage() {
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ExpectComma("Use FLASH LOAD IMAGE n, file$ [, O]"))
        return;
    const Text file = EvaluateString();
    if (!ErrorPending && AcceptToken(","))
        ParseIdentifier(); // O (overwrite): slots are always overwritten
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Must come before n is used as an index into FlashImageIds. It also refuses 0, which the
    // array has room for but which isn't a slot.
    if (n < 1 || n > FlashImageSlots) {
        RaiseError("FLASH LOAD IMAGE: the slot must be 1 to 3");
        return;
    }
    const Text name = WithDefaultExtension(file, u"bmp");
    Picture picture;
    if (!LoadProgramPicture(name, picture, NotOnDrive(name),
                            u"Cannot read " + name + u" (not a BMP picture?)"))
        return;
    const Image &loaded = picture.image;
    // The reduced picture is built in a new image while the slot keeps its old one, so running out
    // of memory here leaves the slot's contents as they were.
    const int slotImage = CreateNewImage(loaded.Width, loaded.Height);
    Image *image = FindImage(slotImage);
    if (!image) {
        RaiseError("FLASH LOAD IMAGE: not enough memory");
        return;
    }
    for (size_t i = 0; i < loaded.Pixels.size(); ++i)
        image->Pixels[i] = ReduceToRgb121(loaded.Pixels[i]);
    // The old image goes only now that its replacement is complete.
    if (FlashImageIds[n])
        FreeImage(FlashImageIds[n]);
    FlashImageIds[n] = slotImage;
    FreeTileImagesOfSlot(int(n));
    LogDisplayActivity(u"FLASH LOAD IMAGE " + DecimalText(n) + u", " + name + u" (" +
                       DecimalText(loaded.Width) + u" x " + DecimalText(loaded.Height) + u")");
}

// Returns 1 when the statement was one of these commands, even if the command raised an error, and
// 0 when it wasn't. The statement text has been replaced by rest in both cases, because
// MatchKeyword and the commands read from it.
int RoutePictureStatement(std::u16string_view keyword, std::u16string_view rest) {
    const Text word = UpperText(keyword);
    SetStatementText(rest);
    if (word == u"LOAD") {
        // The extension passed on only completes a bare name and words the error message;
        // ReadPictureFile is given just the path.
        if (MatchKeyword("IMAGE") || MatchKeyword("BMP"))
            CmdLoadPicture(u"bmp");
        else if (MatchKeyword("JPG"))
            CmdLoadPicture(u"jpg");
        else if (MatchKeyword("PNG"))
            CmdLoadPicture(u"png");
        else
            return 0;
        return 1;
    }
    if (word == u"SAVE" && MatchKeyword("IMAGE")) {
        CmdSaveImage();
        return 1;
    }
    if (word == u"FLASH" && MatchKeyword("LOAD") && MatchKeyword("IMAGE")) {
        CmdFlashLoadImage();
        return 1;
    }
    return 0;
}

} // namespace tav
