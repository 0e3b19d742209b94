/*
 * Runs BASIC drawing statements and the RGB and PIXEL functions against a 320 x 240 panel, then
 * checks error messages and stored pixels. Run splits a statement into keyword and arguments for
 * CmdGraphics and returns the error text, while Eval returns a number and leaves an error in
 * ErrorMessage. Colours, font, panel and variables are interpreter globals, which the fixture sets
 * before each test so that one test's COLOUR or FONT doesn't reach the next.
 */
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/images.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// The same text is expected from the drawing statements and from the PIXEL function.
const char16_t* const NotConfigured =
    u"Display not configured: choose a panel in View > Display, or use OPTION LCDPANEL";

// White on black, font 1 and scale 1 are the defaults that statements with left-out arguments are
// measured against.
struct Graphics : ::testing::Test {
    void SetUp() override {
        BuildFontGlyphs();
        ClearError();
        ResetVariables(false);
        ForeColour = 0xFFFFFF;
        BackColour = 0;
        CurrentFont = 1;
        FontScale = 1;
        PanelCount = 0;
        SetLcdPanel(u"ILI9341", u"LANDSCAPE");
    }
    void TearDown() override { ClearError(); }
    // Runs "KEYWORD rest" and gives the error message ("" when none).
    Text Run(std::u16string_view statement) {
        // An error left by an earlier statement would otherwise be returned as this one's.
        ClearError();
        const size_t space = statement.find(u' ');
        const std::u16string_view keyword = statement.substr(0, space);
        // The test for npos is needed: npos + 1 wraps to 0, and substr would then pass "CLS" to
        // CLS as its own argument.
        const std::u16string_view rest =
            space == std::u16string_view::npos ? u"" : statement.substr(space + 1);
        CmdGraphics(keyword, rest);
        return ErrorPending ? ErrorMessage : Text();
    }
    // Callers that expect a failure ignore the number and read ErrorMessage, which stays set until
    // the next Run or Eval.
    double Eval(std::u16string_view expression) {
        ClearError();
        return EvaluateNumberText(expression);
    }
    // There is no range check, so x and y must lie on the panel; use PIXEL() through Eval for
    // points outside it.
    uint32_t At(int x, int y) { return FindImage(DrawTarget)->Pixels[size_t(y * DisplayWidth + x)]; }
};

TEST_F(Graphics, BoxWithNegativeWidth) {
    EXPECT_EQ(Run(u"CLS"), u"");
    // A width of -5 runs leftwards and includes the starting column, so the box covers x 6 to 10
    // and y 10 to 14. Its outline is one pixel wide and the inside stays black.
    EXPECT_EQ(Run(u"BOX 10, 10, -5, 5, 1, RGB(RED)"), u"");
    EXPECT_EQ(Eval(u"PIXEL(6, 10)"), 16711680);
    EXPECT_EQ(Eval(u"PIXEL(10, 14)"), 16711680);
    EXPECT_EQ(Eval(u"PIXEL(8, 12)"), 0);
    EXPECT_EQ(Eval(u"PIXEL(5, 10)"), 0);
    EXPECT_EQ(Eval(u"PIXEL(11, 14)"), 0);
    // Points outside the panel read as 0.
    EXPECT_EQ(Eval(u"PIXEL(-1, 0)"), 0);
    EXPECT_EQ(Eval(u"PIXEL(320, 0)"), 0);
}

TEST_F(Graphics, NoPanel) {
    SetLcdPanel(u"", u"LANDSCAPE");
    // CLS is accepted without a panel, unlike LINE and TEXT.
    EXPECT_EQ(Run(u"CLS"), u"");
    EXPECT_EQ(Run(u"LINE 0, 0, 1, 1"), NotConfigured);
    EXPECT_EQ(Run(u"TEXT 0, 0, \"a\""), NotConfigured);
    Eval(u"PIXEL(0, 0)");
    EXPECT_EQ(ErrorMessage, NotConfigured);
    // These work without a panel.
    EXPECT_EQ(Run(u"COLOUR RGB(RED), RGB(BLUE)"), u"");
    EXPECT_EQ(ForeColour, 0xFF0000);
    EXPECT_EQ(BackColour, 0x0000FF);
    EXPECT_EQ(Run(u"BACKLIGHT 40"), u"");
    EXPECT_EQ(Backlight, 40);
    EXPECT_EQ(Run(u"FONT 2, 3"), u"");
    EXPECT_EQ(CurrentFont, 2);
    EXPECT_EQ(FontScale, 3);
    // SetUp doesn't touch Backlight, so the test puts it back itself.
    Backlight = 100;
}

