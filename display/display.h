// The simulated display: the panel and its picture, the drawing statements and functions,
// colours, fonts and text, and the Display window (window 15). Drawing goes into the picture
// DrawTarget (normally runtime image 2) and sets DisplayChanged; the fast timer copies the
// picture into the window (RefreshDisplayWindow).
#pragma once
#include "core/text.h"
#include "core/value.h"
#include "interpreter/program_table.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// ---- Display state (lives for the whole run of Tavrino) ----
extern Text PanelName;        // as spelled in PanelTable; "" = none (settings key LcdPanel)
extern Text PanelOrientation; // LANDSCAPE, PORTRAIT, RLANDSCAPE, RPORTRAIT (LcdOrientation)
extern int64_t DisplayWidth;  // pixels after orientation; 0 = no panel (MM.HRES)
extern int64_t DisplayHeight; // MM.VRES
extern int DisplayMonochrome; // 1 for a monochrome panel
extern int DisplayZoom;       // window pixels per panel pixel, 1..4
extern int DrawTarget;        // image number drawing goes to (2, or the frame buffer or layer)
extern int DisplayChanged;    // set by drawing; cleared when the window is redrawn
extern int DisplayWindowShown;
extern int Backlight;         // percent 0..100
extern int TouchTestMode;     // GUI TEST TOUCH

// Several panels on one SPI bus, told apart by chip-select pins.
constexpr int MaxPanels = 8;
extern int PanelCount;                // 0 = one ordinary panel, else 2..8
extern int PanelCsPins[MaxPanels];    // GP number of each panel's CS pin
extern int PanelImages[MaxPanels];    // stored picture of each panel (0 = none)
extern int TouchPanelIndex;           // panel carrying the touch controller
extern uint32_t SelectedPanelMask;    // bit i: panel i selected at the last switch
extern Text LcdCsPinsText;            // normalised pin list (settings key LcdCsPins)
// Asked by PanelCsLowMask whether a GP pin is a digital output at level 0; start-up points
// it at the pin model. Without it no CS pin selects its panel.
extern int (*PanelCsPinIsLowOutput)(int gp);

// "|ILI9341=320x240|...|VGA_5=320x240|": the panels Tavrino knows, landscape sizes, M after
// the height for a monochrome panel.
extern const char16_t* const PanelTable;
inline constexpr int PanelTableCount = 26;
// The i-th name of PanelTable (0-based), for the Display window's chooser.
Text PanelTableName(int i);
// Every name of PanelTable in order (what PanelTableName gives for 0, 1, ...).
std::vector<Text> PanelTableNames();
// 1 when name (upper case) is an entry of PanelTable.
int PanelInTable(std::u16string_view name);

// ---- Colours and text state (reset before each run by the interpreter) ----
extern int64_t ForeColour; // 0xRRGGBB
extern int64_t BackColour;
extern int CurrentFont;    // 1..16
extern int FontScale;      // 1..15

// FontRecord, FontSlots (1..16) and BuiltinFonts (1..8) are declared with the statement
// table, whose loader fills the slots from DEFINEFONT blocks.
// Builds BuiltinFonts from the built-in data and copies them into FontSlots 1..8.
void BuildFontGlyphs();
// The same, with only each font's layout read now; its glyph bits are decoded when it is
// first drawn with (start-up: a run that draws no text decodes no font).
void DeferFontGlyphs();
// font with its glyph bits: a built-in font, or a slot's copy of one, whose bits still
// wait is decoded now. Whoever reads glyphBits of BuiltinFonts or FontSlots directly
// passes the record through here first (the drawing procedures here do).
const FontRecord& FontGlyphs(const FontRecord& font);
// Empties slots 1..16 and copies 1..8 from BuiltinFonts (before each program load).
void ResetFontSlots();
// Decodes the font data layout (hex pairs: width, height, first, count, then the glyph bits
// most significant bit first). false, leaving font unchanged, with fewer than 8 hex digits;
// characters other than hex digits are skipped.
bool DecodeFontHex(std::string_view hex, FontRecord& font);

