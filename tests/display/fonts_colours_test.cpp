/*
 * Checks the built-in fonts, the drawing of text and the colour helpers by reading pixels back
 * from the panel image. The fixture decodes the glyphs and fills a 160 x 80 panel with a marker
 * colour; a test then draws text and measures which pixels no longer hold that marker. Font
 * records, font slots, the monochrome flag and the draw target are globals, so the fixture sets
 * them up again before each of its tests. The colour test has no fixture and resets the monochrome
 * flag itself.
 */
#include "core/ids.h"
#include "display/display.h"
#include "display/images.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// The marker 0x123456 differs from the white and black used for text, so a painted background
// counts as changed just as ink does.
struct Fonts : ::testing::Test {
    void SetUp() override {
        BuildFontGlyphs();
        DisplayMonochrome = 0;
        DrawTarget = ImageDisplayPanel;
        CreateImage(ImageDisplayPanel, 160, 80, 0x123456);
    }
    Image& Panel() { return *FindImage(ImageDisplayPanel); }
    uint32_t At(int x, int y) { return Panel().Pixels[size_t(y * Panel().Width + x)]; }
    // Bounding box of pixels that differ from the starting fill.
    void Box(int& x0, int& y0, int& x1, int& y1) {
        // The box starts inside out, so a panel with nothing painted leaves x1 and y1 at -1 and x0
        // and y0 at 2^30.
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        for (int y = 0; y < Panel().Height; ++y)
            for (int x = 0; x < Panel().Width; ++x)
                if (At(x, y) != 0x123456) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
    }
};

TEST_F(Fonts, BuiltinFontsHaveTheirCellsAndCounts) {
    // Columns are width, height, first character and character count. Fonts are numbered from 1,
    // so row 0 is filler.
    const int cells[9][4] = {{0, 0, 0, 0},     {8, 12, 32, 224}, {12, 20, 32, 95},
                             {16, 24, 32, 95}, {10, 16, 32, 224}, {24, 32, 32, 95},
                             {32, 50, 48, 11}, {6, 8, 32, 96},    {4, 6, 32, 96}};
    for (int f = 1; f <= 8; ++f) {
        const FontRecord& r = BuiltinFonts[f];
        EXPECT_EQ(r.width, cells[f][0]) << f;
        EXPECT_EQ(r.height, cells[f][1]) << f;
        EXPECT_EQ(r.firstChar, cells[f][2]) << f;
        EXPECT_EQ(r.charCount, cells[f][3]) << f;
        // Glyph bits are text with one '0' or '1' per pixel: font 1 needs 8 x 12 x 224 = 21504
        // characters.
        EXPECT_EQ(int64_t(r.glyphBits.size()), r.width * r.height * r.charCount) << f;
        EXPECT_EQ(FontSlots[f].glyphBits, r.glyphBits);
    }
    // Every printable ASCII glyph has ink; the space has none.
    for (int f : {1, 2, 3, 4, 5, 7, 8}) {
        // Font 6 is left out because it starts at '0' and has 11 characters, so the offsets from
        // 32 below wouldn't fit it.
        const FontRecord& r = BuiltinFonts[f];
        const size_t cell = size_t(r.width * r.height);
        // The space is character 32, the first glyph of these fonts, so its cell starts at 0;
        // character c starts (c - 32) cells in.
        EXPECT_EQ(r.glyphBits.substr(0, cell).find('1'), std::string::npos) << f;
        for (int c = 33; c <= 126; ++c)
            EXPECT_NE(r.glyphBits.substr(size_t(c - 32) * cell, cell).find('1'), std::string::npos)
                << f << " " << c;
    }
}

TEST_F(Fonts, DecodeFontHexReadsTheLayout) {
    FontRecord f;
    // Three bytes are refused because the header alone takes four: width, height, first character
    // and count.
    EXPECT_FALSE(DecodeFontHex("080C20", f));
    ASSERT_TRUE(DecodeFontHex("08 0C 20 02 FF 00", f));
    EXPECT_EQ(f.width, 8);
    EXPECT_EQ(f.height, 12);
    EXPECT_EQ(f.firstChar, 32);
    EXPECT_EQ(f.charCount, 2);
    // Spaces between the bytes are skipped. The header asks for 8 x 12 x 2 = 192 pixels, but the
    // two data bytes give 16, and those are kept without filling up the rest.
    EXPECT_EQ(f.glyphBits, "1111111100000000");
}

