// LCD and I2CLCD: the character display's model, its statement and its window.
#include "hardware/char_lcd.h"

#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "hardware/device_statement.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "language/number_format.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

constexpr uint32_t kBezel = 0x143214;
struct LcdColours {
  uint32_t glass, cell, ink;
};
constexpr LcdColours kLit = {0x96C828, 0x8CBC24, 0x14280A};
constexpr LcdColours kUnlit = {0x465A1E, 0x40541C, 0x0F1908};

// Each column takes 14 pixels (a 12 pixel cell and a 2 pixel gap) and 28 more go to the borders:
// 16 columns give 252. Rows work alike with a 28 pixel step, so 2 rows give 84. DrawLcdWindow
// places its cells with the same steps, so both must change together.
int WindowWidthFor() { return CharacterLcd.Columns * 14 + 28; }
int WindowHeightFor() { return CharacterLcd.Rows * 28 + 28; }

// The largest built-in font whose glyphs fit a 12 x 24 cell with the 1, 2 pixel offset.
const FontRecord& CellFont() {
  // A width of 0 in font 1 means the glyphs have not been built yet; the sizes compared below are
  // only useful once they are.
  if (BuiltinFonts[1].width == 0) BuildFontGlyphs();
  // Font 1 is the fallback and is returned even if no font passes the tests.
  int best = 1;
  for (int f = 1; f <= 8; ++f) {
    const FontRecord& font = BuiltinFonts[f];
    // The glyph starts 1 pixel right and 2 down in a 12 x 24 cell, which leaves 11 x 22 for it.
    if (font.width == 0 || font.width > 11 || font.height > 22 || font.charCount < 95) continue;
    if (font.height > BuiltinFonts[best].height) best = f;
  }
  return BuiltinFonts[best];
}

void FillRect(Image& image, int x, int y, int w, int h, uint32_t colour) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) SetImagePixel(image, xx, yy, colour);
}

// ON 1, OFF 0, BLINK 2, or a number rounded half away from zero.
int64_t SwitchValue() {
  if (MatchKeyword("ON")) return 1;
  if (MatchKeyword("OFF")) return 0;
  if (MatchKeyword("BLINK")) return 2;
  return RoundToInt64(EvaluateNumber());
}

// DEVICE LCD ... is this statement too.
const bool kDeviceFormRegistered = [] {
  // CmdDevice calls this with the keyword "LCD", so DEVICE LCD INIT expects the six pins and not
  // an I2C address.
  DeviceLcdHandler = CmdLcd;
  return true;
}();

} // namespace

// Empties the text and homes the cursor but keeps the size, cursor mode and backlight. Nothing is
// painted here: Dirty leaves that to LcdWindowTick.
void LcdClear() {
  for (Text& line : CharacterLcd.Lines) line.clear();
  CharacterLcd.CursorRow = 0;
  CharacterLcd.CursorColumn = 0;
  CharacterLcd.Dirty = 1;
}

