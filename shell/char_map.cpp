/*
 * Draws one built-in font as a grid of cells, sixteen to a row, and copies the code of the chosen
 * cell to the clipboard. CharMapFont and CharMapCode are the state every step works from: an event
 * changes one of them and calls DrawCharacterMap, which lays out the gadgets again, repaints the
 * grid and sets the copy buttons. Drawing and hit testing share kCell and kColumns, so a click
 * lands on the character seen there. The window is built on first showing and is filled in before
 * it is made visible.
 */
#include "shell/char_map.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ids.h"
#include "display/display.h"
#include "interpreter/program_table.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {

namespace {

constexpr int kCell = 32;
constexpr int kColumns = 16;
constexpr uint32_t kChosenBack = (0 << 16) | (70 << 8) | 140;
constexpr uint32_t kOutline = (50 << 16) | (50 << 8) | 50;
constexpr uint32_t kLit = 0xFFFFFF;

// Pads to two digits, so 5 gives "05" and 255 gives "FF"; a code above 255 simply takes more
// digits.
Text Hex2(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X", unsigned(n));
    return Utf8ToText(buffer);
}

// Gives null for a font number outside 1 to 8 or a font without size or characters; callers must
// test for it before drawing or hit testing.
const FontRecord *ShownFont() {
    if (CharMapFont < 1 || CharMapFont > 8)
        return nullptr;
    const FontRecord &f = FontGlyphs(BuiltinFonts[CharMapFont]);
    if (f.width < 1 || f.height < 1 || f.charCount < 1)
        return nullptr;
    return &f;
}

// The upper bound is exclusive: with firstChar 32 and charCount 95 the codes are 32 to 126.
bool CodeInFont(const FontRecord &f, int code) {
    return code >= f.firstChar && code < f.firstChar + f.charCount;
}

void FillRect(Image &image, int x, int y, int w, int h, uint32_t colour) {
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            SetImagePixel(image, column, row, colour);
}

Image DrawMap(const FontRecord &f, const CharMapLayout &layout) {
    Image image = MakeImage(kColumns * kCell, layout.CanvasHeight, 0);
    const int s = layout.Scale;
    // glyphBits holds one '0' or '1' per pixel, row by row, with no padding between rows or
    // characters. For an 8 x 12 font each character takes 96, so pixel x 3, y 1 of character 2 is
    // at 192 + 8 + 3 = 203.
    const size_t bitsPerChar = size_t(f.width) * size_t(f.height);
    for (int j = 0; j < f.charCount; ++j) {
        const int cx = (j % kColumns) * kCell, cy = (j / kColumns) * kCell;
        // The background goes in first because the outline and the glyph are painted over it.
        if (f.firstChar + j == CharMapCode)
            FillRect(image, cx, cy, kCell, kCell, kChosenBack);
        FillRect(image, cx, cy, kCell, 1, kOutline);
        FillRect(image, cx, cy + kCell - 1, kCell, 1, kOutline);
        FillRect(image, cx, cy, 1, kCell, kOutline);
        FillRect(image, cx + kCell - 1, cy, 1, kCell, kOutline);
        // Centres the scaled glyph: 8 x 12 at scale 2 is 16 x 24, which starts 8 right and 4 down
        // in its cell.
        const int gx = cx + (kCell - f.width * s) / 2, gy = cy + (kCell - f.height * s) / 2;
        const size_t first = bitsPerChar * size_t(j);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const size_t bit = first + size_t(y) * size_t(f.width) + size_t(x);
                // If glyphBits is shorter than the font's size implies, the missing pixels stay
                // unlit instead of being read past the end.
                if (bit < f.glyphBits.size() && f.glyphBits[bit] == '1')
                    FillRect(image, gx + x * s, gy + y * s, s, s, kLit);
            }
    }
    return image;
}

void CopyAndTell(const Text &text) {
    SetClipboardText(text);
    SetStatusText(u"Copied " + text);
}

void BuildCharacterMapWindow() {
    if (OpenStyledWindow(WindowCharacterMap) < 0)
        return;
    const GadgetParent parent(WindowCharacterMap);
    CreateGadget(GadgetKind::Label, GadgetCharMapFontLabel, parent, 10, 12, 40, 18, u"Font");
    CreateGadget(GadgetKind::Combo, GadgetCharMapFont, parent, 50, 8, 200, 24);
    // Items go in font order, so item 0 is font 1; ShowCharacterMap and CharacterMapEvent rely on
    // that difference of one.
    for (int n = 1; n <= 8; ++n) {
        const FontRecord &f = BuiltinFonts[n];
        AddGadgetItem(GadgetCharMapFont, -1,
                      u"Font " + DecimalText(n) + u"  (" + DecimalText(f.width) + u" x " +
                          DecimalText(f.height) + u")");
    }
    CreateGadget(GadgetKind::Canvas, GadgetCharMapCanvas, parent, 10, 40, 512, 100);
    CreateGadget(GadgetKind::Label, GadgetCharMapInfo, parent, 10, 150, 512, 20);
    // A single & in a caption marks a shortcut letter, so it is doubled to appear as itself. The
    // order must match the cases in CharacterMapEvent.
    static const char16_t *const captions[3] = {u"Copy number", u"Copy &&H hex", u"Copy Chr$( )"};
    for (int i = 0; i < 3; ++i)
        CreateGadget(GadgetKind::Button, GadgetCharMapButtonBase + i, parent, 10 + 130 * i, 176,
                     120, 26, captions[i]);
}

} // namespace

