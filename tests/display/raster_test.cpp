/*
 * Draws shapes into small blank pictures and checks which pixels were painted. Blank supplies a
 * picture of zeros and the calls draw in Ink, which is not zero, so any nonzero pixel counts as
 * painted. Small results are compared as text through Picture, areas are counted with InkCount,
 * and larger pictures are probed at single pixels by y * width + x. The last tests use coordinates
 * far outside the picture, and the functions that darken and enlarge a whole one.
 */
#include "display/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tav {
namespace {

constexpr uint32_t Ink = 0xFFFFFF;

Image Blank(int w, int h) {
    Image image;
    image.Width = w;
    image.Height = h;
    image.Pixels.assign(size_t(w) * size_t(h), 0);
    return image;
}

// The picture as rows of '#' (any colour) and '.', for comparing small shapes.
std::string Picture(const Image& image) {
    std::string out;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x)
            out += image.Pixels[size_t(y * image.Width + x)] ? '#' : '.';
        out += '\n';
    }
    return out;
}

int InkCount(const Image& image) {
    int n = 0;
    for (uint32_t p : image.Pixels)
        n += p != 0;
    return n;
}

// The first rectangle spans columns -2 to 1 and rows 1 to 10, of which columns 0 and 1 of rows 1
// and 2 are inside. The second starts inside, but its width of 0 paints nothing.
TEST(Raster, FillRectClipsAndIgnoresEmptySizes) {
    Image image = Blank(4, 3);
    RasterFillRect(image, -2, 1, 4, 10, Ink);
    RasterFillRect(image, 3, 0, 0, 5, Ink);
    EXPECT_EQ(Picture(image), "....\n##..\n##..\n");
}

TEST(Raster, LinesIncludeBothEnds) {
    Image image = Blank(6, 4);
    RasterLine(image, 0, 0, 5, 2, Ink);
    // A line whose ends are the same point still paints that one pixel.
    RasterLine(image, 5, 3, 5, 3, Ink);
    EXPECT_EQ(Picture(image), "##....\n..##..\n....##\n.....#\n");
}

TEST(Raster, ThickLineIsABandOfOffsetLines) {
    // 45 degrees counts as flat: offsets in y of -1, 0, +1.
    Image flat = Blank(5, 6);
    // The middle line starts at (0, 1); the offsets move its start to rows 0 and 2 as well, so
    // column 0 is painted in rows 0 to 2.
    RasterThickLine(flat, 0, 1, 3, 4, 3, Ink);
    EXPECT_EQ(Picture(flat), "#....\n##...\n###..\n.###.\n..##.\n...#.\n");
    // Steeper: offsets in x; width 2 gives offsets -1 and 0.
    Image steep = Blank(4, 3);
    RasterThickLine(steep, 2, 0, 2, 2, 2, Ink);
    EXPECT_EQ(Picture(steep), ".##.\n.##.\n.##.\n");
    Image none = Blank(3, 3);
    RasterThickLine(none, 0, 0, 2, 2, 0, Ink);
    EXPECT_EQ(InkCount(none), 0);
}

TEST(Raster, BoxBorderGrowsInwardsAndStops) {
    Image image = Blank(7, 6);
    RasterBoxBorder(image, 1, 1, 5, 4, 1, Ink);
    EXPECT_EQ(Picture(image), ".......\n.#####.\n.#...#.\n.#...#.\n.#####.\n.......\n");
    Image thick = Blank(5, 5);
    // A border far thicker than the box fills all 25 pixels and stays inside it.
    RasterBoxBorder(thick, 0, 0, 5, 5, 1000, Ink);
    EXPECT_EQ(InkCount(thick), 25);
    Image two = Blank(6, 6);
    RasterBoxBorder(two, 0, 0, 6, 6, 2, Ink);
    // Two rings of a 6 x 6 box leave a 2 x 2 hole: 36 - 4 = 32.
    EXPECT_EQ(InkCount(two), 32);
}

TEST(Raster, CircleReachesItsRadiusAndOutlineIsThin) {
    Image image = Blank(7, 7);
    // Equal outer and inner radii give an outline one pixel thin. Radius 2 around column 3 reaches
    // columns 1 to 5, a width of 2 * 2 + 1.
    RasterEllipseBand(image, 3, 3, 2, 2, 2, 2, Ink);
    EXPECT_EQ(Picture(image), ".......\n..###..\n.#...#.\n.#...#.\n.#...#.\n..###..\n.......\n");
    Image filled = Blank(7, 7);
    RasterFillEllipse(filled, 3, 3, 3, 1, Ink);
    EXPECT_EQ(Picture(filled), ".......\n.......\n.#####.\n#######\n.#####.\n.......\n.......\n");
}

TEST(Raster, EllipseBandFillsBetweenRadii) {
    Image image = Blank(21, 21);
    RasterEllipseBand(image, 10, 10, 10, 10, 6, 6, Ink);
    // The ring holds the outer outline and the inner one, and nothing inside the inner.
    EXPECT_NE(image.Pixels[10 * 21 + 0], 0u);
    // Column 4 is 10 - 6, where the inner outline lies; it still belongs to the band, and the hole
    // begins at column 5.
    EXPECT_NE(image.Pixels[10 * 21 + 4], 0u);
    EXPECT_EQ(image.Pixels[10 * 21 + 5], 0u);
    EXPECT_EQ(image.Pixels[10 * 21 + 10], 0u);
}

