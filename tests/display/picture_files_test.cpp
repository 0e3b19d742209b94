// The picture decoders and the BMP writer, and the picture statements' faults that need
// files a BASIC program cannot make: pictures of every BMP depth and row order, PNG with
// and without alpha, damaged and oversized files.
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/images.h"
#include "hardware/board_picture_data.h"
#include "interpreter/expression.h"
#include "language/drives.h"
#include "platform/image/pictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace tav {
namespace {

namespace fs = std::filesystem;

// Writes the low 16 bits with the low byte first, the order BMP fields use. It overwrites in place
// and never grows the string, so s must already hold at + 2 bytes.
void Put16(std::string &s, size_t at, uint32_t v) {
    s[at] = char(v & 255);
    s[at + 1] = char((v >> 8) & 255);
}
// Low half first, so the mask 0x00FF0000 lies in the file as 00 00 FF 00.
void Put32(std::string &s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// A BMP with the given DIB header size, depth, palette (for 8 bits and less) and rows as
// they lie in the file (already padded), top-down when height is negative.
std::string MakeBmp(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits,
                    uint32_t compression, const std::vector<uint32_t> &palette,
                    const std::string &pixels, const std::vector<uint32_t> &masks = {}) {
    // Both headers start as zeros, so the fields not set below, such as the resolution, read as 0.
    std::string s(14 + headerSize, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 14, headerSize);
    Put32(s, 18, uint32_t(width));
    // The cast keeps the two's complement bits: a height of -1 is stored as FF FF FF FF, which
    // marks a top-down picture.
    Put32(s, 22, uint32_t(height));
    Put16(s, 26, 1);
    Put16(s, 28, bits);
    Put32(s, 30, compression);
    // The count of colours used. The 4-bit case stores 3 here, although 4 bits could address 16
    // entries.
    Put32(s, 46, uint32_t(palette.size()));
    // Offset 54 is 14 + 40, just after the first 40 header bytes. The masks overwrite bytes inside
    // the header, so a caller passing four of them needs a headerSize of at least 56; the test
    // with masks uses 108.
    for (size_t i = 0; i < masks.size(); ++i)
        Put32(s, 54 + 4 * i, masks[i]);
    // An entry is four bytes in the order blue, green, red, 0, which is what 0xRRGGBB gives with
    // the low byte first.
    for (uint32_t c : palette) {
        std::string e(4, '\0');
        Put32(e, 0, c & 0xFFFFFF);
        s += e;
    }
    // The pixel offset is the length at this moment, so it must be taken after the palette and
    // before the pixels. With two colours and a 40-byte header it is 54 + 8 = 62.
    Put32(s, 10, uint32_t(s.size()));
    s += pixels;
    Put32(s, 2, uint32_t(s.size()));
    return s;
}

bool Decode(const std::string &bytes, Picture &picture, int maxSide = PictureMaxSide) {
    return DecodePicture(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                         picture, maxSide);
}

// Encodes pixels given as four bytes each, red first. Without alpha the fourth byte is dropped
// before encoding, so the same input serves both kinds of PNG.
std::string Png(int width, int height, const std::vector<uint8_t> &rgba, bool alpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(width);
    image.height = unsigned(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t k = 0; k < (alpha ? 4u : 3u); ++k)
            packed.push_back(rgba[i + k]);
    png_alloc_size_t size = 0;
    // With no buffer libpng only reports the size needed. The row stride of 0 means that the rows
    // lie packed without gaps.
    png_image_write_to_memory(&image, nullptr, &size, 0, packed.data(), 0, nullptr);
    std::string out(size, '\0');
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, packed.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// In the 1-bit case the first stored row, 80 80, is the bottom one: white, seven blue, white. The
// second, 7F 00, is the top one: blue, seven white, blue. The expected pixels therefore begin with
// the second stored row.
TEST(PictureDecoders, BmpDepthsAndRowOrders) {
    const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<uint32_t> expected; // row by row from the top
        int width;
    } cases[] = {
        // 1 bit, 9 wide: a row takes two bytes padded to four; bottom-up.
        {"1 bit bottom-up",
         MakeBmp(40, 9, 2, 1, 0, {blue, white}, std::string("\x80\x80\0\0\x7F\x00\0\0", 8)),
         {blue, white, white, white, white, white, white, white, blue, white, blue, blue, blue,
          blue, blue, blue, blue, white},
         9},
        {"4 bits top-down, 3 colours",
         MakeBmp(40, 3, -1, 4, 0, {red, green, blue}, std::string("\x01\x20\0\0", 4)),
         {red, green, blue},
         3},
        // An index past the palette is black.
        {"8 bits",
         MakeBmp(40, 2, 1, 8, 0, {red, green}, std::string("\x01\x07\0\0", 4)),
         {green, 0},
         2},
        {"24 bits bottom-up",
         MakeBmp(40, 1, 2, 24, 0, {}, std::string("\xFF\x00\x00\0\x00\x00\xFF\0", 8)),
         {red, blue},
         1},
        {"32 bits, BGRX",
         MakeBmp(40, 1, 1, 32, 0, {}, std::string("\x10\x20\x30\x00", 4)),
         {0x302010},
         1},
        {"core header, 8 bits",
         [] {
             // Built by hand because this 12-byte header has 16-bit width and height fields,
             // three-byte palette entries and no colour count; the fields MakeBmp sets would run
             // past its 26 bytes.
             std::string s(26, '\0');
             s[0] = 'B', s[1] = 'M';
             Put32(s, 14, 12);
             Put16(s, 18, 1);
             Put16(s, 20, 1);
             Put16(s, 22, 1);
             Put16(s, 24, 8);
             s += std::string("\x00\x00\xFF\x00\xFF\x00", 6); // two 3-byte entries: red, green
             // 26 + 6 = 32. The file holds just two palette entries although 8 bits could address
             // 256.
             Put32(s, 10, uint32_t(s.size()));
             s += std::string("\x01\0\0\0", 4);
             return s;
         }(),
         {green},
         1},
    };
    for (const Case &c : cases) {
        Picture picture;
        ASSERT_TRUE(Decode(c.bytes, picture)) << c.what;
        EXPECT_EQ(picture.image.Width, c.width) << c.what;
        EXPECT_EQ(picture.image.Pixels, c.expected) << c.what;
        // This matters most for the BGRX case: its fourth byte is 0, and taking it as alpha would
        // make the pixel fully transparent.
        EXPECT_TRUE(picture.alpha.empty()) << c.what;
    }
}

// The first pixel's bytes 11 22 33 00 read as 0x00332211. The mask 0x000000FF picks 0x11 as red
// and the top mask picks 0 as alpha, giving 0x112233 with alpha 0. The colour is kept even where
// alpha is 0.
TEST(PictureDecoders, BmpWithAlphaMaskCarriesAlpha) {
    // A V4 header with BITFIELDS masks in RGBA byte order.
    const std::string bytes =
        MakeBmp(108, 2, 1, 32, 3, {}, std::string("\x11\x22\x33\x00\x44\x55\x66\xFF", 8),
                {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000});
    Picture picture;
    ASSERT_TRUE(Decode(bytes, picture));
    EXPECT_EQ(picture.image.Pixels, (std::vector<uint32_t>{0x112233, 0x445566}));
    EXPECT_EQ(picture.alpha, (std::vector<uint8_t>{0, 255}));
}

TEST(PictureDecoders, RefusesDamagedAndOversizedFiles) {
    const std::string good = MakeBmp(40, 2, 2, 24, 0, {}, std::string(16, '\x40'));
    std::string cut = good;
    // 13 of the 16 pixel bytes remain. The last stored row then has 5 bytes where its two pixels
    // need 6, so real pixel data is missing and not just padding.
    cut.resize(cut.size() - 3);
    // Each file should have one reason to be refused. The 9000-wide BMP, for example, carries its
    // full row of 27000 bytes, so its width alone is at fault and not a short file.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"pixels cut short", cut},
        {"header cut short", good.substr(0, 30)},
        {"run-length compressed", MakeBmp(40, 2, 2, 8, 1, {0}, std::string(8, '\0'))},
        {"16 bits", MakeBmp(40, 2, 2, 16, 0, {}, std::string(8, '\0'))},
        {"too wide", MakeBmp(40, 9000, 1, 24, 0, {}, std::string(27000, '\0'))},
        {"no height", MakeBmp(40, 2, 0, 24, 0, {}, std::string())},
        {"a text", "hello, not a picture"},
        {"empty", ""},
        {"PNG too wide", Png(9000, 1, std::vector<uint8_t>(9000 * 4, 0), false)},
    };
    for (const Case &c : cases) {
        Picture picture;
        EXPECT_FALSE(Decode(c.bytes, picture)) << c.what;
        // A refused file must also leave no width behind in the picture passed in.
        EXPECT_EQ(picture.image.Width, 0) << c.what;
    }
}

TEST(PictureDecoders, PngWithAndWithoutAlpha) {
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 0, 1, 2, 3, 128};
    Picture picture;
    ASSERT_TRUE(Decode(Png(3, 1, rgba, true), picture));
    EXPECT_EQ(picture.image.Pixels, (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x010203}));
    EXPECT_EQ(picture.alpha, (std::vector<uint8_t>{255, 0, 128}));
    // The same Picture is used again on purpose: it still holds three alpha values from the first
    // decode, so the empty alpha below shows that decoding replaces the old ones.
    ASSERT_TRUE(Decode(Png(3, 1, rgba, false), picture));
    EXPECT_EQ(picture.image.Pixels, (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x010203}));
    EXPECT_TRUE(picture.alpha.empty());
}