// For an 8 x 12 font of 95 characters: 6 rows, scale 2 (the smaller of 26 / 12 and 26 / 8), a
// canvas 192 high and a window 312 high. The canvas starts at 40, so the info line at 240 and the
// buttons at 268 each follow with a gap of 8.
CharMapLayout CharacterMapLayout(int width, int height, int count) {
    CharMapLayout l;
    l.Rows = (std::max(count, 0) + kColumns - 1) / kColumns;
    // A size of zero or less keeps the scale at 1 and avoids dividing by zero.
    if (width > 0 && height > 0)
        l.Scale = std::max(1, std::min(26 / height, 26 / width));
    l.CanvasHeight = l.Rows * kCell;
    l.WindowHeight = l.CanvasHeight + 120;
    l.InfoY = l.CanvasHeight + 48;
    l.ButtonsY = l.CanvasHeight + 76;
    return l;
}

Text CharacterMapInfo(int font, int code) {
    const FontRecord &f = BuiltinFonts[std::clamp(font, 1, 8)];
    if (CodeInFont(f, code))
        return u"Character " + DecimalText(code) + u"    &H" + Hex2(code) + u"    Chr$(" +
               DecimalText(code) + u")    (font " + DecimalText(font) + u", " +
               DecimalText(f.width) + u" x " + DecimalText(f.height) + u")";
    return u"Click a character (font " + DecimalText(font) + u": " + DecimalText(f.firstChar) +
           u" to " + DecimalText(f.firstChar + f.charCount - 1) + u")";
}

void ShowCharacterMap() {
    if (!WindowExists(WindowCharacterMap))
        BuildCharacterMapWindow();
    if (!WindowExists(WindowCharacterMap))
        return;
    SetGadgetState(GadgetCharMapFont, CharMapFont - 1);
    DrawCharacterMap();
    HideWindow(WindowCharacterMap, false);
    ActivateWindow(WindowCharacterMap);
}

void DrawCharacterMap() {
    if (!WindowExists(WindowCharacterMap))
        return;
    const FontRecord *f = ShownFont();
    if (!f)
        return;
    const CharMapLayout l = CharacterMapLayout(f->width, f->height, f->charCount);
    ResizeGadget(GadgetCharMapCanvas, 10, 40, kColumns * kCell, l.CanvasHeight);
    ResizeWindow(WindowCharacterMap, UiKeep, UiKeep, 532, l.WindowHeight);
    ResizeGadget(GadgetCharMapInfo, 10, l.InfoY, 512, 20);
    for (int i = 0; i < 3; ++i)
        ResizeGadget(GadgetCharMapButtonBase + i, 10 + 130 * i, l.ButtonsY, 120, 26);
    SetGadgetImage(GadgetCharMapCanvas, DrawMap(*f, l));
    SetGadgetText(GadgetCharMapInfo, CharacterMapInfo(CharMapFont, CharMapCode));
    // The chosen code survives a change of font, so it may lie outside the new one; then there is
    // nothing to copy.
    const bool shown = CodeInFont(*f, CharMapCode);
    for (int i = 0; i < 3; ++i)
        DisableGadget(GadgetCharMapButtonBase + i, !shown);
}

void CharacterMapEvent(const WindowEvent &event) {
    const int g = event.Gadget;
    // The copy branch below doesn't look at the event type, so without this a button would copy on
    // merely gaining focus.
    if (event.Type == EventType::Focus || event.Type == EventType::LostFocus)
        return;
    if (g == GadgetCharMapFont) {
        const int item = GetGadgetState(GadgetCharMapFont);
        if (item >= 0 && item < 8 && item + 1 != CharMapFont) {
            CharMapFont = item + 1;
            DrawCharacterMap();
        }
        return;
    }
    if (g == GadgetCharMapCanvas) {
        if (event.Type != EventType::LeftButtonDown && event.Type != EventType::LeftClick)
            return;
        const FontRecord *f = ShownFont();
        // Negative positions must go before the division, which rounds toward zero: -5 / 32 would
        // count as column 0.
        if (!f || event.X < 0 || event.Y < 0)
            return;
        const int column = event.X / kCell, row = event.Y / kCell;
        // Column 16 of row 0 would otherwise give index 16, the first cell of the next row.
        if (column >= kColumns)
            return;
        const int index = column + row * kColumns;
        // The last row may have empty cells, and clicks there change nothing. With firstChar 32, a
        // click at 70, 40 is column 2, row 1, index 18, code 50.
        if (index < f->charCount) {
            CharMapCode = f->firstChar + index;
            DrawCharacterMap();
        }
        return;
    }
    const FontRecord *f = ShownFont();
    if (!f || !CodeInFont(*f, CharMapCode))
        return;
    switch (g - GadgetCharMapButtonBase) {
    case 0:
        CopyAndTell(DecimalText(CharMapCode));
        return;
    case 1:
        CopyAndTell(u"&H" + Hex2(CharMapCode));
        return;
    case 2:
        CopyAndTell(u"Chr$(" + DecimalText(CharMapCode) + u")");
        return;
    default:
        return;
    }
}

} // namespace tav