// Writes text at a 1-based line and position, enlarging the display when the text does not fit. It
// is also the path for single data bytes from LcdWriteByte, so those can enlarge it too.
void LcdWriteText(int64_t line, int64_t pos, const Text& text) {
  if (line < 1 || line > 4) {
    RaiseError(u"LCD line must be 1 to 4");
    return;
  }
  CharacterLcdState& lcd = CharacterLcd;
  pos = std::max<int64_t>(pos, 1);
  const int64_t length = int64_t(text.size());
  if (line > lcd.Rows) {
    lcd.Rows = 4;
    lcd.Columns = std::max(lcd.Columns, 20);
  }
  const int64_t last = pos + length - 1;
  // The width steps from 16 to 20 to 40 and never shrinks here: 4 characters at position 15 end at
  // 18 and give 20 columns, 8 characters end at 22 and give 40. Text past column 40 is cut off.
  if (last > lcd.Columns) lcd.Columns = last > 20 ? 40 : 20;
  // Only what falls inside the display is written: a huge pos pads nothing.
  Text& row = lcd.Lines[line - 1];
  if (pos <= lcd.Columns) {
    const size_t start = size_t(pos - 1);
    // Stored rows may be shorter than the display, so the gap before the new text is filled with
    // spaces; this also keeps start within the row for the replace below.
    if (row.size() < start) row.resize(start, u' ');
    // At position 38 of 40 columns start is 37, so only 3 characters of a longer text are kept.
    const size_t keep = std::min<size_t>(text.size(), size_t(lcd.Columns) - start);
    row.replace(start, std::min(keep, row.size() - start), text.substr(0, keep));
  }
  if (row.size() > size_t(lcd.Columns)) row.resize(size_t(lcd.Columns));
  lcd.CursorRow = int(line - 1);
  // The 1-based last position equals the 0-based column after it: HELLO at position 1 leaves the
  // cursor at column 5. The column may lie past the edge, and then no cursor is drawn.
  lcd.CursorColumn = last;
  lcd.Dirty = 1;
}

void LcdWriteByte(int value, bool isData) {
  CharacterLcdState& lcd = CharacterLcd;
  value &= 255;
  if (isData) {
    LcdWriteText(lcd.CursorRow + 1, lcd.CursorColumn + 1, Text(1, char16_t(value)));
    return;
  }
  if (value == 1) {
    LcdClear();
  } else if (value == 2 || value == 3) {
    lcd.CursorRow = 0;
    lcd.CursorColumn = 0;
  } else if (value >= 8 && value <= 15) {
    // The command's bit 1 becomes the underline bit and its bit 0 the blink bit, so the two swap
    // places: 14 gives mode 1, 13 gives 2 and 15 gives 3.
    lcd.CursorMode = ((value >> 1) & 1) + 2 * (value & 1);
  } else if (value >= 128) {
    const int a = value & 127;
    // The low seven bits are an address in which rows 0 and 2 share one range and rows 1 and 3
    // another. Command 148 has address 20 and goes to row 2, 192 has 64 and goes to row 1, 212 has
    // 84 and goes to row 3. The test for 84 must come first, since those addresses have bit 64 set
    // as well.
    if (a >= 84) {
      lcd.CursorRow = 3, lcd.CursorColumn = a - 84;
    } else if (a & 64) {
      lcd.CursorRow = 1, lcd.CursorColumn = a - 64;
    } else if (a < 20) {
      lcd.CursorRow = 0, lcd.CursorColumn = a;
    } else {
      lcd.CursorRow = 2, lcd.CursorColumn = a - 20;
    }
  } else {
    // Other commands change nothing, so they skip the repaint.
    return;
  }
  lcd.Dirty = 1;
}

