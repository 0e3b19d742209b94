// TILEMAP and TILEMAP( ): up to four grids of tile numbers read from DATA, whose tiles are
// cut from the pictures of the flash image slots, drawn through a scrolled window onto
// the panel, frame buffer or layer; and 64 tile sprites, single tiles at screen places.
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "language/read_restore.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace tav {

// Draws grids of tile numbers in two steps: GetTileImage cuts a tile out of a flash slot's picture
// into a shared cache, and DrawTile copies it to the target inside a clip rectangle. CmdTilemap
// routes statements to code that parses and checks before it changes the map and tile sprite
// tables, and FuncTilemap reads those tables back. Cached tiles are copies, so they must be
// dropped when a map is freed or its slot gets another picture. Drawing saves no background, so
// moving something means drawing the scene again.
struct TilemapRecord {
    int64_t inUse = 0;
    // Index into FlashImageIds. The picture is looked up when a tile is cut, so the map does not
    // own it.
    int64_t slot = 0;
    int64_t tileWidth = 0, tileHeight = 0;
    // Tiles side by side in the slot's picture, which is independent of the map's own columns.
    int64_t perRow = 0;
    int64_t columns = 0, rows = 0;
    // Measured in map pixels, not cells. DRAW sets all four, and SCROLL uses the size to limit the
    // offset.
    int64_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    // Kept equal to the length of attributes; readers compare a tile number with it before
    // indexing.
    int64_t attributeCount = 0;
    std::vector<uint32_t> cells;     // columns x rows, row by row; 0 = empty
    std::vector<int64_t> attributes; // tile k's at k - 1
};

// Refers to its map by number only. When that map is freed the sprite keeps its record, but it is
// not drawn until a map with that number exists again.
struct TileSpriteRecord {
    int64_t inUse = 0;
    int64_t map = 0;
    int64_t tile = 0;
    int64_t x = 0, y = 0;
};

