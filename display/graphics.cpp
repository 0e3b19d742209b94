// The drawing statements (CmdGraphics), FONT and TEXT, MODE and OPTION LCDPANEL, and the
// RGB( ) and PIXEL( ) functions.
#include "core/ids.h"
#include "core/text.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "core/board_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tav {

namespace {

// Statement text is turned into raster calls here. CmdGraphics makes the text current, handles
// settings that need no panel, then checks the display and passes the rest to one parser per
// statement. Each parser reads its arguments in order, stops on ErrorPending before it draws, and
// paints the image that DrawTarget names, so a faulty statement leaves the picture alone.
// Whole-array statements are rewritten as plain ones and sent through CmdGraphics again, once per
// element. The RGB and PIXEL functions instead read from the current parse position and hand back
// a number.
constexpr std::u16string_view NotConfigured =
    u"Display not configured: choose a panel in View > Display, or use OPTION LCDPANEL";
constexpr int MaxArrayArguments = 10;

// Clamping follows rounding, so the raster code gets bounded positions however large the number
// was. It reports no error itself: callers have to look at ErrorPending before they use the
// result.
int64_t ReadCoord() { return ClampCoord(RoundToInt64(EvaluateNumber())); }

// After a comma, a number unless the field is empty (the comma is consumed either way).
int ParseOptionalNumber(double& out) {
    // The return value says whether a number was read; otherwise out keeps the caller's default.
    // In CIRCLE 50, 50, 20, 1, , 255 the comma before the empty aspect is taken and aspect stays
    // 1.0, so the next read starts at the comma before 255.
    if (ErrorPending || AtEndOfStatement() || !AcceptToken(","))
        return 0;
    const char16_t c = PeekNextCode();
    if (c == u',' || c == 0)
        return 0;
    const double x = EvaluateNumber();
    if (ErrorPending)
        return 0;
    out = x;
    return 1;
}


// Decimal, at most 10 decimals, no trailing zeros: how the array form writes each element.
Text FormatArrayNumber(double v) {
    // Infinity and NaN have no digits to write, so they become the whole number that RoundToInt64
    // gives, which the rebuilt statement can parse.
    if (!std::isfinite(v))
        return DecimalText(RoundToInt64(v));
    return PlainDecimalText(v);
}

// The lookup can give null, so each caller tests the pointer before drawing.
Image* Target() { return FindImage(DrawTarget); }

// Normalises a negative width or height as BOX and RBOX do.
void NormaliseBox(int64_t& x, int64_t& y, int64_t& w, int64_t& h) {
    // The starting pixel stays part of the box, hence the + 1: x = 50 with w = -10 becomes x = 41
    // with w = 10, covering 41 to 50. A size of 0 is left for the caller to reject.
    if (w < 0) {
        x = x + w + 1;
        w = -w;
    }
    if (h < 0) {
        y = y + h + 1;
        h = -h;
    }
}

// PIXEL, LINE, BOX, RBOX, CIRCLE, TRIANGLE with whole arrays: the statement is drawn
// once for each element, an array argument giving that element, a number itself.
void DrawGraphicsArrays(const Text& keyword) {
    // All arguments are read into this list before the first element is drawn, because CmdGraphics
    // replaces the statement text. It also means that a plain number's expression is evaluated
    // just once, not once per element.
    struct Argument {
        int kind = 0; // 0 empty, 1 number, 2 array
        double number = 0;
        std::vector<double> values;
    };
    std::vector<Argument> args;
    // -1 means that no array has been seen yet. The first array sets the number of drawings; later
    // ones may be longer, their extra elements being ignored, but not shorter.
    int64_t count = -1;
    for (;;) {
        // Tested before another argument is read, so ten are accepted and an eleventh raises the
        // error.
        if (int(args.size()) == MaxArrayArguments) {
            RaiseError(keyword + u": too many arguments");
            return;
        }
        Argument a;
        const char16_t c = PeekNextCode();
        // An empty field stays in the list as kind 0 and is written back as nothing between its
        // commas, so the defaults of the plain statement still apply.
        if (c == u',' || c == 0) {
            a.kind = 0;
        } else if (IsWholeArrayArgument()) {
            a.kind = 2;
            const int64_t n = ReadNumericArray(a.values);
            if (n < 0)
                return;
            if (count < 0) {
                count = n;
            } else if (n < count) {
                RaiseError(keyword + u": every array needs " + DecimalText(count) +
                           u" or more elements (like the first)");
                return;
            }
        } else {
            a.kind = 1;
            a.number = EvaluateNumber();
            if (ErrorPending)
                return;
        }
        args.push_back(std::move(a));
        if (!AcceptToken(","))
            break;
    }
    // Trailing text has to be caught now, while the original statement is still the current one.
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (count < 1) {
        RaiseError(keyword + u": the arrays are empty");
        return;
    }
    // With x% holding 5 and 30 and y% holding 7 and 9, BOX x%(), y%(), 10, 20 is run as 5,7,10,20
    // and then as 30,9,10,20.
    for (int64_t e = 0; e < count; ++e) {
        Text text;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i)
                text += u",";
            if (args[i].kind == 1)
                text += FormatArrayNumber(args[i].number);
            else if (args[i].kind == 2)
                text += FormatArrayNumber(args[i].values[size_t(e)]);
        }
        // The rebuilt text holds only numbers and commas, so this call takes the plain path and
        // cannot come back here. An error ends the loop, but elements already drawn stay in the
        // picture.
        CmdGraphics(keyword, text);
        if (ErrorPending)
            return;
    }
}

