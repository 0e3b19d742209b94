#include "display/display.h"
#include "display/font_data.h"
#include "display/images.h"
#include "display/raster.h"

#include <algorithm>

namespace tav {

int64_t ForeColour = 0xFFFFFF;
int64_t BackColour = 0;
int CurrentFont = 1;
int FontScale = 1;

namespace {

// Cell sizes of fonts 1..8 for a slot without glyph data.
constexpr int64_t BuiltinCellWidth[9] = {0, 8, 12, 16, 10, 24, 32, 6, 4};
constexpr int64_t BuiltinCellHeight[9] = {0, 12, 20, 24, 16, 32, 50, 8, 6};
// Keeps sizes and positions far from overflow; any larger scale shows the same picture.
constexpr int64_t MaxTextScale = int64_t(1) << 24;

// Colour of source pixel (i, j) of unturned text: 1 ink, 0 background, -1 nothing.
struct TextLayout {
    std::u16string_view text;
    const FontRecord* font = nullptr; // nullptr: no glyph data, use the fallback glyphs
    int fontNumber = 1;
    int64_t scale = 1;
    int64_t cellW = 0, cellH = 0;
    bool background = false;
};

// The glyph bits of a character: the slot's own, or for a slot of 1..8 without glyph data
// the built-in glyph of that font centred in the cell (our stand-in for a PC font).
bool GlyphInk(const TextLayout& t, size_t index, int64_t cx, int64_t cy) {
    const int64_t code = t.text[index];
    if (t.font) {
        const FontRecord& f = *t.font;
        const int64_t g = code - f.firstChar;
        if (g < 0 || g >= f.charCount)
            return false;
        const int64_t k = cx / t.scale, r = cy / t.scale;
        const size_t pos = size_t(g * f.width * f.height + r * f.width + k);
        return pos < f.glyphBits.size() && f.glyphBits[pos] == '1';
    }
    const FontRecord& f = BuiltinFonts[t.fontNumber];
    if (f.width < 1 || f.height < 1)
        return false;
    const int64_t g = code - f.firstChar;
    if (g < 0 || g >= f.charCount)
        return false;
    const int64_t ox = (t.cellW - f.width * t.scale) / 2, oy = (t.cellH - f.height * t.scale) / 2;
    const int64_t px = cx - ox, py = cy - oy;
    if (px < 0 || py < 0)
        return false;
    const int64_t k = px / t.scale, r = py / t.scale;
    if (k >= f.width || r >= f.height)
        return false;
    const size_t pos = size_t(g * f.width * f.height + r * f.width + k);
    return pos < f.glyphBits.size() && f.glyphBits[pos] == '1';
}

// Draws the characters of t at (x, y), one after another (or one under another with
// vertical), clipped to image; ink only.
void DrawLayoutInk(Image& image, const TextLayout& t, int64_t x, int64_t y, bool vertical,
                   uint32_t colour) {
    for (size_t i = 0; i < t.text.size(); ++i) {
        const int64_t ox = vertical ? x : x + int64_t(i) * t.cellW;
        const int64_t oy = vertical ? y + int64_t(i) * t.cellH : y;
        if (ox >= image.Width || oy >= image.Height || ox + t.cellW <= 0 || oy + t.cellH <= 0)
            continue;
        if (t.font) {
            const FontRecord& f = *t.font;
            const int64_t g = int64_t(t.text[i]) - f.firstChar;
            if (g < 0 || g >= f.charCount)
                continue;
            const size_t base = size_t(g * f.width * f.height);
            for (int64_t r = 0; r < f.height; ++r) {
                for (int64_t k = 0; k < f.width; ++k) {
                    const size_t pos = base + size_t(r * f.width + k);
                    if (pos < f.glyphBits.size() && f.glyphBits[pos] == '1')
                        RasterFillRect(image, ox + k * t.scale, oy + r * t.scale, t.scale,
                                       t.scale, colour);
                }
            }
        } else {
            // Fallback cells: visit only the visible part of the cell.
            const int64_t ya = std::max<int64_t>(oy, 0),
                          yb = std::min<int64_t>(oy + t.cellH, image.Height);
            const int64_t xa = std::max<int64_t>(ox, 0),
                          xb = std::min<int64_t>(ox + t.cellW, image.Width);
            for (int64_t py = ya; py < yb; ++py)
                for (int64_t px = xa; px < xb; ++px)
                    if (GlyphInk(t, i, px - ox, py - oy))
                        RasterPlot(image, px, py, colour);
        }
    }
}

TextLayout MakeLayout(std::u16string_view text, int font, int64_t scale,
                      const FontRecord* record = nullptr) {
    TextLayout t;
    t.text = text;
    t.fontNumber = font;
    t.scale = std::clamp<int64_t>(scale, 1, MaxTextScale);
    const FontRecord& f = FontGlyphs(record ? *record : FontSlots[font]);
    if (f.width >= 1) {
        t.font = &f;
        t.cellW = f.width * t.scale;
        t.cellH = f.height * t.scale;
    } else {
        const int n = (font >= 1 && font <= 8) ? font : 1;
        FontGlyphs(BuiltinFonts[n]);
        t.fontNumber = n;
        t.cellW = BuiltinCellWidth[n] * t.scale;
        t.cellH = BuiltinCellHeight[n] * t.scale;
    }
    return t;
}

void Align(std::u16string_view alignment, int64_t boxW, int64_t boxH, int64_t& x, int64_t& y) {
    const bool c = alignment.find(u'C') != std::u16string_view::npos;
    const bool r = alignment.find(u'R') != std::u16string_view::npos;
    const bool m = alignment.find(u'M') != std::u16string_view::npos;
    const bool b = alignment.find(u'B') != std::u16string_view::npos;
    if (c)
        x -= boxW / 2;
    else if (r)
        x -= boxW;
    if (m)
        y -= boxH / 2;
    else if (b)
        y -= boxH;
}

void DrawRotated(Image& image, int64_t x, int64_t y, const TextLayout& t,
                 std::u16string_view alignment, char16_t turn, int64_t c, int64_t bc) {
    const int64_t W = int64_t(t.text.size()) * t.cellW, H = t.cellH;
    if (W < 1 || H < 1)
        return;
    const int64_t tw = turn == u'I' ? W : H, th = turn == u'I' ? H : W;
    Align(alignment, tw, th, x, y);
    const uint32_t ink = DisplayColour(c), paper = bc >= 0 ? DisplayColour(bc) : 0;
    // Walk the visible part of the turned box and map each pixel back to the unturned text,
    // so the cost is bounded by the picture, not by the text's size.
    const int64_t ya = std::max<int64_t>(y, 0), yb = std::min<int64_t>(y + th, image.Height);
    const int64_t xa = std::max<int64_t>(x, 0), xb = std::min<int64_t>(x + tw, image.Width);
    for (int64_t py = ya; py < yb; ++py) {
        for (int64_t px = xa; px < xb; ++px) {
            const int64_t dx = px - x, dy = py - y;
            int64_t i, j;
            if (turn == u'I') {
                i = W - 1 - dx;
                j = H - 1 - dy;
            } else if (turn == u'U') {
                j = dx;
                i = W - 1 - dy;
            } else {
                j = H - 1 - dx;
                i = dy;
            }
            const size_t index = size_t(i / t.cellW);
            if (GlyphInk(t, index, i % t.cellW, j))
                RasterPlot(image, px, py, ink);
            else if (bc >= 0)
                RasterPlot(image, px, py, paper);
        }
    }
}

} // namespace

namespace {
// Hex digit values by character, -1 for any other character.
struct HexTable {
    int8_t value[256];
    constexpr HexTable() : value() {
        for (int c = 0; c < 256; ++c)
            value[c] = int8_t(c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1);
    }
};
constexpr HexTable HexDigits;

// The eight glyph pixels of each byte value, most significant bit first.
struct BitRows {
    char bits[256][8];
    constexpr BitRows() : bits() {
        for (int v = 0; v < 256; ++v)
            for (int bit = 7; bit >= 0; --bit)
                bits[v][7 - bit] = (v >> bit) & 1 ? '1' : '0';
    }
};
constexpr BitRows ByteBits;

// Built-in fonts whose glyph bits wait for their first drawing: start-up reads only their
// layout (the sizes that MM.FONTWIDTH, FONT and the windows' layouts need).
bool GlyphsPending[9] = {};
// Slots 1..8 holding such a font's layout, whose glyph bits come with the font's.
bool SlotAwaitsGlyphs[9] = {};
} // namespace

bool DecodeFontHex(std::string_view hex, FontRecord& font) {
    // One pass over the text: hex digits pair up into bytes, anything else is skipped; the
    // first four bytes are the layout, the rest the glyph bits.
    uint8_t header[4] = {};
    size_t bytes = 0;
    int high = -1;
    std::string bits;
    bits.reserve(hex.size() * 4);
    for (char c : hex) {
        const int v = HexDigits.value[uint8_t(c)];
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
            continue;
        }
        const int byte = high * 16 + v;
        high = -1;
        if (bytes < 4)
            header[bytes] = uint8_t(byte);
        else
            bits.append(ByteBits.bits[byte], 8);
        ++bytes;
    }
    if (bytes < 4)
        return false;
    FontRecord f;
    f.width = header[0];
    f.height = header[1];
    f.firstChar = header[2];
    f.charCount = header[3];
    f.glyphBits = std::move(bits);
    font = std::move(f);
    for (int n = 1; n <= 8; ++n)
        if (&font == &FontSlots[n])
            SlotAwaitsGlyphs[n] = false; // a DEFINEFONT of its own
    return true;
}