namespace {

constexpr int TilemapCount = 4;
constexpr int TileSpriteCount = 64;

// Map n sits at index n, so entry 0 is spare; the tile sprite table works the same way.
TilemapRecord TilemapTable[TilemapCount + 1];
TileSpriteRecord TileSpriteTable[TileSpriteCount + 1];
// (map, tile, see-through palette index or -1) -> the cut tile; see-through pixels have
// a top byte of 0, the others 0xFF.
std::map<std::tuple<int64_t, int64_t, int64_t>, Image> TileImageCache;

constexpr std::u16string_view NoDisplay =
    u"Display not configured: choose a panel in View > Display, or use OPTION LCDPANEL / MODE";

// Rounds down where C++ division rounds towards zero, so pixels left of or above the map fall in
// negative cells. With b = 8, -1 gives -1 and not 0, while -16 divides evenly and stays -2. A
// divisor below 1 gives 0 instead of dividing by zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    if (b < 1)
        return 0;
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// Raises its message only when no error is pending, so the first cause is the one reported.
int ExpectTilemapComma() {
    if (AcceptToken(","))
        return 1;
    if (!ErrorPending)
        RaiseError("TILEMAP: expected a comma");
    return 0;
}

// The next integer after a demanded comma, kept within +-2^40 so that sums of positions
// and sizes cannot overflow (every range check still fails as it would); false after an error.
bool NextInteger(int64_t &out) {
    if (!ExpectTilemapComma())
        return false;
    // The value is stored even after an error, so callers must go by the return value or
    // ErrorPending, not by out.
    out = ClampCoord(EvaluateInteger());
    return !ErrorPending;
}

// Returns 0 after an error, so callers test ErrorPending before they use it as an index. CREATE
// and DESTROY pass false: the first may use a free number, and for the second an unmade map is no
// error.
int64_t ParseTilemapNumber(bool mustExist) {
    const int64_t n = EvaluateInteger();
    if (ErrorPending)
        return 0;
    if (n < 1 || n > TilemapCount) {
        RaiseError("TILEMAP: the tilemap number must be 1 to 4");
        return 0;
    }
    if (mustExist && !TilemapTable[n].inUse) {
        RaiseError(u"TILEMAP " + DecimalText(n) + u" has not been made (TILEMAP CREATE)");
        return 0;
    }
    return n;
}

// A label (a name, or a line number's digits) and the first DATA item at or after it.
int64_t FindDataAfterLabel() {
    Text label = ParseIdentifier();
    // An empty identifier means that the label may be a line number, whose digits are collected by
    // hand, moving ParsePosition along.
    if (label.empty()) {
        SkipBlanks();
        while (IsDigitChar(CurrentChar())) {
            label += CurrentChar();
            ++ParsePosition;
        }
    }
    const int *line = label.empty() ? nullptr : LabelMap.Find(label);
    if (!line) {
        RaiseError(u"TILEMAP: label " + label + u" not found");
        return -1;
    }
    for (int i = 0; i < DataItemCount; ++i)
        if (DataItemLines[size_t(i)] >= *line)
            return i;
    RaiseError(u"TILEMAP: there is no DATA after " + label);
    return -1;
}

uint32_t TileAt(const TilemapRecord &m, int64_t column, int64_t row) {
    // Outside the map counts as empty, so callers need no bounds check of their own.
    if (column < 0 || row < 0 || column >= m.columns || row >= m.rows)
        return 0;
    // In a map 20 columns wide, column 3 of row 2 is cell 43.
    return m.cells[size_t(row * m.columns + column)];
}

// A map of 0 drops the tiles of all maps. Taking the iterator that erase returns is what lets the
// loop go on after a removal.
void FreeTileImages(int64_t map) {
    for (auto it = TileImageCache.begin(); it != TileImageCache.end();) {
        if (map == 0 || std::get<0>(it->first) == map)
            it = TileImageCache.erase(it);
        else
            ++it;
    }
}

// The cached tiles must go too: their keys hold only the map number, so a new map with this number
// would otherwise be drawn with the old tiles. Tile sizes and the view stay in the record.
void FreeTilemap(int64_t n) {
    FreeTileImages(n);
    TilemapRecord &m = TilemapTable[n];
    m.inUse = 0;
    m.attributeCount = 0;
    m.cells = {};
    m.attributes = {};
}

// Returns the cached tile, cutting it on first use, or null when there is no such tile or picture.
// Failures are not cached, so a later call tries again.
const Image *GetTileImage(int64_t map, int64_t tile, int64_t colour) {
    if (tile < 1 || map < 1 || map > TilemapCount)
        return nullptr;
    // The colour is part of the key because it decides which pixels are marked see-through; one
    // tile drawn with two colours has two entries.
    const auto key = std::make_tuple(map, tile, colour);
    if (auto it = TileImageCache.find(key); it != TileImageCache.end())
        return &it->second;
    const TilemapRecord &m = TilemapTable[map];
    const Image *slot = (m.slot >= 1 && m.slot <= FlashImageSlots && FlashImageIds[m.slot])
                            ? FindImage(FlashImageIds[m.slot])
                            : nullptr;
    if (!slot || m.perRow < 1)
        return nullptr;
    // Tile numbers start at 1. With perRow 10 and 16 x 16 tiles, tile 12 becomes 11, which is
    // column 1 of row 1, so it is cut from (16, 16).
    const int64_t left = m.tileWidth * ((tile - 1) % m.perRow);
    const int64_t top = m.tileHeight * ((tile - 1) / m.perRow);
    // A tile that would reach past the slot's picture is not cut at all, not even in part.
    if (left + m.tileWidth > slot->Width || top + m.tileHeight > slot->Height)
        return nullptr;
    // With colour -1 the 0 here is not used as a colour; the test below looks at colour first, so
    // all pixels become solid.
    const uint32_t see = colour >= 0 ? uint32_t(PaletteColour(colour)) & 0xFFFFFFu : 0;
    Image image = MakeImage(int(m.tileWidth), int(m.tileHeight));
    for (int64_t r = 0; r < m.tileHeight; ++r)
        for (int64_t c = 0; c < m.tileWidth; ++c) {
            const uint32_t pixel =
                slot->Pixels[size_t(top + r) * size_t(slot->Width) + size_t(left + c)] & 0xFFFFFFu;
            // The top byte serves only as the mark that DrawTile tests. It has to be set after the
            // comparison, which is done on the 24 colour bits.
            image.Pixels[size_t(r * m.tileWidth + c)] =
                (colour >= 0 && pixel == see) ? pixel : (pixel | 0xFF000000u);
        }
    // The pointer stays good while other tiles are added, since std::map does not move its
    // elements, but not once FreeTileImages erases the entry.
    return &TileImageCache.emplace(key, std::move(image)).first->second;
}

// Draws a tile with its see-through pixels left out, clipped to the rectangle
// [clipLeft, clipRight) x [clipTop, clipBottom) of the target.
void DrawTile(Image &target, const Image &tile, int64_t x, int64_t y, int64_t clipLeft,
              int64_t clipTop, int64_t clipRight, int64_t clipBottom) {
    // With clipLeft = 0 and x = -5, column 5 of the tile is the first one drawn. The rectangle
    // must lie inside the target, because no other bounds check follows.
    const int64_t r0 = std::max<int64_t>(0, clipTop - y);
    const int64_t r1 = std::min<int64_t>(tile.Height, clipBottom - y);
    const int64_t c0 = std::max<int64_t>(0, clipLeft - x);
    const int64_t c1 = std::min<int64_t>(tile.Width, clipRight - x);
    for (int64_t r = r0; r < r1; ++r) {
        const uint32_t *from = tile.Pixels.data() + size_t(r) * size_t(tile.Width);
        uint32_t *to = target.Pixels.data() + size_t(y + r) * size_t(target.Width);
        // A zero top byte leaves the target's pixel alone; otherwise the mark is masked off before
        // the colour is written.
        for (int64_t c = c0; c < c1; ++c)
            if (from[c] >> 24)
                to[x + c] = from[c] & 0xFFFFFFu;
    }
}

// Tells apart a letter that names no target (below 0) and a target that does not exist yet (0),
// each with its own message. Callers stop on null.
Image *TilemapTarget(const Text &letter) {
    const int image = FramebufferByLetter(letter);
    if (image < 0) {
        RaiseError("TILEMAP: draw to N, F, L or T");
        return nullptr;
    }
    if (image == 0) {
        RaiseError(u"TILEMAP: " + letter + u" hasn't been made (FRAMEBUFFER CREATE / LAYER)");
        return nullptr;
    }
    return FindImage(image);
}

// CREATE label, n, slot, tilew, tileh, perrow, cols, rows
void TilemapCreate() {
    const int64_t first = FindDataAfterLabel();
    if (ErrorPending || !ExpectTilemapComma())
        return;
    const int64_t n = ParseTilemapNumber(false);
    int64_t v[6] = {};
    for (int i = 0; i < 6 && !ErrorPending; ++i)
        NextInteger(v[i]);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const int64_t slot = v[0], tw = v[1], th = v[2], perRow = v[3], cols = v[4], rows = v[5];
    if (slot < 1 || slot > FlashImageSlots) {
        RaiseError("TILEMAP CREATE: the flash slot must be 1 to 3");
        return;
    }
    if (!FlashImageIds[slot] || !ImageExists(FlashImageIds[slot])) {
        RaiseError(u"TILEMAP CREATE: flash slot " + DecimalText(slot) +
                   u" has no picture (FLASH LOAD IMAGE " + DecimalText(slot) + u", file$)");
        return;
    }
    if (tw < 1 || tw > 256 || th < 1 || th > 256) {
        RaiseError("TILEMAP CREATE: tiles are 1 to 256 pixels");
        return;
    }
    if (perRow < 1 || perRow > 1024) {
        RaiseError("TILEMAP CREATE: tiles per row must be 1 to 1024");
        return;
    }
    if (cols < 1 || cols > 10000 || rows < 1 || rows > 10000) {
        RaiseError("TILEMAP CREATE: columns and rows must be 1 to 10000");
        return;
    }
    // DATA is counted from the label's first item: with 100 items and first = 40, a map of 10 x 6
    // cells just fits. The limits above keep cols * rows at 100 million or less.
    if (DataItemCount - first < cols * rows) {
        RaiseError(u"TILEMAP CREATE: not enough DATA for " + DecimalText(cols) + u" x " +
                   DecimalText(rows) + u" tiles");
        return;
    }
    // Comes after the checks, so a refused CREATE leaves the old map whole. From here on it is
    // gone, along with its attributes, and ATTR has to be given again.
    FreeTilemap(n);
    TilemapRecord &m = TilemapTable[n];
    m.slot = slot;
    m.tileWidth = tw;
    m.tileHeight = th;
    m.perRow = perRow;
    m.columns = cols;
    m.rows = rows;
    m.viewX = m.viewY = m.viewWidth = m.viewHeight = 0;
    m.cells.assign(size_t(cols * rows), 0);
    for (int64_t k = 0; k < cols * rows; ++k) {
        const int64_t tile = DataItemInteger(first + k);
        // A DATA item that fails to convert leaves no half-filled map behind.
        if (ErrorPending) {
            FreeTilemap(n);
            return;
        }
        if (tile < 0 || tile > 65535) {
            FreeTilemap(n);
            RaiseError(u"TILEMAP CREATE: tile numbers are 0 to 65535 (DATA item " +
                       DecimalText(k + 1) + u")");
            return;
        }
        m.cells[size_t(k)] = uint32_t(tile);
    }
    // Set last, once all cells hold valid numbers, since the rest of the code takes inUse to mean
    // a complete map.
    m.inUse = 1;
}

// ATTR label, n, count
void TilemapAttr() {
    const int64_t first = FindDataAfterLabel();
    if (ErrorPending || !ExpectTilemapComma())
        return;
    const int64_t n = ParseTilemapNumber(true);
    int64_t count = 0;
    if (!ErrorPending)
        NextInteger(count);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (count < 1 || count > 65535) {
        RaiseError("TILEMAP ATTR: 1 to 65535 tiles");
        return;
    }
    if (DataItemCount - first < count) {
        RaiseError(u"TILEMAP ATTR: not enough DATA for " + DecimalText(count) + u" tiles");
        return;
    }
    // The values are gathered in a separate vector, so an error halfway leaves the map's earlier
    // attributes and their count untouched.
    std::vector<int64_t> attributes(size_t(count), 0);
    for (int64_t k = 0; k < count; ++k) {
        attributes[size_t(k)] = DataItemInteger(first + k);
        if (ErrorPending)
            return;
    }
    TilemapTable[n].attributes = std::move(attributes);
    TilemapTable[n].attributeCount = count;
}

// DRAW n, target, mapx, mapy, x, y, w, h [, colour]
void TilemapDraw() {
    const int64_t n = ParseTilemapNumber(true);
    if (ErrorPending || !ExpectTilemapComma())
        return;
    const Text letter = ParseNameArgument();
    int64_t v[6] = {};
    for (int i = 0; i < 6 && !ErrorPending; ++i)
        NextInteger(v[i]);
    // -1 means that no colour is see-through, and it is also a valid part of the cache key.
    int64_t colour = -1;
    if (!ErrorPending && AcceptToken(","))
        colour = EvaluateInteger();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (colour < -1 || colour > 15) {
        RaiseError("TILEMAP DRAW: the see-through colour is 0 to 15");
        return;
    }
    if (!DisplayReady()) {
        RaiseError(NoDisplay);
        return;
    }
    Image *target = TilemapTarget(letter);
    if (!target)
        return;
    TilemapRecord &m = TilemapTable[n];
    const int64_t mapX = v[0], mapY = v[1], x = v[2], y = v[3], w = v[4], h = v[5];
    // The view is recorded before the size is tested, so even a DRAW with an empty window changes
    // what VIEWX and VIEWY report.
    m.viewX = mapX;
    m.viewY = mapY;
    m.viewWidth = w;
    m.viewHeight = h;
    if (w < 1 || h < 1)
        return;
    // Only the part of the window on the target, and of that only the cells of the map.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    // right and bottom are exclusive, which is why the last cell is worked out from right - 1 and
    // bottom - 1.
    const int64_t right = std::min<int64_t>(x + w, target->Width);
    const int64_t bottom = std::min<int64_t>(y + h, target->Height);
    if (left < right && top < bottom) {
        // The cell range comes from the visible pixels. With mapX = 20, x = 0, w = 100 and tiles
        // 16 wide, c0 is 20 / 16 = 1 and c1 is 119 / 16 = 7. Column 1 is then placed at 16 - 20 =
        // -4 and its first 4 pixels are clipped.
        const int64_t c0 = std::max<int64_t>(0, FloorDiv(mapX + (left - x), m.tileWidth));
        const int64_t c1 =
            std::min<int64_t>(m.columns - 1, FloorDiv(mapX + (right - 1 - x), m.tileWidth));
        const int64_t r0 = std::max<int64_t>(0, FloorDiv(mapY + (top - y), m.tileHeight));
        const int64_t r1 =
            std::min<int64_t>(m.rows - 1, FloorDiv(mapY + (bottom - 1 - y), m.tileHeight));
        // The first pass only fills the cache with the tiles in view; the second looks them up and
        // draws.
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c)
                if (const uint32_t tile = TileAt(m, c, r))
                    GetTileImage(n, tile, colour);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) {
                const uint32_t tile = TileAt(m, c, r);
                if (!tile)
                    continue;
                auto it = TileImageCache.find(std::make_tuple(n, int64_t(tile), colour));
                // A tile that could not be cut has no entry, and its cell leaves the target as it
                // is.
                if (it != TileImageCache.end())
                    DrawTile(*target, it->second, x + c * m.tileWidth - mapX,
                             y + r * m.tileHeight - mapY, left, top, right, bottom);
            }
    }
    DisplayChanged = 1;
}