// FONT [#]n [, scale]
void CmdFont() {
    AcceptToken("#");
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    // The range test comes first, so FontSlots is not indexed outside 1 to 16. Slots 1 to 8 pass
    // even without glyphs because MakeLayout has fallback cells for them; 9 to 16 need a defined
    // width.
    if (n < 1 || n > 16 || (n >= 9 && FontSlots[n].width < 1)) {
        RaiseError(u"FONT: font " + DecimalText(n) +
                   u" isn't there (1 to 8, or one made with DEFINEFONT)");
        return;
    }
    int64_t scale = 1;
    ParseOptionalInteger(scale);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (scale < 1 || scale > 15) {
        RaiseError("FONT: scale must be 1 to 15");
        return;
    }
    // Both settings change together after every check, so a refused scale doesn't leave the new
    // font selected.
    CurrentFont = int(n);
    FontScale = int(scale);
}

// TEXT x, y, string$ [, alignment$] [, font] [, scale] [, c] [, bc]
void CmdText() {
    constexpr std::string_view usage = "Use TEXT x, y, string$ [, alignment$] [, font] [, scale] [, c] [, bc]";
    const int64_t x = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t y = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const Text text = EvaluateString();
    if (ErrorPending)
        return;
    Text alignment;
    if (!AtEndOfStatement() && AcceptToken(",")) {
        // An empty alignment field leaves the next comma in place for the font, as in TEXT 0, 0,
        // "A", , 2.
        const char16_t c = PeekNextCode();
        if (c != u',' && c != 0) {
            // DrawTextStatement looks for capital letters only, so small ones have to be raised
            // first.
            alignment = UpperText(EvaluateString());
            if (ErrorPending)
                return;
        }
    }
    // FONT and COLOUR supply the defaults for fields left out. A negative bc makes
    // DrawTextStatement leave the background unpainted.
    int64_t font = CurrentFont, scale = FontScale, c = ForeColour, bc = BackColour;
    ParseOptionalInteger(font);
    ParseOptionalInteger(scale);
    ParseOptionalInteger(c);
    ParseOptionalInteger(bc);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (font < 1 || font > 16 || (font >= 9 && FontSlots[font].width < 1)) {
        RaiseError(u"TEXT: font " + DecimalText(font) +
                   u" isn't there (1 to 8, or one made with DEFINEFONT)");
        return;
    }
    // A scale below 1 is raised to 1 here, whereas FONT refuses it with an error.
    if (scale < 1)
        scale = 1;
    DrawTextStatement(x, y, text, alignment, int(font), scale, c, bc);
    DisplayChanged = 1;
}

