// WS2812 LED strings: the statement keeps the colours per pin, the window draws each
// string as rows of up to sixteen round LEDs under a label.
#include "hardware/ws2812.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "maths/maths.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// Checks a WS2812 statement, stores its colours for the pin and paints all stored strings into one
// canvas image. CmdWs2812 fills Ws2812Colours, Ws2812LedCount and Ws2812Type, then calls
// RefreshWs2812Window, which turns that state into a text key and redraws only if the window is
// shown and the key has changed. A count of zero marks a pin without a string, and the loops over
// pins skip it. Anything new that affects the picture must also enter the key, or it will not
// trigger a redraw.
constexpr char16_t kUsage[] = u"Use WS2812 type, pin, count, colours%()";
constexpr int kBand = 28;          // the "Always On Top" band above the canvas
constexpr int kPerRow = 16;
constexpr uint32_t kBack = 0x1C1C20, kLabel = 0xE6E6E6, kHint = 0xC8C8C8;
constexpr uint32_t kUnlit = 0x3C3C42, kRim = 0x6E6E78;

Text Decimal(int64_t n) { return FormatNumber(double(n)); }

// The colour word of a number: rounded half away from zero, its low 32 bits.
uint32_t ColourWord(double x) { return uint32_t(uint64_t(RoundToInt64(x))); }

Text HexText(uint32_t v) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  Text t;
  // Digits come out lowest first and go in at the front. The loop runs at least once, so 0 gives
  // "0"; 0xFF00 gives "FF00", without leading zeros.
  do {
    t.insert(t.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return t;
}

// Eight LEDs of type O on an unnamed GP5 give "GP5:  8 LEDs, type O"; a pin name, when present,
// goes in front with the GP number in brackets.
Text StringLabel(int gp) {
  const Text& name = PinTable[gp].PinName;
  Text label = name.empty() ? u"GP" + Decimal(gp) : name + u" (GP" + Decimal(gp) + u")";
  return label + u":  " + Decimal(Ws2812LedCount[gp]) + u" LEDs, type " + Ws2812Type[gp];
}

// Rounds up to full rows: 16 LEDs take one row, 17 take (17 + 15) / 16 = 2.
int RowsOf(int count) { return count <= kPerRow ? 1 : (count + kPerRow - 1) / kPerRow; }

const FontRecord& LabelFont() { return BuiltinFonts[1]; }
// Counts every character at the same width, at least one pixel.
int LabelWidth(const Text& text) { return int(text.size()) * std::max(1, int(LabelFont().width)); }

void FillCircle(Image& image, int cx, int cy, int r, uint32_t colour) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r) SetImagePixel(image, cx + dx, cy + dy, colour);
}

// A one-pixel ring: the pixels whose distance from the centre rounds to r.
void CircleOutline(Image& image, int cx, int cy, int r, uint32_t colour) {
  // Rounding lets the ring reach slightly past the filled disc: for r = 12 the offset (12, 3) lies
  // at 12.37 and is drawn, although 153 is more than the 144 FillCircle allows.
  for (int dy = -r - 1; dy <= r + 1; ++dy)
    for (int dx = -r - 1; dx <= r + 1; ++dx)
      if (std::lround(std::sqrt(double(dx * dx + dy * dy))) == r)
        SetImagePixel(image, cx + dx, cy + dy, colour);
}

// The shown colour of a word: type W adds its white level to red, green and blue.
uint32_t ShownColour(uint32_t word, char16_t type) {
  int r = (word >> 16) & 255, g = (word >> 8) & 255, b = word & 255;
  if (type == u'W') {
    // White is the top byte, and each sum stops at 255. The word 0x40102030 has white 64 and
    // becomes 80, 96, 112, that is 0x506070. For the other types the top byte is ignored.
    const int w = int(word >> 24);
    r = std::min(255, r + w), g = std::min(255, g + w), b = std::min(255, b + w);
  }
  return uint32_t(r << 16 | g << 8 | b);
}

} // namespace