TEST(Raster, RoundBoxCornersAreCut) {
    Image image = Blank(8, 6);
    RasterRoundBox(image, 0, 0, 8, 6, 2, Ink, true);
    EXPECT_EQ(image.Pixels[0], 0u);
    // Row 2 is the first below the corner of radius 2, so the left edge is painted there.
    EXPECT_NE(image.Pixels[2 * 8 + 0], 0u);
    EXPECT_NE(image.Pixels[3 * 8 + 4], 0u);
    Image outline = Blank(8, 6);
    RasterRoundBox(outline, 0, 0, 8, 6, 0, Ink, false);
    EXPECT_EQ(Picture(outline), "########\n#......#\n#......#\n#......#\n#......#\n########\n");
}

TEST(Raster, PolygonFillCoversCentresInsideAndStrokeCloses) {
    Image image = Blank(6, 6);
    // Pixel centres lie at half steps: 1.5, 2.5 and 3.5 are between 1 and 4, but 4.5 is not, hence
    // 3 x 3 pixels.
    RasterFillPolygon(image, {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, Ink);
    EXPECT_EQ(Picture(image), "......\n.###..\n.###..\n.###..\n......\n......\n");
    // Drawn over the fill, the stroke passes through the corner points themselves and adds column
    // 4 and row 4, making 4 x 4.
    RasterStrokePolygon(image, {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, Ink);
    EXPECT_EQ(Picture(image), "......\n.####.\n.####.\n.####.\n.####.\n......\n");
}

TEST(Raster, ArcKeepsOnlyItsSweep) {
    Image image = Blank(21, 21);
    // The quarter from 12 o'clock to 3 o'clock (screen angles 270 to 360).
    RasterArc(image, 10, 10, 8, 8, 270.0, 90.0, Ink);
    EXPECT_NE(image.Pixels[2 * 21 + 10], 0u);  // top
    EXPECT_NE(image.Pixels[10 * 21 + 18], 0u); // right
    EXPECT_EQ(image.Pixels[18 * 21 + 10], 0u); // bottom
    EXPECT_EQ(image.Pixels[10 * 21 + 2], 0u);  // left
    for (int y = 11; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            EXPECT_EQ(image.Pixels[size_t(y * 21 + x)], 0u) << x << "," << y;
    Image band = Blank(21, 21);
    // Outer radius 8 and inner radius 4: column 15 is 5 from the centre and in the band, column 12
    // is 2 from it and in the hole.
    RasterArc(band, 10, 10, 8, 4, 0.0, 360.0, Ink);
    EXPECT_NE(band.Pixels[10 * 21 + 15], 0u);
    EXPECT_EQ(band.Pixels[10 * 21 + 12], 0u);
    Image nan = Blank(5, 5);
    // A start angle that is not a number must paint nothing.
    RasterArc(nan, 2, 2, 2, 2, std::nan(""), 90.0, Ink);
    EXPECT_EQ(InkCount(nan), 0);
}

TEST(Raster, HugeShapesCostNoMoreThanThePicture) {
    Image image = Blank(32, 24);
    // The value itself fits int64_t, but the distance from -huge to huge is 2^63, just past the
    // largest value, so a plain subtraction would overflow.
    const int64_t huge = int64_t(1) << 62;
    RasterThickLine(image, -huge, -huge, huge, huge / 2, huge, Ink);
    EXPECT_EQ(InkCount(image), 32 * 24);
    Image ring = Blank(32, 24);
    // From here on the calls only have to return. Their pixels are not checked, but a loop over
    // the shape's own size would practically never end.
    RasterEllipseBand(ring, 16, 12, huge, huge, huge - 5, huge - 5, Ink);
    RasterFillEllipse(ring, -huge, 0, huge, huge, Ink);
    RasterArc(ring, 0, 0, huge, 1, 1e300, 1e300, Ink);
    RasterBoxBorder(ring, -huge, -huge, huge, huge, huge, Ink);
    RasterRoundBox(ring, -huge, -huge, huge, huge, huge, Ink, false);
    RasterFillPolygon(ring, {{-huge, -huge}, {huge, 0}, {0, huge}}, Ink);
    SUCCEED();
}

TEST(Raster, DarkenAndZoom) {
    Image image = Blank(2, 1);
    image.Pixels = {0xFF8040, 0x0A0A0A};
    // RasterDarken changes the picture it is given, so each strength works on its own copy.
    Image half = image;
    RasterDarken(half, 127);
    // The results fit c * (255 - 127) / 255 rounded down: 255 becomes 128, 128 becomes 64 and 64
    // becomes 32.
    EXPECT_EQ(half.Pixels[0], 0x804020u);
    Image black = image;
    RasterDarken(black, 255);
    EXPECT_EQ(black.Pixels[0], 0u);
    const Image big = RasterZoom(image, 3);
    ASSERT_EQ(big.Width, 6);
    ASSERT_EQ(big.Height, 3);
    // Each pixel becomes a 3 x 3 block, so in the bottom row column 2 is the last of the first
    // block and column 3 the first of the second.
    EXPECT_EQ(big.Pixels[2 * 6 + 2], 0xFF8040u);
    EXPECT_EQ(big.Pixels[2 * 6 + 3], 0x0A0A0Au);
}

} // namespace
} // namespace tav