// PIXEL x, y [, c]
void CmdPixel() {
    const int64_t x = ReadCoord();
    if (ErrorPending || !ExpectComma("Use PIXEL x, y [, c]"))
        return;
    const int64_t y = ReadCoord();
    int64_t c = ForeColour;
    ParseOptionalInteger(c);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // The position is checked against the display size before plotting, so a pixel outside it is
    // skipped without an error.
    if (Image* image = Target())
        if (x >= 0 && x < DisplayWidth && y >= 0 && y < DisplayHeight)
            RasterPlot(*image, x, y, DisplayColour(c));
    DisplayChanged = 1;
}

// LINE x1, y1, x2, y2 [, lw [, c]]; BOX x, y, w, h [, lw [, c [, fill]]];
// RBOX x, y, w, h [, r [, c [, fill]]]
void CmdLineOrBox(const Text& keyword) {
    const Text usage = u"Use " + keyword + u" x, y, ...";
    // For LINE the last two values are the end point; for BOX and RBOX they are width and height,
    // which is why only the boxes go through NormaliseBox.
    int64_t v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = ReadCoord();
        if (ErrorPending)
            return;
        if (i < 3 && !ExpectComma(usage))
            return;
    }
    const bool rbox = keyword == u"RBOX", line = keyword == u"LINE";
    // The fifth argument has two meanings: for RBOX it is the corner radius, 10 by default, and
    // otherwise the line width, 1 by default. A fill of -1 means none, since only values from 0 up
    // are painted.
    int64_t lw = rbox ? 10 : 1, c = ForeColour, fill = -1;
    ParseOptionalInteger(lw);
    ParseOptionalInteger(c);
    if (!line)
        ParseOptionalInteger(fill);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    Image* image = Target();
    if (image && line) {
        RasterThickLine(*image, v[0], v[1], v[2], v[3], lw, DisplayColour(c));
    } else if (image) {
        int64_t x = v[0], y = v[1], w = v[2], h = v[3];
        NormaliseBox(x, y, w, h);
        if (w >= 1 && h >= 1) {
            if (rbox) {
                // The fill goes down first so that the outline drawn next stays visible over it.
                if (fill >= 0)
                    RasterRoundBox(*image, x, y, w, h, lw, DisplayColour(fill), true);
                RasterRoundBox(*image, x, y, w, h, lw, DisplayColour(c), false);
            } else {
                if (fill >= 0)
                    RasterFillRect(*image, x, y, w, h, DisplayColour(fill));
                RasterBoxBorder(*image, x, y, w, h, lw, DisplayColour(c));
            }
        }
    }
    DisplayChanged = 1;
}

// CIRCLE x, y, r [, lw [, a [, c [, fill]]]]
void CmdCircle() {
    constexpr std::string_view usage = "Use CIRCLE x, y, r [, lw [, a [, c [, fill]]]]";
    const int64_t x = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t y = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t r = ReadCoord();
    int64_t lw = 1, c = ForeColour, fill = -1;
    double aspect = 1.0;
    ParseOptionalInteger(lw);
    ParseOptionalNumber(aspect);
    ParseOptionalInteger(c);
    ParseOptionalInteger(fill);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    Image* image = Target();
    if (image && r >= 1) {
        // Only the horizontal radius is scaled, so aspect 0.5 with r = 20 gives an ellipse 10
        // across and 20 down from its centre.
        auto horizontal = [&](int64_t radius) {
            return ClampCoord(RoundToInt64(double(radius) * aspect));
        };
        if (fill >= 0)
            RasterFillEllipse(*image, x, y, horizontal(r), r, DisplayColour(fill));
        if (lw >= 1) {
            // Outlines for k = 0 .. lw - 1 while r - k >= 1: the band down to radius r - t + 1.
            const int64_t t = lw < r ? lw : r;
            // With r = 20 and lw = 3 the band runs from radius 20 in to 18. A width of 50 is cut
            // to t = 20, which gives inner = 1 and keeps the radius from reaching 0 or below.
            const int64_t inner = r - t + 1;
            RasterEllipseBand(*image, x, y, horizontal(r), r, horizontal(inner), inner,
                              DisplayColour(c));
        }
    }
    DisplayChanged = 1;
}