TEST_F(Graphics, Messages) {
    // Each row pairs one wrong statement with its exact message. The polygon row for NOPE depends
    // on no array of that name being declared, which the variable reset in SetUp takes care of.
    struct Case {
        const char16_t* statement;
        const char16_t* message;
    } cases[] = {
        {u"PIXEL 1", u"Use PIXEL x, y [, c]"},
        {u"LINE 1, 2, 3", u"Use LINE x, y, ..."},
        {u"BOX 1, 2 3, 4", u"Use BOX x, y, ..."},
        {u"RBOX 1", u"Use RBOX x, y, ..."},
        {u"CIRCLE 1 2", u"Use CIRCLE x, y, r [, lw [, a [, c [, fill]]]]"},
        {u"ARC 1, 2, 3, , 4 5", u"Use ARC x, y, r1, [r2], a1, a2 [, c]"},
        {u"ARC 1, 2, 3, 4", u"Use ARC x, y, r1, [r2], a1, a2 [, c]"},
        {u"POLYGON 3 x()", u"Use POLYGON n, xarray%(), yarray%() [, bordercolour [, fillcolour]]"},
        {u"POLYGON 3, x", u"Array expected, e.g. X()"},
        {u"POLYGON 3, nope(), nope()", u"Array NOPE is not declared (use DIM NOPE(n))"},
        {u"BACKLIGHT 101", u"BACKLIGHT: 0 to 100"},
        {u"BACKLIGHT -1", u"BACKLIGHT: 0 to 100"},
        {u"FONT 9", u"FONT: font 9 isn't there (1 to 8, or one made with DEFINEFONT)"},
        {u"FONT #0", u"FONT: font 0 isn't there (1 to 8, or one made with DEFINEFONT)"},
        {u"FONT 3, 16", u"FONT: scale must be 1 to 15"},
        {u"TEXT 1", u"Use TEXT x, y, string$ [, alignment$] [, font] [, scale] [, c] [, bc]"},
        {u"TEXT 0, 0, \"a\", , 17", u"TEXT: font 17 isn't there (1 to 8, or one made with DEFINEFONT)"},
        {u"LINE 0, 0, 1, 1, 1, 1 2", u"Syntax error near '2'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.statement), c.message) << TextToUtf8(c.statement);
    // The limit of 15 belongs to FONT; TEXT takes a scale of 20 without complaint.
    EXPECT_EQ(Run(u"TEXT 0, 0, \"a\", , 1, 20"), u"");
}

TEST_F(Graphics, RgbAndPixelFunctions) {
    EXPECT_EQ(Eval(u"RGB(RED)"), 16711680);
    // Colour names may be in lower case, and a true comparison gives 1.
    EXPECT_EQ(Eval(u"RGB(lightgrey) = RGB(192, 192, 192)"), 1);
    // Halves round to the even number and then the low byte is kept: 255.5 becomes 256 and so 0,
    // while 254.5 becomes 254.
    EXPECT_EQ(Eval(u"RGB(255.5, 0, 0)"), 0);
    EXPECT_EQ(Eval(u"RGB(254.5, 0, 0)"), 254 * 65536);
    EXPECT_EQ(Eval(u"RGB(-1, 0, 0)"), 16711680);
    EXPECT_EQ(Eval(u"RGB(256, 1, 2)"), 258);
    struct Case {
        const char16_t* expression;
        const char16_t* message;
    } cases[] = {
        {u"RGB(PURPLE)", u"Use RGB(red, green, blue) or RGB(colourname), e.g. RGB(RED)"},
        {u"RGB(1, 2)", u"Use RGB(red, green, blue)"},
        {u"RGB(1, 2, 3", u"Expected )"},
        {u"PIXEL(1)", u"Use PIXEL(x, y)"},
        {u"PIXEL(1, 2", u"Expected )"},
    };
    for (const Case& c : cases) {
        Eval(c.expression);
        EXPECT_EQ(ErrorMessage, c.message) << TextToUtf8(c.expression);
    }
}

TEST_F(Graphics, MonochromePanelStoresWhiteOrBlack) {
    SetLcdPanel(u"SSD1306I2C", u"");
    EXPECT_EQ(Run(u"PIXEL 0, 0, RGB(BLUE)"), u"");
    // PIXEL reads back what the panel stored, so blue returns as white.
    EXPECT_EQ(Eval(u"PIXEL(0, 0)"), 16777215);
}

TEST_F(Graphics, ClsColourAndBackColour) {
    EXPECT_EQ(Run(u"COLOUR RGB(YELLOW), RGB(BLUE)"), u"");
    EXPECT_EQ(Run(u"CLS"), u"");
    EXPECT_EQ(At(5, 5), 0x0000FFu);
    EXPECT_EQ(Run(u"CLS RGB(GREEN)"), u"");
    EXPECT_EQ(At(5, 5), 0x00FF00u);
    // A colour given to CLS fills the panel once and leaves the background colour as COLOUR set
    // it.
    EXPECT_EQ(BackColour, 0x0000FF);
    // TEXT takes the new colours.
    EXPECT_EQ(Run(u"TEXT 0, 0, \" \""), u"");
    // A space paints nothing but its background, so blue here over the green panel shows that TEXT
    // used BackColour.
    EXPECT_EQ(At(0, 0), 0x0000FFu);
}

TEST_F(Graphics, EmptyFieldsKeepDefaults) {
    EXPECT_EQ(Run(u"BOX 0, 0, 10, 10, , , RGB(RED)"), u"");
    // The skipped width and colour fall back to 1 and the white foreground, so the red fill starts
    // at (1, 1).
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(1, 1), 0xFF0000u);
    EXPECT_EQ(Run(u"BOX 20, 0, 10, 10, 0, , RGB(RED)"), u"");
    // With a line width of 0 there is no outline and the fill reaches the corner.
    EXPECT_EQ(At(20, 0), 0xFF0000u);
    EXPECT_EQ(Run(u"TRIANGLE 40, 0, 60, 0, 50, 20, , RGB(RED)"), u"");
    EXPECT_EQ(At(50, 5), 0xFF0000u);
    EXPECT_EQ(At(40, 0), 0xFFFFFFu);
}

TEST_F(Graphics, ArrayForms) {
    // DIM bounds are the highest index and counting starts at 0, so x(4) has 5 elements and c(2)
    // has 3.
    DeclareVariables(u"x(4), y(4), x2(4), c(2)", 0);
    Value v;
    for (int i = 0; i <= 4; ++i) {
        InitValue(v, 10 + 20 * i);
        SetElementValue(0, u"X(" + Utf8ToText(std::to_string(i)) + u")", false, false, v);
        InitValue(v, 7);
        SetElementValue(0, u"Y(" + Utf8ToText(std::to_string(i)) + u")", false, false, v);
    }
    // Arrays draw one circle per element, at x 10, 30, 50, 70 and 90, and the single radius 5
    // serves them all.
    EXPECT_EQ(Run(u"CIRCLE x(), y(), 5, , , RGB(RED)"), u"");
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(At(10 + 20 * i + 5, 7), 0xFF0000u) << i;
        // The colour given is for the line, so the middle of each circle stays black.
        EXPECT_EQ(At(10 + 20 * i, 7), 0u) << i;
    }
    // The first array sets the length: c() has 3 elements where x() has 5.
    EXPECT_EQ(Run(u"PIXEL x(), c()"), u"PIXEL: every array needs 5 or more elements (like the first)");
    EXPECT_EQ(Run(u"LINE x(), y(), 1, 2, 3, 4, 5, 6, 7, 8, 9"), u"LINE: too many arguments");
    EXPECT_EQ(Run(u"LINE x(), y(), x(), y(), 1, 2"), u"");
}

