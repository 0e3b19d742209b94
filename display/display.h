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
// Asked by PanelCsLowMask whether a GP pin is a digital output at level 0; the pin model
// installs it. Without it no CS pin selects its panel.
extern int (*PanelCsPinIsLowOutput)(int gp);

// "|ILI9341=320x240|...|VGA_5=320x240|": the panels Tavrino knows, landscape sizes, M after
// the height for a monochrome panel.
extern const char16_t* const PanelTable;
inline constexpr int PanelTableCount = 26;
// The i-th name of PanelTable (0-based), for the Display window's chooser.
Text PanelTableName(int i);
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
// The run reset of the display: drawing back to the panel, GUI TEST TOUCH off, full
// backlight.
void ResetGraphicsState();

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