// Serves both LCD and I2CLCD; the keyword picks the INIT form and appears in the messages. Each
// form is parsed to its end before the model changes, so a statement with a syntax error leaves
// the display as it was.
void CmdLcd(std::u16string_view keywordText, std::u16string_view arguments) {
  const Text keyword = UpperText(keywordText);
  SetStatementText(arguments);
  CharacterLcdState& lcd = CharacterLcd;
  if (MatchKeyword("INIT")) {
    if (keyword == u"LCD") {
      const Text usage = u"Use LCD INIT d4, d5, d6, d7, rs, en";
      int pins[6];
      for (int k = 0; k < 6; ++k) {
        if (k > 0 && !ExpectComma(usage)) return;
        pins[k] = ParsePinArgument();
        if (ErrorPending) return;
      }
      ExpectEndOfStatement();
      if (ErrorPending) return;
      for (int gp : pins) ClaimPin(gp, u"LCD");
    } else {
      EvaluateNumber(); // the backpack's I2C address: any will do
      if (ErrorPending) return;
      // Moves the parser to the end of the statement, so whatever follows the address is accepted
      // unread.
      ParsePosition = StatementLength + 1;
    }
    // Must be set before the window is shown, because ShowCharacterLcdWindow draws nothing while
    // it is 0. The size goes back to 2 x 16 even if earlier writes had enlarged it.
    lcd.Initialised = 1;
    lcd.Backlight = 1;
    lcd.Rows = 2;
    lcd.Columns = 16;
    lcd.CursorMode = 0;
    LcdClear();
    ShowCharacterLcdWindow(true);
    Host.LogActivity(keyword + u" INIT: the Character LCD window shows it");
    return;
  }
  if (MatchKeyword("CLOSE")) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    lcd.Initialised = 0;
    ShowCharacterLcdWindow(false);
    return;
  }
  if (MatchKeyword("CLEAR")) {
    ExpectEndOfStatement();
    if (!ErrorPending) LcdClear();
    return;
  }
  if (MatchKeyword("BACKLIGHT")) {
    const int64_t v = SwitchValue();
    ExpectEndOfStatement();
    if (ErrorPending) return;
    lcd.Backlight = v != 0;
    lcd.Dirty = 1;
    return;
  }
  if (MatchKeyword("CURSOR")) {
    int64_t v = SwitchValue();
    if (ErrorPending) return;
    if (AcceptToken(",")) {
      if (!MatchKeyword("BLINK")) {
        RaiseError(u"Use " + keyword + u" CURSOR ON | OFF [, BLINK]");
        return;
      }
      // ON, BLINK gives 3, underline and block together; OFF, BLINK gives 2, the block alone.
      v |= 2;
    }
    ExpectEndOfStatement();
    if (ErrorPending) return;
    lcd.CursorMode = int(v & 3);
    lcd.Dirty = 1;
    return;
  }
  const bool isCommand = MatchKeyword("CMD") != 0;
  if (isCommand || MatchKeyword("DATA")) {
    // All values are evaluated before the first is sent, so an error in a later one sends none.
    std::vector<int> bytes;
    do {
      const double v = EvaluateNumber();
      if (ErrorPending) return;
      // Keeps the low eight bits, negative numbers included: -1 becomes 255 and 256 becomes 0.
      bytes.push_back(int(uint64_t(RoundToInt64(v)) & 255));
    } while (AcceptToken(","));
    ExpectEndOfStatement();
    if (ErrorPending) return;
    for (int b : bytes) {
      LcdWriteByte(b, !isCommand);
      if (ErrorPending) return;
    }
    return;
  }

  const Text usage = u"Use " + keyword + u" INIT ..., " + keyword + u" line, pos, text$, " +
                     keyword + u" CLEAR, CLOSE, CMD or DATA";
  const int64_t line = RoundToInt64(EvaluateNumber());
  if (ErrorPending || !ExpectComma(usage)) return;
  int centre = 0;
  for (int width : {8, 16, 20, 40})
    if (!centre && MatchKeyword(u"C" + FormatNumber(width))) centre = width;
  int64_t pos = 1;
  if (!centre) {
    pos = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return;
  }
  if (!ExpectComma(usage)) return;
  Value value;
  EvaluateExpression(value);
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  const Text text = value.IsString() ? value.text : NumberToText(value.number);
  if (!lcd.Initialised) {
    RaiseError(keyword + u" INIT has not been run");
    return;
  }
  // Centres within the width named by C8 to C40, not the display's own: 5 characters with C16
  // start at (16 - 5) / 2 + 1 = 6. Text longer than the field gives a position below 1, which
  // LcdWriteText raises to 1.
  if (centre) pos = (centre - int64_t(text.size())) / 2 + 1;
  LcdWriteText(line, pos, text);
}