namespace {

// The built-in fonts' data: font n is the pieces [FirstPiece[n], EndPiece[n]) of
// BuiltinFontData (an empty piece ends a font).
struct FontPieces {
    int FirstPiece[9] = {};
    int EndPiece[9] = {};
};

FontPieces FindFontPieces() {
    FontPieces p;
    int font = 1, first = 0;
    for (int i = 0; i < BuiltinFontDataPieces && font <= 8; ++i) {
        if (BuiltinFontData[i][0] != '\0')
            continue;
        p.FirstPiece[font] = first;
        p.EndPiece[font] = i;
        ++font;
        first = i + 1;
    }
    return p;
}

std::string FontDataText(const FontPieces& p, int n) {
    std::string joined;
    for (int i = p.FirstPiece[n]; i < p.EndPiece[n]; ++i)
        joined += BuiltinFontData[i];
    return joined;
}

void DecodePendingFont(int n) {
    if (!GlyphsPending[n])
        return;
    GlyphsPending[n] = false;
    FontRecord f;
    if (DecodeFontHex(FontDataText(FindFontPieces(), n), f))
        BuiltinFonts[n] = std::move(f);
}

// The layout (first four bytes) of font data, without its glyph bits; false when the data
// is too short, as DecodeFontHex.
bool DecodeFontLayout(const FontPieces& p, int n, FontRecord& font) {
    uint8_t header[4] = {};
    int bytes = 0, high = -1;
    for (int i = p.FirstPiece[n]; i < p.EndPiece[n] && bytes < 4; ++i)
        for (const char* c = BuiltinFontData[i]; *c && bytes < 4; ++c) {
            const int v = HexDigits.value[uint8_t(*c)];
            if (v < 0)
                continue;
            if (high < 0) {
                high = v;
                continue;
            }
            header[bytes++] = uint8_t(high * 16 + v);
            high = -1;
        }
    if (bytes < 4)
        return false;
    font = FontRecord();
    font.width = header[0];
    font.height = header[1];
    font.firstChar = header[2];
    font.charCount = header[3];
    return true;
}

} // namespace