TEST_F(Fonts, TextPaintsItsBoxAndGlyph) {
    DrawTextStatement(0, 0, u"A", u"", 1, 1, 0xFFFFFF, 0);
    int x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 7);
    EXPECT_EQ(y1, 11);
    // Glyph pixels are white exactly where the bits say so.
    const FontRecord& f = BuiltinFonts[1];
    // One cell is 8 x 12 = 96 characters, so A, 33 places after the space, starts at 3168.
    const size_t base = size_t('A' - 32) * 96;
    for (int r = 0; r < 12; ++r)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(At(k, r), f.glyphBits[base + size_t(r * 8 + k)] == '1' ? 0xFFFFFFu : 0u);
}

// Start-up reads only the fonts' layouts; the glyphs come with the first drawing, from a
// slot's copy or the built-in record, and a slot given a font of its own keeps it.
TEST_F(Fonts, DeferredGlyphsDrawAsTheDecodedOnes) {
    // The copy must be taken before DeferFontGlyphs, which empties glyphBits in the records.
    std::vector<FontRecord> built(BuiltinFonts + 1, BuiltinFonts + 9);
    std::vector<Image> eager;
    // Reference pictures are drawn while the glyphs are still decoded, one for each font.
    for (int font = 1; font <= 8; ++font) {
        CreateImage(ImageDisplayPanel, 160, 80, 0x123456);
        DrawTextStatement(0, 0, u"Ag", u"", font, 2, 0xFFFFFF, 0);
        eager.push_back(Panel());
    }
    DeferFontGlyphs();
    for (int font = 1; font <= 8; ++font) {
        const FontRecord& b = BuiltinFonts[font];
        const FontRecord& e = built[size_t(font - 1)];
        EXPECT_EQ(std::vector<int>({b.width, b.height, b.firstChar, b.charCount}),
                  std::vector<int>({e.width, e.height, e.firstChar, e.charCount}))
            << font;
        // Width, height, first character and count survive the deferral; the bits must be gone, or
        // the drawing below would prove nothing about late decoding.
        EXPECT_TRUE(b.glyphBits.empty()) << font;
    }
    ASSERT_TRUE(DecodeFontHex("08 0C 41 01 FF", FontSlots[2])); // slot 2: a font of its own
    for (int font = 1; font <= 8; ++font) {
        CreateImage(ImageDisplayPanel, 160, 80, 0x123456);
        DrawTextStatement(0, 0, u"Ag", u"", font, 2, 0xFFFFFF, 0);
        // Slot 2 now holds a font with a single character, A, so its picture can't match the
        // reference.
        if (font != 2) {
            EXPECT_EQ(Panel().Pixels, eager[size_t(font - 1)].Pixels) << font;
        }
    }
    EXPECT_EQ(FontSlots[2].glyphBits, "11111111");
    // Font 3 sits at index 2 because the copy began with font 1.
    EXPECT_EQ(FontGlyphs(BuiltinFonts[3]).glyphBits, built[2].glyphBits);
    BuildFontGlyphs();
}

TEST_F(Fonts, AlignmentMovesTheBox) {
    DrawTextStatement(100, 50, u"Hi", u"CM", 1, 1, 0xFFFFFF, 0);
    int x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    // "Hi" is 16 x 12 and is centred on (100, 50), so it starts at 100 - 8 = 92 and 50 - 6 = 44
    // and ends at 107 and 55.
    EXPECT_EQ(x0, 92);
    EXPECT_EQ(y0, 44);
    EXPECT_EQ(x1, 107);
    EXPECT_EQ(y1, 55);
}

TEST_F(Fonts, TransparentBackgroundAndVerticalText) {
    // A background of -1 leaves the cell unpainted, and a space has no ink, so the box stays
    // empty.
    DrawTextStatement(0, 0, u" ", u"", 1, 1, 0xFFFFFF, -1);
    int x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x1, -1);
    DrawTextStatement(10, 5, u"ABC", u"V", 1, 1, 0xFFFFFF, 0);
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(x1, 17);
    EXPECT_EQ(y0, 5);
    // Three characters stacked downwards take 3 x 12 = 36 rows, from 5 to 40.
    EXPECT_EQ(y1, 5 + 36 - 1);
}