void CmdWs2812(std::u16string_view arguments) {
  SetStatementText(arguments);
  const Text type = ParseIdentifier();
  if (ErrorPending) return;
  if (type != u"O" && type != u"B" && type != u"S" && type != u"W") {
    RaiseError(u"WS2812 type must be O, B, S or W");
    return;
  }
  if (!ExpectComma(kUsage)) return;
  const int gp = ParsePinArgument();
  if (ErrorPending) return;
  if (!ExpectComma(kUsage)) return;
  const double countValue = EvaluateNumber();
  if (ErrorPending) return;
  const int64_t count = RoundToInt64(countValue);
  // The upper limit also bounds the copy into the pin's entry in Ws2812Colours further down.
  if (count < 1 || count > kWs2812MaxLeds) {
    RaiseError(u"WS2812: the number of LEDs must be 1 to 256");
    return;
  }
  if (!ExpectComma(kUsage)) return;
  if (PinTable[gp].PinMode != kPinDigitalOut) {
    RaiseError(u"Pin " + Decimal(PhysicalPinOf(gp)) +
               u" is not set as a digital output (SETPIN pin, DOUT)");
    return;
  }
  // The words are kept only once the whole statement is sound, so a failed statement
  // leaves what the window would show untouched.
  std::vector<uint32_t> colours(static_cast<size_t>(count));
  if (IsWholeArrayArgument()) {
    // The argument is read twice: once as a declared array to refuse strings, then again from the
    // same position to fetch its numbers. Without going back, the second reading would start after
    // the array.
    const int64_t start = ParsePosition;
    Text name;
    int64_t level = 0;
    const Variable* array = ParseDeclaredArray(name, level);
    if (!array) return;
    if (array->isString) {
      RaiseError(u"WS2812 needs an integer array of colours");
      return;
    }
    ParsePosition = start;
    std::vector<double> values;
    const int64_t n = NumericArrayArgument(values);
    if (n < 0 || ErrorPending) return;
    // Extra elements are allowed and ignored; just the first count values are used.
    if (n < count) {
      RaiseError(u"The colour array has fewer elements than LEDs");
      return;
    }
    for (int64_t k = 0; k < count; ++k) colours[k] = ColourWord(values[size_t(k)]);
  } else if (count == 1) {
    // One LED may take a plain number in place of an array.
    const double value = EvaluateNumber();
    if (ErrorPending) return;
    colours[0] = ColourWord(value);
  } else {
    RaiseError(u"Use an array of colours for more than one LED");
    return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Words beyond the new count keep whatever a longer string left there; readers stop at
  // Ws2812LedCount, so they do not show.
  std::copy(colours.begin(), colours.end(), Ws2812Colours[gp]);
  Ws2812LedCount[gp] = int(count);
  Ws2812Type[gp] = type[0];
  RefreshWs2812Window();
}

void ClearWs2812Strings() {
  // Zero counts are enough to remove the strings; the colour words and types may stay, since they
  // are read only for pins with a count above zero.
  std::fill(std::begin(Ws2812LedCount), std::end(Ws2812LedCount), 0);
  RefreshWs2812Window();
}

Text PinListsText() {
  Text key;
  for (int gp = 0; gp < kPinCount; ++gp) {
    if (Ws2812LedCount[gp] <= 0) continue;
    // Two LEDs of type O on GP2, red and off, give "2O:FF0000,0,|". The separators keep different
    // counts and colours from running into the same text.
    key += Decimal(gp) + Ws2812Type[gp] + u":";
    for (int k = 0; k < Ws2812LedCount[gp]; ++k) key += HexText(Ws2812Colours[gp][k]) + u",";
    key += u"|";
  }
  return key;
}

void RefreshWs2812Window() {
  // While the window is hidden the key is left alone, and ShowWs2812Window forces a fresh drawing
  // later.
  if (!Ws2812Shown || !WindowExists(WindowWs2812)) return;
  Text key = PinListsText();
  if (key == Ws2812LastKey) return;
  Ws2812LastKey = std::move(key);
  DrawWs2812Window();
}

void ShowWs2812Window(int show) {
  if (!WindowExists(WindowWs2812)) return;
  // Must be set before the refresh below, which returns at once while this is 0.
  Ws2812Shown = show ? 1 : 0;
  if (show) {
    if (GetWindowState(WindowWs2812) == WindowState::Minimized)
      SetWindowState(WindowWs2812, WindowState::Normal);
    HideWindow(WindowWs2812, false, false);
    // No real key equals "-": a key is either empty or begins with a pin number. The refresh
    // therefore draws even when there are no strings.
    Ws2812LastKey = u"-";
    RefreshWs2812Window();
  } else {
    HideWindow(WindowWs2812, true);
  }
  Host.UpdateMenuChecks();
}

void DrawWs2812Window() {
  if (!WindowExists(WindowWs2812)) return;
  // The first pass measures, because the window and image sizes must be known before anything is
  // drawn.
  int strings = 0, rows = 0, widest = 0;
  for (int gp = 0; gp < kPinCount; ++gp) {
    if (Ws2812LedCount[gp] <= 0) continue;
    ++strings;
    rows += RowsOf(Ws2812LedCount[gp]);
    widest = std::max(widest, std::min(Ws2812LedCount[gp], kPerRow));
  }
  int width = 600, height = 88;
  if (strings) {
    // A single string of 8 LEDs needs 30 * 8 + 24 = 264, so the minimum of 300 applies, and its
    // height is 24 + 30 + 40 = 94. A full row of 16 gives a width of 504. The loop below widens
    // this for long labels.
    width = std::max(300, 30 * widest + 24);
    height = 24 * strings + 30 * rows + 40;
    for (int gp = 0; gp < kPinCount; ++gp)
      if (Ws2812LedCount[gp] > 0) width = std::max(width, LabelWidth(StringLabel(gp)) + 30);
  }
  // Resizes only on a real difference, so a mere change of colour leaves the window's size alone.
  if (WindowWidth(WindowWs2812) != width || WindowHeight(WindowWs2812) != height)
    ResizeWindow(WindowWs2812, UiKeep, UiKeep, width, height);
  const int canvasHeight = height - kBand;
  if (GadgetExists(GadgetWs2812Canvas) &&
      (GadgetWidth(GadgetWs2812Canvas) != width || GadgetHeight(GadgetWs2812Canvas) != canvasHeight))
    ResizeGadget(GadgetWs2812Canvas, 0, kBand, width, canvasHeight);

  Image image = MakeImage(width, canvasHeight, kBack);
  if (!strings) {
    DrawFontRecordText(image, 12, 12, u"LEDs appear when WS2812 runs", LabelFont(), 1, kHint);
  } else {
    int y = 4;
    for (int gp = 0; gp < kPinCount; ++gp) {
      const int count = Ws2812LedCount[gp];
      if (count <= 0) continue;
      DrawFontRecordText(image, 12, y + 2, StringLabel(gp), LabelFont(), 1, kLabel);
      y += 24;
      for (int k = 0; k < count; ++k) {
        // Starts a new row before LEDs 16, 32 and so on. LED 17 sits in the second row, second
        // column, at x = 30 + 12 = 42.
        if (k > 0 && k % kPerRow == 0) y += 30;
        const int x = 30 * (k % kPerRow) + 12;
        const uint32_t colour = ShownColour(Ws2812Colours[gp][k], Ws2812Type[gp]);
        // A dark LED gets a smaller grey disc, so its place in the string stays visible against
        // the background.
        if (colour)
          FillCircle(image, x + 15, y + 15, 12, colour);
        else
          FillCircle(image, x + 15, y + 15, 11, kUnlit);
        CircleOutline(image, x + 15, y + 15, 12, kRim);
      }
      // Moves past the last row (30) and leaves a gap of 4 before the next label.
      y += 34;
    }
  }
  SetGadgetImage(GadgetWs2812Canvas, image);
}

} // namespace tav
