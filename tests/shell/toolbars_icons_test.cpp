#include "core/ids.h"
#include "shell/toolbar_icons.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

TEST(ToolbarIcons, EveryButtonGetsA24By24PictureWithItsColours) {
    struct Case {
        int Id;
        int X, Y;       // a point well inside the shape
        uint32_t Colour; // its fill colour
    };
    const Case cases[] = {
        {MenuIdNew, 12, 12, kWhite},          // the page is white inside...
        {MenuIdOpen, 12, 14, 0xEBB432},       // folder
        {MenuIdSave, 4, 12, 0x325AAA},        // disk body
        {MenuIdSave, 12, 5, kWhite},          // its label
        {MenuIdConsoleSave, 4, 12, 0x325AAA}, // the console's Save shares the picture
        {MenuIdDeploy, 12, 18, 0x287846},
        {MenuIdRun, 10, 12, 0x1EA03C},
        {MenuIdPause, 8, 12, 0xE69600},
        {MenuIdPause, 16, 12, 0xE69600},
        {MenuIdBreak, 12, 12, 0xD22828},
        {MenuIdStop, 12, 12, 0xAA1414},
        {MenuIdStep, 12, 20, 0x5A5A5A},
        {MenuIdTrace, 15, 11, 0x5A5A5A},
        {MenuIdConsoleClear, 5, 6, 0x282828},
        {MenuIdConsoleCopySelected, 12, 12, 0x1E64DC},
        {MenuIdSendCtrlC, 12, 11, kWhite},
        {MenuIdSendCtrlC, 12, 6, 0xC81E1E},
        {MenuIdConsoleColours, 8, 8, 0x00C800},
        {MenuIdConsoleColours, 12, 18, 0x282828},
    };
    for (const Case& c : cases) {
        const Image im = DrawToolbarIconImage(c.Id);
        ASSERT_EQ(im.Width, 24);
        ASSERT_EQ(im.Height, 24);
        EXPECT_EQ(ImagePixel(im, c.X, c.Y), c.Colour) << "id " << c.Id;
        EXPECT_FALSE(ImageHasAlpha(im)) << "id " << c.Id;
    }
}

TEST(ToolbarIcons, BackgroundStaysWhiteAndUnknownIdsArePlain) {
    const Image run = DrawToolbarIconImage(MenuIdRun);
    EXPECT_EQ(ImagePixel(run, 1, 1), kWhite);
    EXPECT_EQ(ImagePixel(run, 22, 22), kWhite);
    const Image plain = DrawToolbarIconImage(9999);
    for (uint32_t p : plain.Pixels)
        ASSERT_EQ(p, kWhite);
}

TEST(ToolbarIcons, StrokesHaveTheirWidthAndEdgesAreBlended) {
    // The New page's outline is 1.5 pixels of grey centred on x = 5 (4.25 to 5.75): the
    // pixel columns 4 and 5 are each three quarters grey, column 3 untouched.
    const Image page = DrawToolbarIconImage(MenuIdNew);
    EXPECT_EQ(ImagePixel(page, 4, 12), 0x838383);
    EXPECT_EQ(ImagePixel(page, 5, 12), 0x838383);
    EXPECT_EQ(ImagePixel(page, 3, 12), kWhite);
    // The Check mark is a 3.5 pixel round-ended stroke: its middle is solid green and a
    // pixel on its edge lies between green and white.
    const Image check = DrawToolbarIconImage(MenuIdCheck);
    EXPECT_EQ(ImagePixel(check, 10, 18), 0x1E963C);
    const uint32_t edge = ImagePixel(check, 7, 18);
    EXPECT_NE(edge, kWhite);
    EXPECT_NE(edge, 0x1E963C);
}

TEST(ToolbarIcons, MitredJoinMakesAPointedApex) {
    // The Font "A": two 2.5 pixel strokes meeting at (12, 3) with a mitre join, so the
    // apex reaches above the centre line's end.
    const Image font = DrawToolbarIconImage(MenuIdConsoleFont);
    EXPECT_EQ(ImagePixel(font, 12, 3), 0x1E3CA0);
    EXPECT_NE(ImagePixel(font, 12, 1), kWhite);
    // Flat ends: nothing drawn below the foot of the legs.
    EXPECT_EQ(ImagePixel(font, 4, 23), kWhite);
}

} // namespace
} // namespace tav