TEST_F(Fonts, TurnedTextMapsPixels) {
    // "U" turns a 16 x 12 box into 12 x 16 reading upwards.
    DrawTextStatement(20, 20, u"AB", u"U", 1, 1, 0xFFFFFF, 0);
    int x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x1 - x0 + 1, 12);
    EXPECT_EQ(y1 - y0 + 1, 16);
    // The first character ends up at the bottom: compare with unturned text drawn apart.
    Image flat;
    flat.Width = 16;
    flat.Height = 12;
    // Black matches the background of the turned text, so ink and background can be compared in
    // one pass.
    flat.Pixels.assign(16 * 12, 0);
    DrawFontText(flat, 0, 0, u"AB", 1, 1, 0xFFFFFF);
    // Pixel (i, j) of the flat text lands at (20 + j, 35 - i): the flat top left corner (0, 0)
    // goes to (20, 35), the bottom left.
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(At(20 + j, 20 + 15 - i), flat.Pixels[size_t(j * 16 + i)]) << i << "," << j;
    // "VU" is vertical text: U is ignored.
    CreateImage(ImageDisplayPanel, 160, 80, 0x123456);
    DrawTextStatement(0, 0, u"AB", u"VU", 1, 1, 0xFFFFFF, 0);
    Box(x0, y0, x1, y1);
    EXPECT_EQ(x1, 7);
    // Two stacked cells of 8 x 12 end at column 7 and row 23; turned text would have been 12 wide
    // and 16 high.
    EXPECT_EQ(y1, 23);
}

TEST_F(Fonts, CharactersOutsideTheFontKeepTheirCell) {
    // Cells are 32 wide, so '1' takes columns 0 to 31, A 32 to 63 and the colon 64 to 95. The
    // colon is in its place only if the missing A still moves the position on.
    DrawTextStatement(0, 0, u"1A:", u"", 6, 1, 0xFFFFFF, -1);
    // Font 6 has digits and the colon only: A draws nothing.
    bool inkInA = false;
    for (int y = 0; y < 50 && y < 80; ++y)
        for (int x = 32; x < 64; ++x)
            inkInA = inkInA || At(x, y) != 0x123456;
    EXPECT_FALSE(inkInA);
    bool inkInColon = false;
    for (int y = 0; y < 50; ++y)
        for (int x = 64; x < 96; ++x)
            inkInColon = inkInColon || At(x, y) == 0xFFFFFF;
    EXPECT_TRUE(inkInColon);
}

TEST_F(Fonts, HugeScaleStaysBounded) {
    // A cell 8 wide at scale 2^60 comes to 2^63, one more than a signed 64-bit value holds. Coming
    // back at all is the pass here.
    DrawTextStatement(0, 0, u"WW", u"CM", 1, int64_t(1) << 60, 0xFFFFFF, 0);
    DrawTextStatement(0, 0, u"WW", u"D", 1, int64_t(1) << 60, 0xFFFFFF, 0);
    SUCCEED();
}

TEST(Colours, NamesPaletteAndMonochrome) {
    EXPECT_EQ(ColourByName(u"RED"), 0xFF0000);
    EXPECT_EQ(ColourByName(u"LIGHTGREY"), 0xC0C0C0);
    EXPECT_EQ(ColourByName(u"BEIGE"), 0xF5F5DC);
    EXPECT_EQ(ColourByName(u"PURPLE"), -1);
    // Names must match in full; the start of GREEN isn't enough.
    EXPECT_EQ(ColourByName(u"GREE"), -1);
    EXPECT_EQ(PaletteColour(2), 0x004000);
    EXPECT_EQ(PaletteColour(15), 0xFFFFFF);
    // Numbers past the 16 palette entries come back unchanged.
    EXPECT_EQ(PaletteColour(16), 16);
    DisplayMonochrome = 0;
    EXPECT_EQ(DisplayColour(-1), 0xFFFFFFu);
    // Both results fit a cut to the low 24 bits: -1 becomes white and 0x1000000 becomes black.
    EXPECT_EQ(DisplayColour(0x1000000), 0u);
    EXPECT_EQ(DisplayColour(0x0000FF), 0x0000FFu);
    DisplayMonochrome = 1;
    EXPECT_EQ(DisplayColour(0x0000FF), 0xFFFFFFu);
    // The cut comes before the choice of white or black, so 0x1000000 is black although the number
    // isn't zero.
    EXPECT_EQ(DisplayColour(0x1000000), 0u);
    DisplayMonochrome = 0;
}

} // namespace
} // namespace tav