// The six colours differ, so swapped rows, swapped channels or padding taken for pixels would all
// break the comparison.
TEST(PictureDecoders, BmpWriterRoundTrip) {
    Image image = MakeImage(3, 2);
    image.Pixels = {0x010203, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
    const std::string bytes = EncodeBmp24(image);
    EXPECT_EQ(bytes.size(), 54u + 2 * 12); // rows of 9 bytes padded to 12
    Picture picture;
    ASSERT_TRUE(Decode(bytes, picture));
    EXPECT_EQ(picture.image.Width, 3);
    EXPECT_EQ(picture.image.Pixels, image.Pixels);
}

// The statements on pictures that a program cannot write.
struct PictureStatements : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        // The test's name is part of the path, so tests running at the same time do not share
        // files.
        folder = fs::path(::testing::TempDir()) /
                 ("tav-picture-statements-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ResetDriveStateForTests();
        DriveARoot = Utf8ToText(folder.string() + "/");
        ClearError();
        ResetGraphicsState();
        PanelCount = 0;
        // The tests rely on this panel being 320 pixels wide: they find pixel (x, y) at y * 320 +
        // x.
        SetLcdPanel(u"ILI9341", u"LANDSCAPE");
    }
    void TearDown() override {
        ResetDriveStateForTests();
        ClearError();
        fs::remove_all(folder);
    }
    void Write(const std::string &name, const std::string &bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this line,
        // before a statement reads it. Binary mode keeps the bytes unchanged on Windows.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // Handlers report faults through the global ErrorPending and ErrorMessage. Clearing them first
    // keeps an earlier fault from being taken for this one; an empty result means success.
    Text Run(void (*handler)(std::u16string_view), std::u16string_view args) {
        ClearError();
        handler(args);
        return ErrorPending ? ErrorMessage : Text();
    }
    Text Load(std::u16string_view keyword, std::u16string_view rest) {
        ClearError();
        RoutePictureStatement(keyword, rest);
        return ErrorPending ? ErrorMessage : Text();
    }
};

TEST_F(PictureStatements, UnreadablePicturesAreNamed) {
    Write("junk.png", "not a picture at all");
    // The text starts with the BMP signature, so a check of the first two letters alone would let
    // it through.
    Write("junk.bmp", "BM but nothing else");
    EXPECT_EQ(Load(u"LOAD", u"PNG \"junk\""), u"Cannot read junk.png (not a PNG picture?)");
    EXPECT_EQ(Load(u"LOAD", u"IMAGE \"junk\""), u"Cannot read junk.bmp (not a BMP picture?)");
    // A name that already has an extension keeps it, even one of another picture type, while the
    // names without one get .png or .bmp.
    EXPECT_EQ(Load(u"FLASH", u"LOAD IMAGE 1, \"junk.png\""),
              u"Cannot read junk.png (not a BMP picture?)");
    EXPECT_EQ(Run(CmdSprite, u"LOADBMP 1, \"junk\""),
              u"SPRITE LOADBMP: Tavrino can't read junk.bmp");
    EXPECT_EQ(Run(CmdSprite, u"LOADPNG 1, \"junk\""),
              u"SPRITE LOADPNG: Tavrino can't read junk.png");
    // CmdGraphics takes two arguments and does not fit Run, so the error is cleared and read here
    // by hand.
    ClearError();
    CmdGraphics(u"BLIT", u"LOAD 1, \"junk\"");
    EXPECT_EQ(ErrorMessage, u"BLIT LOAD: Tavrino can't read junk.bmp");
    // A path out of the drive stops at its root.
    EXPECT_EQ(Load(u"LOAD", u"PNG \"../../junk\""),
              u"Cannot read ../../junk.png (not a PNG picture?)");
}

TEST_F(PictureStatements, LoadPngAlphaCutAndPngDrawnOpaque) {
    // Alpha 0, 19, 20 and 255: below the cut of 20 the pixel takes the palette colour 4.
    Write("a.png", Png(4, 1, {9, 9, 9, 0, 9, 9, 9, 19, 9, 9, 9, 20, 9, 9, 9, 255}, true));
    EXPECT_EQ(Run(CmdSprite, u"LOADPNG 1, \"a\", 4"), u"");
    EXPECT_EQ(SpriteTable[1].pixels,
              (std::vector<uint32_t>{0x008000, 0x008000, 0x090909, 0x090909}));
    // The last argument lowers the cut to 1: alpha 19 now keeps its own colour, and only alpha 0
    // takes the red.
    EXPECT_EQ(Run(CmdSprite, u"LOADPNG 1, \"a.png\", RGB(RED), 1"), u"");
    EXPECT_EQ(SpriteTable[1].pixels[0], 0xFF0000u);
    EXPECT_EQ(SpriteTable[1].pixels[1], 0x090909u);
    EXPECT_EQ(Load(u"LOAD", u"PNG \"a\", 1, 2"), u"");
    // The PNG's first pixel, with alpha 0, lands at (1, 2) and still shows its colour: LOAD PNG
    // ignores alpha here.
    EXPECT_EQ(FindImage(ImageDisplayPanel)->Pixels[2 * 320 + 1], 0x090909u);
}

TEST_F(PictureStatements, JpegPicturesLoadAndAreClipped) {
    Write("board.jpg",
          std::string(reinterpret_cast<const char *>(PicoBoardJpeg), PicoBoardJpegSize));
    // The expected colours come from decoding the same file, so what follows tests where pixels
    // land, not the JPEG decoding itself.
    Picture picture;
    ASSERT_TRUE(ReadPictureFile((folder / "board.jpg").string(), picture));
    // At x = -3 three columns fall off the left edge, so panel column 0 of row 5 shows picture
    // column 3 of its top row.
    EXPECT_EQ(Load(u"LOAD", u"JPG \"board\", -3, 5"), u"");
    const Image *panel = FindImage(ImageDisplayPanel);
    EXPECT_EQ(panel->Pixels[5 * 320 + 0], picture.image.Pixels[3]);
    EXPECT_EQ(panel->Pixels[0], 0u);
    // Content decides, not the name: the JPEG read as a BLIT buffer named .bmp.
    fs::copy_file(folder / "board.jpg", folder / "board.bmp");
    ClearError();
    CmdGraphics(u"BLIT", u"LOAD 1, \"board\", 1, 1, 2, 2");
    EXPECT_EQ(ErrorPending, 0);
    ASSERT_NE(FindImage(BlitBuffers[1]), nullptr);
    // The buffer starts at picture pixel (1, 1), which is index Width + 1.
    EXPECT_EQ(FindImage(BlitBuffers[1])->Pixels[0],
              picture.image.Pixels[size_t(picture.image.Width + 1)]);
}

} // namespace
} // namespace tav