// ARC x, y, r1, [r2], a1, a2 [, c]
void CmdArc() {
    constexpr std::string_view usage = "Use ARC x, y, r1, [r2], a1, a2 [, c]";
    const int64_t x = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t y = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t r1 = ReadCoord();
    if (ErrorPending || !ExpectComma(usage))
        return;
    // An omitted r2 takes the value of r1, but its comma is still required, as in ARC 50, 50, 20,
    // , 0, 90.
    int64_t r2 = r1;
    const char16_t next = PeekNextCode();
    if (next != u',' && next != 0) {
        r2 = ReadCoord();
        if (ErrorPending)
            return;
    }
    if (!ExpectComma(usage))
        return;
    const double a1 = EvaluateNumber();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const double a2 = EvaluateNumber();
    int64_t c = ForeColour;
    ParseOptionalInteger(c);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Image* image = Target()) {
        // Clockwise from 12 o'clock becomes clockwise from 3 o'clock; the end is raised by
        // whole turns until it passes the start, so a1 = a2 is a full circle.
        double sweep = std::fmod(a2 - a1, 360.0);
        // fmod keeps the sign of a2 - a1 and stays above -360, so one added turn is enough: 350 to
        // 10 gives -340 and then 20. Angles that differ by exactly 360 also give 0 and so a full
        // circle.
        if (sweep <= 0)
            sweep += 360.0;
        RasterArc(*image, x, y, r1, r2, a1 - 90.0, sweep, DisplayColour(c));
    }
    DisplayChanged = 1;
}

// TRIANGLE x1, y1, x2, y2, x3, y3 [, c [, fill]]
void CmdTriangle() {
    RasterPoints points;
    for (int i = 0; i < 3; ++i) {
        const int64_t px = ReadCoord();
        AcceptToken(",");
        const int64_t py = ReadCoord();
        if (ErrorPending)
            return;
        if (i < 2)
            AcceptToken(",");
        points.push_back({px, py});
    }
    int64_t c = ForeColour, fill = -1;
    ParseOptionalInteger(c);
    ParseOptionalInteger(fill);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Image* image = Target()) {
        // Filling before stroking keeps the border colour on the edges.
        if (fill >= 0)
            RasterFillPolygon(*image, points, DisplayColour(fill));
        RasterStrokePolygon(*image, points, DisplayColour(c));
    }
    DisplayChanged = 1;
}

// POLYGON n, xarray%(), yarray%() [, bordercolour [, fillcolour]]
void CmdPolygon() {
    constexpr std::string_view usage =
        "Use POLYGON n, xarray%(), yarray%() [, bordercolour [, fillcolour]]";
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ExpectComma(usage))
        return;
    int64_t xLevel = 0, yLevel = 0;
    const Variable* xs = ParseArrayArgument(xLevel);
    if (!xs)
        return;
    // LastArrayArgument is shared, and parsing the y array sets it anew, so the x name has to be
    // copied first.
    const Text xName = LastArrayArgument;
    if (!ExpectComma(usage))
        return;
    const Variable* ys = ParseArrayArgument(yLevel);
    if (!ys)
        return;
    const Text yName = LastArrayArgument;
    int64_t border = ForeColour, fill = -1;
    ParseOptionalInteger(border);
    ParseOptionalInteger(fill);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (n < 3) {
        RaiseError("POLYGON needs 3 or more points");
        return;
    }
    // Elements past the arrays' ends read as 0: all those points are (0, 0), and a run of
    // equal points draws as one, so one (0, 0) stands for them all.
    const int64_t existing = std::min(xs->ub1, ys->ub1) - OptionBase + 1;
    // The shorter array sets the limit: with OptionBase 0 and upper bounds 4 and 6, existing is 5.
    // For n = 8 that leaves real = 5, and the three missing points become the single (0, 0) added
    // below.
    const int64_t real = std::max<int64_t>(0, std::min(n, existing));
    // The limit applies to real and not to n, so a huge n over small arrays is accepted and costs
    // no more than the elements that exist.
    if (real > kMaxArrayReadElements) {
        RaiseError(u"POLYGON: more than " + DecimalText(kMaxArrayReadElements) +
                   u" points are not simulated");
        return;
    }
    RasterPoints points;
    points.reserve(size_t(real) + 1);
    auto element = [](int64_t level, const Text& name, int64_t index) {
        const VarRef e = FindArrayElement(level, name, index);
        return ClampCoord(RoundToInt64(e ? e.Number() : 0.0));
    };
    for (int64_t i = 0; i < real; ++i) {
        const int64_t index = OptionBase + i;
        points.push_back({element(xLevel, xName, index), element(yLevel, yName, index)});
    }
    if (n > real)
        points.push_back({0, 0});
    if (Image* image = Target()) {
        if (fill >= 0)
            RasterFillPolygon(*image, points, DisplayColour(fill));
        RasterStrokePolygon(*image, points, DisplayColour(border));
    }
    DisplayChanged = 1;
}