// ---- Colours ----
uint32_t DisplayColour(int64_t colour);   // for drawing; applies the monochrome rule
int64_t PaletteColour(int64_t n);         // 0..15: palette entry; else n unchanged
// The 0xRRGGBB of a colour name of RGB( ) (upper case), -1 when it is none.
int64_t ColourByName(std::u16string_view name);

// ---- Built-in functions (cursor just after the name) ----
void FuncRgb(Value& result);
void FuncPixel(Value& result);

// ---- Statements ----
// PIXEL, LINE, BOX, RBOX, CIRCLE, TRIANGLE, POLYGON, TEXT, COLOUR, COLOR, FONT, BLIT, ARC,
// BACKLIGHT and CLS; keyword upper case, args the text after it.
void CmdGraphics(std::u16string_view keyword, std::u16string_view args);
void CmdMode(std::u16string_view args);
// OPTION LCDPANEL name [, orientation] after the word LCDPANEL: DISABLE, or a panel of
// the table (anything else raises the "not a panel Tavrino knows" message).
void CmdOptionLcdPanel();

// ---- Panels and the Display window ----
void SetLcdPanel(std::u16string_view panel, std::u16string_view orientation);
void SetDisplayCsPins(std::u16string_view list);
// Part of the hardware reset around a run: a VGA or HDMI board with no panel shows VGA_1.
void SelectDefaultVideoPanel();
void RecreatePanelImages();
uint32_t PanelCsLowMask();
void SyncSelectedPanel();
void SaveSelectedPanels();
void ComposeMultiPanelImage();
int MapPointToTouchPanel(int& x, int& y);
void UpdatePanelInfoText();
void RefreshDisplayWindow();
void ShowDisplayWindow(int show);
int RequireColourDisplay(std::u16string_view what);
// At start, once the settings are read: the kept panel, orientation and CS pins (which the
// Display window applies when it is built), and the switch to VGA_1 on a video board.
// SetLcdPanel and SetDisplayCsPins keep the settings up to date for the exit.
void TakeDisplaySettings();
// The run reset of the display: frame buffer and layer closed, drawing back to the panel,
// sprites freed without drawing, the sprite and GUI routines and the touch test off, full
// backlight. BLIT buffers, tilemaps and the panel picture stay.
void ResetGraphicsState();

// ---- BLIT buffers (live until BLIT CLOSE or the end of Tavrino) ----
inline constexpr int BlitBufferCount = 64;
extern int BlitBuffers[BlitBufferCount + 1]; // image numbers of buffers 1..64; 0 = empty

// ---- Frame buffer and layer ----
extern int FramebufferImage;    // F, 0 when not made
extern int LayerImage;          // L, 0 when not made
extern int64_t LayerFillColour; // 0xRRGGBB of the last FRAMEBUFFER LAYER colour
extern int AutoMergeOn;         // MERGE ... R running
extern int64_t AutoMergeColour;
extern int64_t MergePeriodMs;
extern int64_t NextMergeTime;   // ms clock of the next automatic merge
void CmdFramebuffer(std::u16string_view args);
// 2 for N, FramebufferImage for F (or "2"), LayerImage for L (or T), -1 for anything else.
int FramebufferByLetter(std::u16string_view letter);
// "" both, "F" the frame buffer, "L" the layer; anything else nothing.
void CloseFramebuffers(std::u16string_view which);
// F onto the panel, then L over it with its pixels of colour see-through.
void MergeLayers(int64_t colour);