void ShowCharacterLcdWindow(bool show) {
  if (show && CharacterLcd.Initialised) {
    // Comes before the window test because drawing also creates the window, still hidden, when it
    // is missing.
    DrawLcdWindow();
    if (WindowExists(WindowCharacterLcd)) {
      if (GetWindowState(WindowCharacterLcd) == WindowState::Minimized)
        SetWindowState(WindowCharacterLcd, WindowState::Normal);
      HideWindow(WindowCharacterLcd, false, false);
    }
  } else if (!show && WindowExists(WindowCharacterLcd)) {
    HideWindow(WindowCharacterLcd, true);
  }
  Host.UpdateMenuChecks();
}

void DrawLcdWindow() {
  const int width = WindowWidthFor(), height = WindowHeightFor();
  if (!WindowExists(WindowCharacterLcd)) {
    const uint32_t flags = WindowTitleBar | WindowSystemMenu | WindowMinimizeBox |
                           WindowNoActivate | WindowParentCentered | WindowInvisible;
    if (OpenWindow(WindowCharacterLcd, 0, 0, width, height, u"Tavrino - Character LCD", flags,
                   WindowExists(WindowMain) ? WindowMain : -1) < 0)
      return;
    CreateGadget(GadgetKind::Canvas, GadgetLcdCanvas, GadgetParent(WindowCharacterLcd), 0, 0,
                 width, height);
  }
  // The model can grow between two paints, so window and canvas are brought to its size before the
  // image is set.
  if (WindowWidth(WindowCharacterLcd) != width || WindowHeight(WindowCharacterLcd) != height)
    ResizeWindow(WindowCharacterLcd, UiKeep, UiKeep, width, height);
  if (GadgetExists(GadgetLcdCanvas) &&
      (GadgetWidth(GadgetLcdCanvas) != width || GadgetHeight(GadgetLcdCanvas) != height))
    ResizeGadget(GadgetLcdCanvas, 0, 0, width, height);

  const CharacterLcdState& lcd = CharacterLcd;
  const LcdColours& c = lcd.Backlight ? kLit : kUnlit;
  Image image = MakeImage(width, height, kBezel);
  FillRect(image, 8, 8, width - 16, height - 16, c.glass);
  const FontRecord& font = CellFont();
  for (int row = 0; row < lcd.Rows; ++row) {
    for (int column = 0; column < lcd.Columns; ++column) {
      const int x = 14 + column * 14, y = 14 + row * 28;
      const bool atCursor = lcd.CursorMode && row == lcd.CursorRow && column == lcd.CursorColumn;
      // In blink phase 1 the cursor cell swaps its colours: ink fills the cell and the character
      // takes the cell colour.
      const bool block = atCursor && (lcd.CursorMode & 2) && lcd.BlinkPhase == 1;
      FillRect(image, x, y, 12, 24, block ? c.ink : c.cell);
      const Text& text = lcd.Lines[row];
      if (size_t(column) < text.size() && text[size_t(column)] != u' ')
        DrawFontRecordText(image, x + 1 + (12 - 2 - font.width) / 2, y + 2 + (22 - font.height) / 2,
                           std::u16string_view(&text[size_t(column)], 1), font, 1,
                           block ? c.cell : c.ink);
      if (atCursor && (lcd.CursorMode & 1)) FillRect(image, x, y + 21, 12, 3, c.ink);
    }
  }
  if (GadgetExists(GadgetLcdCanvas)) SetGadgetImage(GadgetLcdCanvas, image);
}

void LcdWindowTick() {
  CharacterLcdState& lcd = CharacterLcd;
  if (lcd.Initialised && (lcd.CursorMode & 2)) {
    // The phase flips every 500 ms: at 1700 ms, 1700 / 500 is 3, which is odd, so the phase is 1.
    // Only a flip asks for a repaint.
    const int phase = int((NowMs() / 500) % 2);
    if (phase != lcd.BlinkPhase) {
      lcd.BlinkPhase = phase;
      lcd.Dirty = 1;
    }
  }
  // Any number of writes between two ticks ends in a single paint here.
  if (lcd.Dirty && lcd.Initialised) {
    lcd.Dirty = 0;
    DrawLcdWindow();
  }
}

} // namespace tav