int64_t ParseTileSpriteId() {
    const int64_t id = EvaluateInteger();
    if (ErrorPending)
        return 0;
    if (id < 1 || id > TileSpriteCount) {
        RaiseError("TILEMAP SPRITE: sprites are 1 to 64");
        return 0;
    }
    return id;
}

// id 1 to 64 and made; false with the message raised.
bool CheckMadeTileSprite(int64_t id) {
    if (id < 1 || id > TileSpriteCount) {
        RaiseError("TILEMAP SPRITE: sprites are 1 to 64");
        return false;
    }
    if (!TileSpriteTable[id].inUse) {
        RaiseError(u"TILEMAP SPRITE " + DecimalText(id) +
                   u" has not been made (TILEMAP SPRITE CREATE)");
        return false;
    }
    return true;
}

void TileSprites() {
    const Text sub = ParseIdentifier();
    if (ErrorPending)
        return;
    if (sub == u"CREATE") {
        // The id is checked only after the whole statement has been parsed, so a syntax error is
        // reported before a bad number.
        const int64_t id = EvaluateInteger();
        if (ErrorPending || !ExpectTilemapComma())
            return;
        const int64_t n = ParseTilemapNumber(true);
        int64_t tile = 0, x = 0, y = 0;
        if (!ErrorPending && NextInteger(tile) && NextInteger(x))
            NextInteger(y);
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (id < 1 || id > TileSpriteCount) {
            RaiseError("TILEMAP SPRITE: sprites are 1 to 64");
            return;
        }
        if (tile < 1 || tile > 65535) {
            RaiseError("TILEMAP SPRITE CREATE: the tile must be 1 to 65535");
            return;
        }
        // Replaces the whole record, so creating an id again needs no DESTROY first. The values
        // follow the field order: inUse, map, tile, x, y.
        TileSpriteTable[id] = TileSpriteRecord{1, n, tile, x, y};
    } else if (sub == u"MOVE") {
        const int64_t id = EvaluateInteger();
        int64_t x = 0, y = 0;
        if (!ErrorPending && NextInteger(x))
            NextInteger(y);
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (!CheckMadeTileSprite(id))
            return;
        // Changes the record only; the target stays as it is until the next TILEMAP SPRITE DRAW.
        TileSpriteTable[id].x = x;
        TileSpriteTable[id].y = y;
    } else if (sub == u"SET") {
        const int64_t id = EvaluateInteger();
        int64_t tile = 0;
        if (!ErrorPending)
            NextInteger(tile);
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (!CheckMadeTileSprite(id))
            return;
        if (tile < 1 || tile > 65535) {
            RaiseError("TILEMAP SPRITE SET: the tile must be 1 to 65535");
            return;
        }
        TileSpriteTable[id].tile = tile;
    } else if (sub == u"DESTROY") {
        // The id only has to be in range, so destroying a sprite that was not made is no error.
        const int64_t id = ParseTileSpriteId();
        ExpectEndOfStatement();
        if (!ErrorPending)
            TileSpriteTable[id].inUse = 0;
    } else if (sub == u"DRAW") {
        const Text letter = ParseNameArgument();
        int64_t colour = -1;
        if (!ErrorPending && AcceptToken(","))
            colour = EvaluateInteger();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (colour < -1 || colour > 15) {
            RaiseError("TILEMAP SPRITE DRAW: the see-through colour is 0 to 15, or -1");
            return;
        }
        if (!DisplayReady()) {
            RaiseError(NoDisplay);
            return;
        }
        Image *target = TilemapTarget(letter);
        if (!target)
            return;
        for (int id = 1; id <= TileSpriteCount; ++id) {
            const TileSpriteRecord &s = TileSpriteTable[id];
            // A sprite can outlive its map, so the map has to be checked as well as the sprite.
            if (s.inUse && TilemapTable[s.map].inUse)
                GetTileImage(s.map, s.tile, colour);
        }
        // Sprites are drawn by rising id, so where two overlap the higher number lies on top.
        for (int id = 1; id <= TileSpriteCount; ++id) {
            const TileSpriteRecord &s = TileSpriteTable[id];
            if (!s.inUse || !TilemapTable[s.map].inUse)
                continue;
            auto it = TileImageCache.find(std::make_tuple(s.map, s.tile, colour));
            // The clip rectangle is the whole target, since tile sprites are placed in target
            // pixels and take no notice of the map's window.
            if (it != TileImageCache.end())
                DrawTile(*target, it->second, s.x, s.y, 0, 0, target->Width, target->Height);
        }
        DisplayChanged = 1;
    } else if (sub == u"CLOSE") {
        ExpectEndOfStatement();
        if (!ErrorPending)
            for (TileSpriteRecord &s : TileSpriteTable)
                s.inUse = 0;
    } else {
        RaiseError("Use TILEMAP SPRITE CREATE | MOVE | SET | DRAW | DESTROY | CLOSE");
    }
}