// CLS [c]
void CmdCls() {
    // This comes before the colour is parsed, so CLS ends the touch test even when its argument
    // fails.
    TouchTestMode = 0;
    int64_t c = BackColour;
    if (!AtEndOfStatement()) {
        c = RoundToInt64(EvaluateNumber());
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
    }
    if (Image* image = Target())
        RasterFillRect(*image, 0, 0, DisplayWidth, DisplayHeight, DisplayColour(c));
    DisplayChanged = 1;
}

} // namespace

// The keyword may come in either case. Settings that need no panel are dealt with ahead of the
// display check, and a keyword that matches none of the branches does nothing.
void CmdGraphics(std::u16string_view keywordIn, std::u16string_view args) {
    const Text keyword = UpperText(keywordIn);
    SetStatementText(args);
    const bool arrayForm = keyword == u"PIXEL" || keyword == u"LINE" || keyword == u"BOX" ||
                           keyword == u"RBOX" || keyword == u"CIRCLE" || keyword == u"TRIANGLE";
    // Only the first argument decides, so PIXEL x%(), 5 is an array statement and PIXEL 5, y%()
    // goes to the plain parser. The display check is left to the rebuilt statements.
    if (arrayForm && IsWholeArrayArgument()) {
        DrawGraphicsArrays(keyword);
        return;
    }
    if (keyword == u"BACKLIGHT") {
        const int64_t n = RoundToInt64(EvaluateNumber());
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (n < 0 || n > 100) {
            RaiseError("BACKLIGHT: 0 to 100");
            return;
        }
        Backlight = int(n);
        DisplayChanged = 1;
        return;
    }
    if (keyword == u"COLOUR" || keyword == u"COLOR") {
        const int64_t fore = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return;
        int64_t back = BackColour;
        const int hasBack = ParseOptionalInteger(back);
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        // Both colours are stored after the whole statement has parsed, so an error in the second
        // leaves the first unchanged too. Without a second value BackColour is kept.
        ForeColour = fore;
        if (hasBack)
            BackColour = back;
        return;
    }
    if (keyword == u"FONT") {
        CmdFont();
        return;
    }
    if (DisplayWidth == 0 || !ImageExists(ImageDisplayPanel)) {
        // CLS without a display is passed over quietly, while the other drawing statements raise
        // the error.
        if (keyword != u"CLS")
            RaiseError(NotConfigured);
        return;
    }
    if (keyword == u"ARC")
        CmdArc();
    else if (keyword == u"BLIT")
        CmdBlit();
    else if (keyword == u"CLS")
        CmdCls();
    else if (keyword == u"PIXEL")
        CmdPixel();
    else if (keyword == u"LINE" || keyword == u"BOX" || keyword == u"RBOX")
        CmdLineOrBox(keyword);
    else if (keyword == u"CIRCLE")
        CmdCircle();
    else if (keyword == u"TRIANGLE")
        CmdTriangle();
    else if (keyword == u"POLYGON")
        CmdPolygon();
    else if (keyword == u"TEXT")
        CmdText();
}