const FontRecord& FontGlyphs(const FontRecord& font) {
    for (int n = 1; n <= 8; ++n) {
        if (&font == &BuiltinFonts[n]) {
            DecodePendingFont(n);
        } else if (&font == &FontSlots[n] && SlotAwaitsGlyphs[n]) {
            SlotAwaitsGlyphs[n] = false;
            DecodePendingFont(n);
            FontSlots[n].glyphBits = BuiltinFonts[n].glyphBits;
        }
    }
    return font;
}

void BuildFontGlyphs() {
    const FontPieces pieces = FindFontPieces();
    for (int n = 1; n <= 8; ++n) {
        GlyphsPending[n] = false;
        FontRecord f;
        if (DecodeFontHex(FontDataText(pieces, n), f))
            BuiltinFonts[n] = std::move(f);
    }
    ResetFontSlots();
}

void DeferFontGlyphs() {
    const FontPieces pieces = FindFontPieces();
    for (int n = 1; n <= 8; ++n) {
        FontRecord f;
        if (DecodeFontLayout(pieces, n, f)) {
            BuiltinFonts[n] = std::move(f);
            GlyphsPending[n] = true;
        }
    }
    ResetFontSlots();
}

void ResetFontSlots() {
    for (int i = 1; i <= 16; ++i)
        FontSlots[i] = FontRecord();
    for (int i = 1; i <= 8; ++i) {
        FontSlots[i] = BuiltinFonts[i];
        SlotAwaitsGlyphs[i] = GlyphsPending[i];
    }
}

void DrawFontText(Image& image, int64_t x, int64_t y, std::u16string_view text, int font,
                  int64_t scale, uint32_t colour) {
    if (font < 1 || font > 16 || FontSlots[font].width < 1)
        return;
    const TextLayout t = MakeLayout(text, font, scale);
    DrawLayoutInk(image, t, ClampCoord(x), ClampCoord(y), false, colour);
}

void DrawFontRecordText(Image& image, int64_t x, int64_t y, std::u16string_view text,
                        const FontRecord& font, int64_t scale, uint32_t colour) {
    if (font.width < 1)
        return;
    const TextLayout t = MakeLayout(text, 1, scale, &font);
    DrawLayoutInk(image, t, ClampCoord(x), ClampCoord(y), false, colour);
}

void DrawTextStatement(int64_t x, int64_t y, std::u16string_view text,
                       std::u16string_view alignment, int font, int64_t scale, int64_t c,
                       int64_t bc) {
    Image* image = FindImage(DrawTarget);
    if (!image || font < 1 || font > 16)
        return;
    x = ClampCoord(x);
    y = ClampCoord(y);
    const TextLayout t = MakeLayout(text, font, scale);
    const bool vertical = alignment.find(u'V') != std::u16string_view::npos;
    if (!vertical) {
        for (char16_t turn : {u'I', u'U', u'D'}) {
            if (alignment.find(turn) != std::u16string_view::npos) {
                DrawRotated(*image, x, y, t, alignment, turn, c, bc);
                DisplayChanged = 1;
                return;
            }
        }
    }
    const int64_t len = int64_t(text.size());
    const int64_t boxW = vertical ? t.cellW : len * t.cellW;
    const int64_t boxH = vertical ? len * t.cellH : t.cellH;
    Align(alignment, boxW, boxH, x, y);
    if (bc >= 0)
        RasterFillRect(*image, x, y, boxW, boxH, DisplayColour(bc));
    DrawLayoutInk(*image, t, x, y, vertical, DisplayColour(c));
    DisplayChanged = 1;
}

} // namespace tav