// Handles the part after SPRITE in TILEMAP( ) and leaves the closing bracket to FuncTilemap. The 0
// returned after an error is not used, because the caller tests ErrorPending.
double TileSpriteFunction() {
    const Text word = ParseIdentifier();
    if (ErrorPending)
        return 0;
    const bool known = word == u"X" || word == u"Y" || word == u"TILE" || word == u"W" ||
                       word == u"H" || word == u"HIT";
    if (!known) {
        RaiseError("Use TILEMAP(SPRITE X | Y | TILE | W | H id) or TILEMAP(SPRITE HIT id1, id2)");
        return 0;
    }
    const int64_t id = EvaluateInteger();
    if (ErrorPending)
        return 0;
    if (id < 1 || id > TileSpriteCount) {
        RaiseError("TILEMAP( SPRITE ...): sprites are 1 to 64");
        return 0;
    }
    const TileSpriteRecord &s = TileSpriteTable[id];
    if (word == u"HIT") {
        if (!ExpectTilemapComma())
            return 0;
        const int64_t id2 = EvaluateInteger();
        if (ErrorPending)
            return 0;
        if (id2 < 1 || id2 > TileSpriteCount) {
            RaiseError("TILEMAP( SPRITE HIT ...): sprites are 1 to 64");
            return 0;
        }
        const TileSpriteRecord &o = TileSpriteTable[id2];
        // An unmade sprite simply hits nothing here, while X, Y, TILE, W and H raise an error for
        // it. A sprite does not hit itself.
        if (!s.inUse || !o.inUse || id == id2)
            return 0;
        // Each sprite's size is its own map's tile size. FreeTilemap leaves those sizes in place,
        // so this still works after the map is destroyed.
        const TilemapRecord &a = TilemapTable[s.map];
        const TilemapRecord &b = TilemapTable[o.map];
        // Whole tile boxes are compared, see-through pixels included. Boxes that only touch do not
        // hit: with tiles 16 wide, sprites at x = 0 and x = 15 overlap, but those at 0 and 16 do
        // not.
        return (s.x < o.x + b.tileWidth && o.x < s.x + a.tileWidth && s.y < o.y + b.tileHeight &&
                o.y < s.y + a.tileHeight)
                   ? 1
                   : 0;
    }
    if (!s.inUse) {
        RaiseError(u"TILEMAP SPRITE " + DecimalText(id) + u" has not been made");
        return 0;
    }
    if (word == u"X")
        return double(s.x);
    if (word == u"Y")
        return double(s.y);
    if (word == u"TILE")
        return double(s.tile);
    return double(word == u"W" ? TilemapTable[s.map].tileWidth : TilemapTable[s.map].tileHeight);
}

} // namespace