void CmdMode(std::u16string_view args) {
    SetStatementText(args);
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    // MODE 2, 16 is MODE 2: anything after a comma is ignored.
    if (n == 4 || n == 5) {
        // Modes 4 and 5 are tested apart from the range check below, so their error can name the
        // board and not just the range.
        if (!IsRp2350Board) {
            RaiseError(u"MODE " + DecimalText(n) + u" is only on the RP2350 boards");
            return;
        }
    } else if (n < 1 || n > 3) {
        RaiseError("MODE must be 1 to 3 (1 to 5 on the RP2350)");
        return;
    }
    // The mode number becomes a panel name, MODE 2 selecting VGA_2. The panel is set first because
    // the log line reports DisplayWidth and DisplayHeight.
    SetLcdPanel(u"VGA_" + DecimalText(n), u"LANDSCAPE");
    ShowDisplayWindow(1);
    LogDisplayActivity(u"MODE " + DecimalText(n) + u": " + DecimalText(DisplayWidth) + u" x " +
                       DecimalText(DisplayHeight) + u" in the Display window");
}

// Unlike CmdMode this sets no statement text, so the caller must have left the parse position just
// after LCDPANEL.
void CmdOptionLcdPanel() {
    const Text name = ParseIdentifier();
    if (ErrorPending)
        return;
    if (name == u"DISABLE") {
        ExpectEndOfStatement();
        // An empty name takes the panel away, and passing PanelOrientation back keeps the
        // orientation as it is.
        if (!ErrorPending)
            SetLcdPanel(u"", PanelOrientation);
        return;
    }
    Text orientation = u"LANDSCAPE";
    if (AcceptToken(","))
        orientation = ParseIdentifier();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!PanelInTable(name)) {
        RaiseError(u"OPTION LCDPANEL: " + name + u" is not a panel Tavrino knows (see View > Display)");
        return;
    }
    SetLcdPanel(name, orientation);
    if (!DisplayWindowShown)
        ShowDisplayWindow(1);
}

void FuncRgb(Value& result) {
    if (!AcceptToken("(")) {
        RaiseError("Expected (");
        return;
    }
    // The first word may be a colour name or the start of an expression. RGB(RED) ends at the
    // bracket and is looked up; for anything else the position goes back to this mark and three
    // numbers are read.
    const int64_t mark = ParsePosition;
    const Text name = ParseIdentifier();
    if (!name.empty() && AcceptToken(")")) {
        const int64_t colour = ColourByName(name);
        if (colour >= 0) {
            InitValue(result, double(colour));
            return;
        }
    }
    ParsePosition = mark;
    const double red = EvaluateNumber();
    if (ErrorPending)
        return;
    if (!AcceptToken(",")) {
        RaiseError("Use RGB(red, green, blue) or RGB(colourname), e.g. RGB(RED)");
        return;
    }
    const double green = EvaluateNumber();
    if (ErrorPending)
        return;
    if (!AcceptToken(",")) {
        RaiseError("Use RGB(red, green, blue)");
        return;
    }
    const double blue = EvaluateNumber();
    if (ErrorPending)
        return;
    if (!AcceptToken(")")) {
        RaiseError("Expected )");
        return;
    }
    // Each part is rounded and cut to its low 8 bits, so it wraps instead of stopping at the
    // limit: 300 becomes 44 and -1 becomes 255. RGB(255, 128, 0) gives 16711680 + 32768 + 0 =
    // 16744448.
    const int64_t colour = (RoundHalfEvenToInt64(red) & 255) * 65536 +
                           (RoundHalfEvenToInt64(green) & 255) * 256 +
                           (RoundHalfEvenToInt64(blue) & 255);
    InitValue(result, double(colour));
}

void FuncPixel(Value& result) {
    if (!AcceptToken("(")) {
        RaiseError("Expected (");
        return;
    }
    const int64_t x = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    if (!AcceptToken(",")) {
        RaiseError("Use PIXEL(x, y)");
        return;
    }
    const int64_t y = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    if (!AcceptToken(")")) {
        RaiseError("Expected )");
        return;
    }
    // The colour comes from the image that DrawTarget names, so after FRAMEBUFFER WRITE F it is
    // read from F and not from the panel. This check follows the parsing, so a syntax error is
    // reported ahead of a missing display.
    const Image* image = Target();
    if (DisplayWidth == 0 || !image) {
        RaiseError(NotConfigured);
        return;
    }
    InitValue(result, double(RasterPixel(*image, x, y) & 0xFFFFFFu));
}

} // namespace tav