TEST_F(Graphics, PolygonPadsMissingPointsWithOrigin) {
    DeclareVariables(u"px%(2), py%(2)", 0);
    const int xs[3] = {50, 70, 60}, ys[3] = {50, 50, 70};
    Value v;
    for (int i = 0; i < 3; ++i) {
        InitValue(v, xs[i]);
        SetElementValue(0, u"PX%(" + Utf8ToText(std::to_string(i)) + u")", false, true, v);
        InitValue(v, ys[i]);
        SetElementValue(0, u"PY%(" + Utf8ToText(std::to_string(i)) + u")", false, true, v);
    }
    EXPECT_EQ(Run(u"POLYGON 2, px%(), py%()"), u"POLYGON needs 3 or more points");
    EXPECT_EQ(Run(u"POLYGON 3, px%(), py%(), RGB(WHITE), RGB(GREEN)"), u"");
    // This point lies inside the triangle, while (50, 50) is a corner and has the border colour.
    EXPECT_EQ(At(60, 55), 0x00FF00u);
    EXPECT_EQ(At(50, 50), 0xFFFFFFu);
    EXPECT_EQ(At(0, 0), 0u);
    // The count far exceeds the 3 elements, and it must neither fail nor take a step for each
    // point. Missing points count as (0, 0), so an edge runs from there to (50, 50) and passes
    // through (25, 25).
    EXPECT_EQ(Run(u"POLYGON 1000000000000, px%(), py%()"), u"");
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(25, 25), 0xFFFFFFu);
}

TEST_F(Graphics, HugeValuesDoNotHang) {
    // These coordinates, radii and widths are far beyond the panel and in part beyond 64-bit
    // integers. In the second ARC, 1E308 * 10 overflows to infinity, and infinity minus infinity
    // gives a value that isn't a number. The statements must finish without an error message.
    for (const char16_t* s :
         {u"LINE -1E300, -1E300, 1E300, 1E299, 1E18", u"CIRCLE 100, 100, 1E300, 1E300, 1E300",
          u"ARC 100, 100, 1E300, 5, 1E300, -1E300", u"ARC 10, 10, 5, , 1E308 * 10 - 1E308 * 10, 1",
          u"BOX 0, 0, 9E18, -9E18, 9E18, 1, 2", u"RBOX 0, 0, 1E20, 1E20, 1E20, 1, 2",
          u"TRIANGLE 0, 0, 1E300, 0, 0, 1E300, 1, 2", u"TEXT 0, 0, \"abc\", \"CMU\", 1, 1E18"})
        EXPECT_EQ(Run(s), u"") << TextToUtf8(s);
}

} // namespace
} // namespace tav