// To be called when a slot's picture changes. Without it, maps using that slot would go on drawing
// tiles cut from the old picture.
void FreeTileImagesOfSlot(int slot) {
    for (int n = 1; n <= TilemapCount; ++n)
        if (TilemapTable[n].inUse && TilemapTable[n].slot == slot)
            FreeTileImages(n);
}

// Also serves TILEMAP CLOSE, which therefore removes the tile sprites together with the maps.
void ResetTilemaps() {
    for (int n = 1; n <= TilemapCount; ++n)
        FreeTilemap(n);
    for (TileSpriteRecord &s : TileSpriteTable)
        s.inUse = 0;
    FreeTileImages(0);
}

// There is no display check here, only in the two DRAW forms, so maps and tile sprites can be set
// up before a panel is chosen.
void CmdTilemap(std::u16string_view args) {
    SetStatementText(args);
    const Text sub = ParseIdentifier();
    if (ErrorPending)
        return;
    if (sub == u"CREATE") {
        TilemapCreate();
    } else if (sub == u"ATTR") {
        TilemapAttr();
    } else if (sub == u"DRAW") {
        TilemapDraw();
    } else if (sub == u"SPRITE") {
        TileSprites();
    } else if (sub == u"CLOSE") {
        ExpectEndOfStatement();
        if (!ErrorPending)
            ResetTilemaps();
    } else if (sub == u"DESTROY") {
        const int64_t n = ParseTilemapNumber(false);
        ExpectEndOfStatement();
        if (!ErrorPending)
            FreeTilemap(n);
    } else if (sub == u"SET" || sub == u"SCROLL" || sub == u"VIEW") {
        const int64_t n = ParseTilemapNumber(true);
        int64_t v[3] = {};
        // SET takes column, row and tile, while SCROLL and VIEW take only x and y, so the third
        // element of v stays 0 for them.
        const int count = sub == u"SET" ? 3 : 2;
        for (int i = 0; i < count && !ErrorPending; ++i)
            NextInteger(v[i]);
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        TilemapRecord &m = TilemapTable[n];
        if (sub == u"SET") {
            if (v[0] < 0 || v[1] < 0 || v[0] >= m.columns || v[1] >= m.rows) {
                RaiseError("TILEMAP SET: column / row outside the map");
                return;
            }
            if (v[2] < 0 || v[2] > 65535) {
                RaiseError("TILEMAP SET: tile numbers are 0 to 65535");
                return;
            }
            // Tile 0 empties the cell. The cache needs no update, because it is keyed by tile
            // number and not by cell.
            m.cells[size_t(v[1] * m.columns + v[0])] = uint32_t(v[2]);
        } else if (sub == u"SCROLL") {
            // The furthest offset that still fills the window: 40 columns of 16 pixels and a view
            // 320 wide give 320, so scrolling from 300 by 50 stops there. Taking at least 0 keeps
            // the upper limit from falling below the lower one, which std::clamp does not allow.
            const int64_t maxX = std::max<int64_t>(0, m.columns * m.tileWidth - m.viewWidth);
            const int64_t maxY = std::max<int64_t>(0, m.rows * m.tileHeight - m.viewHeight);
            m.viewX = std::clamp<int64_t>(ClampCoord(m.viewX) + v[0], 0, maxX);
            m.viewY = std::clamp<int64_t>(ClampCoord(m.viewY) + v[1], 0, maxY);
        } else {
            // Unlike SCROLL, VIEW does not limit the offset to the map. Neither of them draws:
            // DRAW takes its own map position and then overwrites this one.
            m.viewX = v[0];
            m.viewY = v[1];
        }
    } else {
        RaiseError("Use TILEMAP CREATE | ATTR | SET | DRAW | SCROLL | VIEW | DESTROY | CLOSE | "
                   "SPRITE ...");
    }
}