// ---- Sprites ----
struct SpriteRecord {
    std::vector<uint32_t> pixels; // width x height MMBasic colours; none for an empty sprite
    int64_t width = 0, height = 0;
    int64_t showing = 0;
    int64_t x = 0, y = 0;         // at the last SHOW
    int64_t layer = 0;
    int64_t options = 0;          // bit 0 mirror across, bit 1 mirror down, bit 2 draw transparent
    int64_t targetImage = 0;      // DrawTarget at the last SHOW
    int64_t backgroundImage = 0;  // the covered pixels, 0 = none
    int64_t backgroundX = 0, backgroundY = 0;
    int64_t nextX = 0, nextY = 0;
    int64_t nextPending = 0;
    int64_t showNumber = 0;
    Text collisions;              // "3,7," sprites overlapped at the last SHOW
    int64_t edges = 0;            // 1 left, 2 top, 4 right, 8 bottom
};
inline constexpr int SpriteCount = 64;
extern SpriteRecord SpriteTable[SpriteCount + 1]; // 1..64
extern int64_t SpriteShowCounter;
extern int64_t SpriteTransparentColour; // 0xRRGGBB left out by SHOW and WRITE
extern Text HiddenSpriteList;
extern int64_t LastSpriteInterrupt;
void CmdSprite(std::u16string_view args);
void FuncSprite(Value& result);
void ShowSprite(int n, int64_t x, int64_t y, int64_t layer, int64_t options);
void HideSprite(int n);
void FreeSprite(int n);
// Reads the sprite file at pcPath (name as the program wrote it, for messages) into sprites
// first onwards; a file that ends early is reported on the console.
void LoadSpriteFile(const Text& pcPath, const Text& name, int first);
inline constexpr int64_t MaxSpriteSide = 8192;

// ---- Tilemaps (reset before each run from the hardware reset) ----
void CmdTilemap(std::u16string_view args);
void FuncTilemap(Value& result);
void ResetTilemaps();

// ---- Picture files ----
inline constexpr int FlashImageSlots = 3;
extern int FlashImageIds[FlashImageSlots + 1]; // pictures of flash image slots 1..3
// Each is entered with the parse cursor after its last keyword.
void CmdLoadPicture(std::u16string_view extension); // "bmp", "jpg" or "png"
void CmdSaveImage();
void CmdFlashLoadImage();
// LOAD IMAGE | BMP | JPG | PNG, SAVE IMAGE and FLASH LOAD IMAGE: 1 when keyword and rest are
// one of them (and it was run), 0 when they are another form of LOAD, SAVE or FLASH.
int RoutePictureStatement(std::u16string_view keyword, std::u16string_view rest);

// ---- GUI, touch and the Display window's mouse ----
extern int64_t TouchX, TouchY; // panel pixels; -1 when not touched
extern int TouchDown;
extern int64_t TouchPollDue;   // ms clock
extern int64_t DisplayMouseX, DisplayMouseY; // panel pixels, kept while outside the picture
extern int DisplayMouseButtons;              // bit 0 left, bit 1 right, bit 2 middle
void CmdGui(std::u16string_view args);
void FuncTouch(Value& result);
// The touch poll (at most once every 15 ms) and the mouse poll; the simulation tick calls
// both, the fast timer the touch poll.
void PollDisplayTouch();
void PollDisplayMouse();

// ---- Text (drawing helpers shared with the Character Map and other pictures) ----
// Draws text with font slot font, each ink pixel a filled scale x scale square.
void DrawFontText(Image& image, int64_t x, int64_t y, std::u16string_view text, int font,
                  int64_t scale, uint32_t colour);
// The same with a given font record (the built-in fonts for Tavrino's own labels).
void DrawFontRecordText(Image& image, int64_t x, int64_t y, std::u16string_view text,
                        const FontRecord& font, int64_t scale, uint32_t colour);
// TEXT after its arguments are read: alignment upper case, font a valid slot, scale >= 1.
void DrawTextStatement(int64_t x, int64_t y, std::u16string_view text,
                       std::u16string_view alignment, int font, int64_t scale, int64_t c,
                       int64_t bc);

} // namespace tav