// TILEMAP(kind n [, ...]) and TILEMAP(SPRITE word id [, id2])
void FuncTilemap(Value &result) {
    if (!AcceptToken("(")) {
        RaiseError("Expected (");
        return;
    }
    const Text kind = ParseIdentifier();
    if (ErrorPending)
        return;
    double value = 0;
    if (kind == u"SPRITE") {
        value = TileSpriteFunction();
    } else {
        static const std::u16string_view kinds[] = {u"TILE",  u"COLLISION", u"ATTR", u"VIEWX",
                                                    u"VIEWY", u"COLS",      u"ROWS"};
        if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) {
            RaiseError(
                "Use TILEMAP(TILE | COLLISION | ATTR | VIEWX | VIEWY | COLS | ROWS | SPRITE ...)");
            return;
        }
        const int64_t n = ParseTilemapNumber(true);
        if (ErrorPending)
            return;
        const TilemapRecord &m = TilemapTable[n];
        if (kind == u"TILE") {
            int64_t x = 0, y = 0;
            // x and y are map pixels. With tiles 16 wide, x = 40 falls in column 2, while x = -1
            // falls in column -1 and so gives 0.
            if (NextInteger(x) && NextInteger(y))
                value = TileAt(m, FloorDiv(x, m.tileWidth), FloorDiv(y, m.tileHeight));
        } else if (kind == u"COLLISION") {
            int64_t v[4] = {};
            for (int i = 0; i < 4 && !ErrorPending; ++i)
                NextInteger(v[i]);
            int64_t mask = 0;
            // Whether a mask was given is kept apart from its value, so an explicit mask of 0
            // matches no tile, while leaving it out lets every tile that is not empty count.
            const bool masked = !ErrorPending && AcceptToken(",");
            if (masked)
                mask = EvaluateInteger();
            if (!ErrorPending && v[2] >= 1 && v[3] >= 1) {
                // Finds the cells under the rectangle, using its last pixel and not the one after
                // it. With tiles 16 wide, x = 10 and w = 6 end at pixel 15 and stay in column 0; w
                // = 8 ends at 17 and reaches column 1.
                const int64_t c0 = std::max<int64_t>(0, FloorDiv(v[0], m.tileWidth));
                const int64_t c1 =
                    std::min<int64_t>(m.columns - 1, FloorDiv(v[0] + v[2] - 1, m.tileWidth));
                const int64_t r0 = std::max<int64_t>(0, FloorDiv(v[1], m.tileHeight));
                const int64_t r1 =
                    std::min<int64_t>(m.rows - 1, FloorDiv(v[1] + v[3] - 1, m.tileHeight));
                // The result is the first matching tile, row by row. The break leaves only the
                // inner loop, so the test on value is what stops the outer one.
                for (int64_t r = r0; r <= r1 && value == 0; ++r)
                    for (int64_t c = c0; c <= c1; ++c) {
                        const uint32_t t = TileAt(m, c, r);
                        if (!t)
                            continue;
                        // A tile with no attribute does not count when a mask is given. Comparing
                        // t with attributeCount first also keeps the index inside the vector.
                        if (masked && (t > m.attributeCount || !(m.attributes[t - 1] & mask)))
                            continue;
                        value = t;
                        break;
                    }
            }
        } else if (kind == u"ATTR") {
            int64_t tile = 0;
            // A tile number outside the attribute list gives 0, not an error.
            if (NextInteger(tile) && tile >= 1 && tile <= m.attributeCount)
                value = double(m.attributes[size_t(tile - 1)]);
        } else if (kind == u"VIEWX") {
            value = double(m.viewX);
        } else if (kind == u"VIEWY") {
            value = double(m.viewY);
        } else if (kind == u"COLS") {
            value = double(m.columns);
        } else {
            value = double(m.rows);
        }
    }
    // result is set only after the arguments and the closing bracket have been read without an
    // error.
    if (ErrorPending)
        return;
    if (!AcceptToken(")")) {
        RaiseError("Expected )");
        return;
    }
    InitValue(result, value);
}

} // namespace tav
