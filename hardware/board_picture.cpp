// The board picture (window 25): the Pico with a live label beside every pin in use, LEDs
// for digital pins, sliders for analogue and counting inputs, tips over the pins, and the
// mouse as the other side of the inputs.
#include "hardware/hardware.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/ids.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/images.h"
#include "display/raster.h"
#include "hardware/board_picture_data.h"
#include "language/number_format.h"
#include "platform/image/jpeg_decode.h"
#include "platform/ui/ui.h"
#include "core/board_commands.h"
#include "core/settings_record.h"
#include "core/host.h"

namespace tav {
namespace {

constexpr int kPictureWidth = 193;
constexpr int kPictureHeight = 459;
constexpr size_t kMaxHoverBoxes = 64;
constexpr size_t kMaxClickBoxes = 41;
constexpr uint32_t kCanvasBack = 0xFAFAFA;

constexpr uint32_t kOutputLed = 0xFF1E1E;  // RGB(255, 30, 30)
constexpr uint32_t kInputLed = 0x00FF3C;   // RGB(0, 255, 60)
constexpr uint32_t kPwmLed = 0xFF7800;     // RGB(255, 120, 0)

// The label font: one of the built-in bitmap fonts, enlarged by a whole factor, chosen for
// the point size the picture's scale asks for.
struct LabelFont {
  const FontRecord* font = nullptr;
  int scale = 1;
  int cellW = 6, cellH = 8;
};

LabelFont FontForPoints(int points) {
  // Candidates from small to large: font number, scale. Fonts 1 and 4 carry Latin-1 (the
  // degree sign); font 7 is kept for the smallest pictures.
  static const int kChoices[][2] = {{7, 1}, {1, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {4, 3}};
  const int pixels = int(RoundToInt64(points * 4.0 / 3.0));
  LabelFont chosen;
  for (const auto& c : kChoices) {
    const FontRecord& f = BuiltinFonts[c[0]];
    if (f.width < 1) continue;
    const int h = f.height * c[1];
    if (chosen.font && h > pixels) break;
    chosen.font = &f;
    chosen.scale = c[1];
    chosen.cellW = f.width * c[1];
    chosen.cellH = h;
  }
  return chosen;
}

int TextWidth(const LabelFont& lf, const Text& text) { return int(text.size()) * lf.cellW; }

// Draws text one cell per character; a degree sign that the font lacks becomes a small
// ring at the top of its cell.
void DrawLabelText(Image& image, int x, int y, const Text& text, const LabelFont& lf,
                   uint32_t colour) {
  if (!lf.font) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int cx = x + int(i) * lf.cellW;
    const char16_t c = text[i];
    const int code = c;
    if (code >= lf.font->firstChar && code < lf.font->firstChar + lf.font->charCount) {
      DrawFontRecordText(image, cx, y, std::u16string_view(&text[i], 1), *lf.font, lf.scale,
                         colour);
    } else if (c == u'\u00b0') {
      const int r = std::max(1, lf.cellW / 4);
      RasterBoxBorder(image, cx + 1, y + 1, 2 * r + 1, 2 * r + 1, 1, colour);
    }
  }
}

enum class Indicator { None, Led, RoundLed, Slider };

struct PinLabel {
  int id = 0;        // GP number, or 100 + physical pin
  int clickGp = -1;  // the GP whose click box this label records (-1 none)
  double x = 0, y = 0; // the pin's place on the canvas
  bool leftSide = true;
  Text text;
  uint32_t fore = 0x141414, back = 0xFFFFFF;
  Indicator indicator = Indicator::None;
  uint32_t led = 0;
  double fraction = 0;
  // Laid out:
  int left = 0, top = 0, width = 0, height = 0;
  int sliderLeft = 0, sliderRight = 0;
};

// The placing of the picture on the canvas.
struct PictureFrame {
  int canvasW = 0, canvasH = 0;
  double scale = 1;
  int left = 0, top = 0, width = 0, height = 0;
  LabelFont font;
  double X(double u) const { return left + u * scale; }
  double Y(double v) const { return top + v * scale; }
};

// What the last drawing showed, so a drawing that would show the same is skipped: the
// canvas, the picture, the labels (shared with the painter of that drawing) and the tip.
struct ShownDrawing {
  bool valid = false;
  int canvasW = 0, canvasH = 0, number = -1;
  std::shared_ptr<const std::vector<PinLabel>> labels;
  Text tipText;
  int tipLeft = 0, tipTop = 0;
};
ShownDrawing Shown;

// What a pin's label is made from.
struct PinLabelInputs {
  int64_t mode = 0, level = 0, intType = 0, isServo = 0;
  double volts = 0, duty = 0, servoPos = 0;
  Text name, owner;
  bool operator==(const PinLabelInputs&) const = default;
};

// Everything the last complete drawing was made from. A drawing from the same is known to
// come out the same (the same boxes, nothing new to paint), so it is answered from here
// without laying out the labels again. Only drawings without a tip, a counting input or a
// label sticking out of the canvas are kept (those depend on more than this).
struct DrawingInputs {
  bool valid = false;
  int canvasW = 0, canvasH = 0, number = -1;
  const FontRecord* font = nullptr;
  int fontScale = 0, cellW = 0, cellH = 0;
  bool showUnused = false;
  std::array<int, kSettingsPinCount> ledColours{};
  std::array<int, 41> physToGp{};
  std::array<PinLabelInputs, kPinCount> pins;
  std::vector<PinHoverBox> hoverBoxes;
  std::vector<PinClickBox> clickBoxes;
};
DrawingInputs LastInputs;

void ReadPinLabelInputs(const PinRecord& pin, PinLabelInputs& in) {
  in.mode = pin.PinMode;
  in.level = pin.PinLevel;
  in.intType = pin.PinIntType;
  in.isServo = pin.PinIsServo;
  in.volts = pin.PinVolts;
  in.duty = pin.PinDuty;
  in.servoPos = pin.PinServoPos;
  in.name = pin.PinName;
  in.owner = pin.PinOwner;
}

bool SameText(const Text& a, const Text& b) {
  return a.size() == b.size() && (a.empty() || a == b);
}

bool SamePinLabelInputs(const PinRecord& pin, const PinLabelInputs& in) {
  return in.mode == pin.PinMode && in.level == pin.PinLevel && in.intType == pin.PinIntType &&
         in.isServo == pin.PinIsServo && in.volts == pin.PinVolts && in.duty == pin.PinDuty &&
         in.servoPos == pin.PinServoPos && SameText(in.name, pin.PinName) &&
         SameText(in.owner, pin.PinOwner);
}

// True when a drawing now would be made from what the last complete one was.
bool SameInputsAsLast(const PictureFrame& frame, int number) {
  const DrawingInputs& in = LastInputs;
  if (!in.valid || in.canvasW != frame.canvasW || in.canvasH != frame.canvasH ||
      in.number != number || in.font != frame.font.font || in.fontScale != frame.font.scale ||
      in.cellW != frame.font.cellW || in.cellH != frame.font.cellH ||
      in.showUnused != Settings.Board.ShowUnusedPinNames ||
      in.ledColours != Settings.Board.PinLedColourTable ||
      !std::equal(in.physToGp.begin(), in.physToGp.end(), PhysToGp))
    return false;
  for (int gp = 0; gp < kPinCount; ++gp)
    if (!SamePinLabelInputs(PinTable[gp], in.pins[size_t(gp)])) return false;
  return true;
}

void RememberInputs(const PictureFrame& frame, int number) {
  DrawingInputs& in = LastInputs;
  in.valid = true;
  in.canvasW = frame.canvasW;
  in.canvasH = frame.canvasH;
  in.number = number;
  in.font = frame.font.font;
  in.fontScale = frame.font.scale;
  in.cellW = frame.font.cellW;
  in.cellH = frame.font.cellH;
  in.showUnused = Settings.Board.ShowUnusedPinNames;
  in.ledColours = Settings.Board.PinLedColourTable;
  std::copy(std::begin(PhysToGp), std::end(PhysToGp), in.physToGp.begin());
  for (int gp = 0; gp < kPinCount; ++gp) ReadPinLabelInputs(PinTable[gp], in.pins[size_t(gp)]);
  in.hoverBoxes = BoardPicture.HoverBoxes;
  in.clickBoxes = BoardPicture.ClickBoxes;
}

// The skip rule: what a drawing shows is its canvas, picture, label texts, LED colours,
// slider places, label places and tip.
bool ShowsTheSame(int canvasW, int canvasH, int number, const std::vector<PinLabel>& labels,
                  const Text& tipText, int tipLeft, int tipTop) {
  const ShownDrawing& s = Shown;
  if (!s.valid || s.canvasW != canvasW || s.canvasH != canvasH || s.number != number ||
      s.labels->size() != labels.size() || s.tipText != tipText)
    return false;
  if (!tipText.empty() && (s.tipLeft != tipLeft || s.tipTop != tipTop)) return false;
  for (size_t i = 0; i < labels.size(); ++i) {
    const PinLabel& a = labels[i];
    const PinLabel& b = (*s.labels)[i];
    if (a.text != b.text || a.led != b.led || a.left != b.left || a.top != b.top ||
        RoundToInt64(a.fraction * 1e6) != RoundToInt64(b.fraction * 1e6))
      return false;
  }
  return true;
}

void ForgetShownDrawing() {
  Shown = ShownDrawing();
  LastInputs.valid = false;
}

bool AnyCountingPin() {
  for (const PinRecord& pin : PinTable)
    if (pin.PinMode == kPinCounting) return true;
  return false;
}
// The board picture scaled to the canvas, kept while the size and the picture stay.
Image ScaledPicture;
int ScaledFrom = -1;
int ScaledWidth = 0, ScaledHeight = 0;
// Set while a drawing widens window 25, so the drawing inside does not widen it again.
bool Widening = false;

// The places of the GP pins, each pin's physical number looked up once per layout.
struct PinPlaces {
  int physical[kPinCount] = {};
  PinPlaces() {
    for (int p = 40; p >= 1; --p) // the lowest physical pin wins, as in PhysicalPinOf
      if (PhysToGp[p] >= 0 && PhysToGp[p] < kPinCount) physical[PhysToGp[p]] = p;
  }
  int Place(int gp, double& u, double& v) const {
    return gp == 25 ? PinPicturePosition(gp, u, v)
                    : PhysicalPinPicturePosition(physical[gp], u, v);
  }
};

// "GP7": appended without a temporary text.
void AppendGpName(Text& text, int gp) {
  char16_t name[4] = {u'G', u'P', char16_t(u'0' + gp / 10), char16_t(u'0' + gp % 10)};
  if (gp < 10) name[2] = name[3];
  text.append(name, gp < 10 ? 3 : 4);
}

uint32_t BaseLedColour(int gp, uint32_t standard) {
  const int chosen = Settings.Board.PinLedColourTable[size_t(gp)];
  return chosen >= 0 ? uint32_t(chosen) & 0xFFFFFF : standard;
}

// The built-in pictures not decoded yet (runtime images 0 and 1): decoding waits for the
// first drawing whose pixels something reads.
bool PicturePending[2] = {false, false};

bool PictureAvailable(int number) { return PicturePending[number] || ImageExists(number); }

// Decodes built-in picture number into its runtime image when it still waits.
void DecodeBoardPicture(int number) {
  if (!PicturePending[number]) return;
  PicturePending[number] = false;
  const unsigned char* data = number == 0 ? PicoBoardJpeg : PicoWBoardJpeg;
  const size_t size = number == 0 ? PicoBoardJpegSize : PicoWBoardJpegSize;
  Image decoded;
  if (!DecodeJpeg(data, size, decoded)) {
    FreeImage(number);
    return;
  }
  Image* image = CreateImage(number, decoded.Width, decoded.Height);
  if (image) *image = std::move(decoded);
}

// The picture to show: the Pico W's on a WebMite board when it exists, else the Pico's.
int PictureNumber() {
  if (IsWebMiteBoard && PictureAvailable(1)) return 1;
  if (PictureAvailable(0)) return 0;
  return -1;
}

void BuildLabels(const PictureFrame& frame, const PinPlaces& places,
                 std::vector<PinLabel>& labels) {
  labels.clear();
  labels.reserve(kMaxHoverBoxes);
  auto place = [&](PinLabel& l, double u, double v) {
    l.x = frame.X(u);
    l.y = frame.Y(v);
    l.leftSide = u < 96.5;
  };
  // Power pins.
  for (int pin = 1; pin <= 40; ++pin) {
    const std::u16string_view name = PowerPinNameView(pin);
    if (name.empty()) continue;
    PinLabel l;
    l.id = 100 + pin;
    double u = 0, v = 0;
    PhysicalPinPicturePosition(pin, u, v);
    place(l, u, v);
    l.text = name;
    if (name == u"GND") {
      l.fore = 0x282828;
      l.back = 0xD7D7D7;
    } else if (name == u"RUN" || name == u"3V3_EN" || name == u"ADC_VREF") {
      l.fore = 0x1E326E;
      l.back = 0xE1EBFA;
    } else {
      l.fore = 0x8C1414;
      l.back = 0xFFE1E1;
    }
    labels.push_back(std::move(l));
  }
  // Pins in use.
  for (int gp = 0; gp < kPinCount; ++gp) {
    const PinRecord& pin = PinTable[gp];
    double u = 0, v = 0;
    if (pin.PinMode < kPinDigitalOut || pin.PinMode > kPinCounting) continue;
    if (!places.Place(gp, u, v)) continue;
    PinLabel l;
    l.id = gp;
    l.clickGp = gp;
    place(l, u, v);
    std::u16string_view kind;
    Text kindText, value; // kind names the owner or counting mode: kindText holds it
    switch (pin.PinMode) {
    case kPinDigitalOut:
      kind = u" - Output";
      l.indicator = Indicator::Led;
      l.led = PinLedColour(gp, kOutputLed, double(pin.PinLevel));
      break;
    case kPinDigitalIn:
      kind = pin.PinIntType ? u" - Interrupt" : u" - Input";
      l.indicator = Indicator::RoundLed;
      l.led = PinLedColour(gp, kInputLed, double(pin.PinLevel));
      break;
    case kPinAnalogIn:
      kind = u" - Analog";
      value = FixedText(pin.PinVolts, 2) + u"V";
      l.indicator = Indicator::Slider;
      l.fraction = pin.PinVolts / 3.3;
      break;
    case kPinPwm:
      l.indicator = Indicator::Led;
      if (pin.PinIsServo) {
        kind = u" - Servo";
        value = FixedText(pin.PinServoPos * 0.9 + 90, 0) + u"\u00b0";
        l.led = PinLedColour(gp, kPwmLed, pin.PinServoPos / 240 + 0.5);
      } else {
        kind = u" - PWM";
        value = FixedText(pin.PinDuty, 0) + u"%";
        l.led = PinLedColour(gp, kPwmLed, pin.PinDuty / 100);
      }
      break;
    case kPinOwned: {
      kindText = u" - " + PinModeName(gp); // the owner, "RESERVED" when it has none
      kind = kindText;
      l.fore = 0x14286E;
      l.back = 0xE1EEFF;
      if (pin.PinOwner.compare(0, 3, u"PIO") == 0) {
        l.indicator = Indicator::Led;
        l.led = PinLedColour(gp, kOutputLed, double(pin.PinLevel));
      }
      break;
    }
    case kPinCounting:
      kindText = u" - " + CountingModeName(gp);
      kind = kindText;
      value = CountingValueText(gp);
      l.indicator = Indicator::Slider;
      l.fraction = pin.PinVolts / 3.3;
      break;
    default: break;
    }
    if (!pin.PinName.empty())
      l.text = pin.PinMode == kPinOwned ? pin.PinName + u"  (" + PinModeName(gp) + u")"
                                        : pin.PinName;
    else {
      AppendGpName(l.text, gp);
      l.text += kind;
    }
    if (!value.empty()) l.text.append(u"  ").append(value);
    labels.push_back(std::move(l));
  }
  // The names of unused pins.
  if (Settings.Board.ShowUnusedPinNames) {
    for (int gp = 0; gp < kPinCount; ++gp) {
      if (PinTable[gp].PinMode != kPinOff || gp == 23 || gp == 24 || gp == 25) continue;
      double u = 0, v = 0;
      if (!places.Place(gp, u, v)) continue;
      PinLabel l;
      l.id = gp;
      place(l, u, v);
      AppendGpName(l.text, gp);
      l.fore = 0x828282;
      l.back = 0xF4F4F4;
      labels.push_back(std::move(l));
    }
  }
}

// Places a label beside its pin: left of a pin on the left edge, right of one on the right.
void LayoutLabel(const PictureFrame& frame, PinLabel& l) {
  const LabelFont& lf = frame.font;
  const int pad = 3;
  l.height = lf.cellH + 4;
  const int led = lf.cellH - 2;
  const int sliderW = 5 * l.height;
  int w = pad + TextWidth(lf, l.text) + pad;
  if (l.indicator == Indicator::Led || l.indicator == Indicator::RoundLed) w += led + pad;
  if (l.indicator == Indicator::Slider) w += sliderW + pad;
  l.width = w;
  const double gap = 16 * frame.scale;
  l.left = l.leftSide ? int(RoundToInt64(l.x - gap)) - w : int(RoundToInt64(l.x + gap));
  l.top = int(RoundToInt64(l.y - l.height / 2.0));
  if (l.indicator == Indicator::Slider) {
    const int trackLeft = l.left + w - pad - sliderW;
    l.sliderLeft = trackLeft + 4;
    l.sliderRight = trackLeft + sliderW - 4;
  }
}

void DrawLabel(Image& image, const PictureFrame& frame, const PinLabel& l) {
  const LabelFont& lf = frame.font;
  const int pad = 3;
  RasterFillRect(image, l.left, l.top, l.width, l.height, l.back);
  RasterBoxBorder(image, l.left, l.top, l.width, l.height, 1, 0x828282);
  int x = l.left + pad;
  const int led = lf.cellH - 2;
  if (l.indicator == Indicator::Led) {
    const int y = l.top + (l.height - led) / 2;
    RasterFillRect(image, x, y, led, led, l.led);
    RasterBoxBorder(image, x, y, led, led, 1, 0x282828);
    x += led + pad;
  } else if (l.indicator == Indicator::RoundLed) {
    const int r = led / 2;
    const int cx = x + r, cy = l.top + l.height / 2;
    RasterFillEllipse(image, cx, cy, r, r, l.led);
    RasterEllipseBand(image, cx, cy, r, r, r, r, 0x282828);
    x += led + pad;
  }
  DrawLabelText(image, x, l.top + 2, l.text, lf, l.fore);
  if (l.indicator == Indicator::Slider) {
    const int sliderW = 5 * l.height;
    const int trackLeft = l.left + l.width - pad - sliderW;
    RasterFillRect(image, trackLeft, l.top + 2, sliderW, l.height - 4, 0xEBEBEB);
    const int barY = l.top + l.height / 2 - 2;
    const int barW = l.sliderRight - l.sliderLeft;
    RasterFillRect(image, l.sliderLeft, barY, barW, 4, 0xA0A0A0);
    const double f = std::clamp(l.fraction, 0.0, 1.0);
    const int filled = int(RoundToInt64(barW * f));
    RasterFillRect(image, l.sliderLeft, barY, filled, 4, 0x00963C);
    const int knobX = l.sliderLeft + filled - 3;
    RasterFillRect(image, knobX, l.top + 3, 7, l.height - 6, 0xFFFFFF);
    RasterBoxBorder(image, knobX, l.top + 3, 7, l.height - 6, 1, 0x3C3C3C);
  }
}

bool Inside(int x, int y, int left, int right, int top, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// The rest-time rule of the tips: the mouse inside a hover box of the pin that has been
// the hovered one for at least a second.
int TipPin() {
  if (!Settings.Board.PinHoverTipsOption || !BoardPicture.MouseOver) return -1;
  if (BoardPicture.HoveredPin < 0 || NowMs() - BoardPicture.HoverSince < 1000) return -1;
  for (const PinHoverBox& b : BoardPicture.HoverBoxes)
    if (b.Id == BoardPicture.HoveredPin &&
        Inside(BoardPicture.MouseX, BoardPicture.MouseY, b.Left, b.Right, b.Top, b.Bottom))
      return b.Id;
  return -1;
}

struct TipBox {
  std::vector<Text> lines;
  int left = 0, top = 0, width = 0, height = 0;
};

// Where the tip goes: right of and below the mouse, turned left or up at the canvas's edges.
TipBox LayoutTip(const Text& text, const PictureFrame& frame, const LabelFont& lf) {
  TipBox tip;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(u'\n', start);
    tip.lines.push_back(text.substr(start, end == Text::npos ? Text::npos : end - start));
    if (end == Text::npos) break;
    start = end + 1;
  }
  int widest = 0;
  for (const Text& line : tip.lines) widest = std::max(widest, TextWidth(lf, line));
  tip.width = widest + 12;
  tip.height = int(tip.lines.size()) * lf.cellH + 8;
  const int mx = BoardPicture.MouseX, my = BoardPicture.MouseY;
  tip.left = mx + 16;
  tip.top = my + 18;
  if (tip.left + tip.width > frame.canvasW) tip.left = mx - 4 - tip.width;
  if (tip.top + tip.height > frame.canvasH) tip.top = frame.canvasH - tip.height;
  tip.left = std::max(0, tip.left);
  tip.top = std::max(0, tip.top);
  return tip;
}

void DrawTip(Image& image, const TipBox& tip, const LabelFont& lf) {
  RasterFillRect(image, tip.left + 2, tip.top + 2, tip.width, tip.height, 0xC8C8C8);
  RasterFillRect(image, tip.left, tip.top, tip.width, tip.height, 0xFFFFE1);
  RasterBoxBorder(image, tip.left, tip.top, tip.width, tip.height, 1, 0x6E6E6E);
  for (size_t i = 0; i < tip.lines.size(); ++i)
    DrawLabelText(image, tip.left + 6, tip.top + 4 + int(i) * lf.cellH, tip.lines[i], lf,
                  i == 0 ? 0x002878 : 0x141414);
}

// The picture scaled to the frame's size (bilinear), kept for the next drawings.
const Image& ScaledBoardPicture(int number, int width, int height) {
  if (number == ScaledFrom && width == ScaledWidth && height == ScaledHeight)
    return ScaledPicture;
  if (number == 0 || number == 1) DecodeBoardPicture(number);
  const Image* source = FindImage(number);
  ScaledPicture = MakeImage(width, height, kCanvasBack);
  ScaledFrom = number;
  ScaledWidth = width;
  ScaledHeight = height;
  if (!source || source->Width < 1 || source->Height < 1 || width < 1 || height < 1)
    return ScaledPicture;
  for (int y = 0; y < height; ++y) {
    const double sy = std::clamp((y + 0.5) * source->Height / height - 0.5, 0.0,
                                 double(source->Height - 1));
    const int y0 = FloorToInt32(sy), y1 = std::min(y0 + 1, source->Height - 1);
    const double fy = sy - y0;
    for (int x = 0; x < width; ++x) {
      const double sx = std::clamp((x + 0.5) * source->Width / width - 0.5, 0.0,
                                   double(source->Width - 1));
      const int x0 = FloorToInt32(sx), x1 = std::min(x0 + 1, source->Width - 1);
      const double fx = sx - x0;
      const uint32_t p00 = ImagePixel(*source, x0, y0), p10 = ImagePixel(*source, x1, y0);
      const uint32_t p01 = ImagePixel(*source, x0, y1), p11 = ImagePixel(*source, x1, y1);
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const double top = ((p00 >> shift) & 255) * (1 - fx) + ((p10 >> shift) & 255) * fx;
        const double bottom = ((p01 >> shift) & 255) * (1 - fx) + ((p11 >> shift) & 255) * fx;
        out |= uint32_t(RoundToInt32(top * (1 - fy) + bottom * fy)) << shift;
      }
      ScaledPicture.Pixels[size_t(y) * size_t(width) + size_t(x)] = out;
    }
  }
  return ScaledPicture;
}

// Widens window 25 so that labels sticking out of the canvas fit; true when it did.
bool WidenForOverhang(int overhang) {
  if (overhang <= 0 || Widening) return false;
  if (GadgetWindow(GadgetBoardPicture) != WindowPicoPicture) return false;
  int desktop = 0;
  for (const UiRect& r : MonitorRects()) desktop = std::max(desktop, r.Width);
  const int current = WindowWidth(WindowPicoPicture);
  int wanted = current + 2 * overhang + 8;
  if (desktop > 0) wanted = std::min(wanted, desktop - 40);
  if (wanted <= current) return false;
  const int height = WindowHeight(WindowPicoPicture);
  ResizeWindow(WindowPicoPicture, UiKeep, UiKeep, wanted, UiKeep);
  if (GadgetExists(GadgetPicturePanel)) ResizeGadget(GadgetPicturePanel, 0, 0, wanted, height);
  if (GadgetExists(GadgetPictureHint))
    ResizeGadget(GadgetPictureHint, 272, 4, std::max(0, wanted - 272), 18);
  ResizeGadget(GadgetBoardPicture, 0, 28, wanted, std::max(0, height - 28));
  Widening = true;
  DrawPicoPicture();
  Widening = false;
  return true;
}

} // namespace

uint32_t ScaleColour(uint32_t colour, double factor) {
  const double f = std::clamp(factor, 0.0, 1.0);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= uint32_t(RoundToInt32(((colour >> shift) & 255) * f)) << shift;
  return out;
}

uint32_t PinLedColour(int gp, uint32_t standard, double level) {
  if (gp < 0 || gp >= kPinCount) return ScaleColour(standard, 0.28 + 0.72 * level);
  return ScaleColour(BaseLedColour(gp, standard), 0.28 + 0.72 * level);
}

void LoadBoardPictures() {
  DeferBoardPictures();
  DecodeBoardPicture(0);
  DecodeBoardPicture(1);
}

void DeferBoardPictures() {
  PicturePending[0] = PicturePending[1] = true;
  ScaledFrom = -1;
  ForgetShownDrawing();
}

namespace {
// The Pico's own LED (GP25) lights in the picture while the pin drives it high, in the
// colour its label shows. (On a Pico W the LED belongs to the WiFi chip, which programs
// cannot drive: picture 1 never lights it.)
// The colour the LED shows now, -1 while it is dark.
int64_t OnBoardLedColour() {
  const PinRecord& pin = PinTable[25];
  const bool drives = pin.PinMode == kPinDigitalOut ||
                      (pin.PinMode == kPinOwned && pin.PinOwner.compare(0, 3, u"PIO") == 0);
  if (!drives || pin.PinLevel <= 0) return -1;
  return PinLedColour(25, kOutputLed, 1.0);
}

void DrawOnBoardLed(Image& image, const PictureFrame& frame, uint32_t lit) {
  auto box = [&](double u0, double v0, double u1, double v1, uint32_t colour) {
    const int x0 = int(RoundToInt64(frame.X(u0))), y0 = int(RoundToInt64(frame.Y(v0)));
    const int x1 = int(RoundToInt64(frame.X(u1))), y1 = int(RoundToInt64(frame.Y(v1)));
    RasterFillRect(image, x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0), colour);
  };
  box(42, 51.5, 56, 60.5, ScaleColour(lit, 0.55)); // the glow around the lens
  box(46, 53.5, 52, 58.5, lit);
}
} // namespace

void DrawPicoPicture() {
  if (!GadgetExists(GadgetBoardPicture)) return;
  PictureFrame frame;
  frame.canvasW = GadgetWidth(GadgetBoardPicture);
  frame.canvasH = GadgetHeight(GadgetBoardPicture);
  if (frame.canvasW < 1 || frame.canvasH < 1) return;
  frame.scale = std::max(0.1, std::min(frame.canvasW / 463.0, (frame.canvasH - 10) / 459.0));
  frame.width = int(RoundToInt64(kPictureWidth * frame.scale));
  frame.height = int(RoundToInt64(kPictureHeight * frame.scale));
  frame.left = (frame.canvasW - frame.width) / 2;
  frame.top = (frame.canvasH - frame.height) / 2;
  const int points = std::clamp(int(RoundToInt64(frame.scale * 8)), 5, 36);
  frame.font = FontForPoints(points);
  const int number = PictureNumber();

  // Made from what the last drawing was made from: the same boxes, the same pixels.
  BoardPictureState& state = BoardPicture;
  if (!Widening && SameInputsAsLast(frame, number)) {
    state.HoverBoxes = LastInputs.hoverBoxes;
    state.ClickBoxes = LastInputs.clickBoxes;
    if (TipPin() < 0) {
      state.TipShown = 0;
      return;
    }
  }
  LastInputs.valid = false;

  auto made = std::make_shared<std::vector<PinLabel>>();
  std::vector<PinLabel>& labels = *made;
  const PinPlaces places;
  BuildLabels(frame, places, labels);
  int lowest = 0, highest = frame.canvasW;
  for (PinLabel& l : labels) {
    LayoutLabel(frame, l);
    lowest = std::min(lowest, l.left);
    highest = std::max(highest, l.left + l.width);
  }
  const int overhang = std::max(-lowest, highest - frame.canvasW);
  if (WidenForOverhang(overhang)) return;

  // The boxes of this drawing: labels first, then the bare pads of unused pins.
  state.HoverBoxes.clear();
  state.ClickBoxes.clear();
  for (const PinLabel& l : labels) {
    if (state.HoverBoxes.size() < kMaxHoverBoxes)
      state.HoverBoxes.push_back({l.id, l.left, l.left + l.width, l.top, l.top + l.height});
    if (l.clickGp >= 0 && state.ClickBoxes.size() < kMaxClickBoxes)
      state.ClickBoxes.push_back({l.clickGp, l.indicator == Indicator::Slider ? 1 : 0,
                                  l.sliderLeft, l.sliderRight, l.left, l.left + l.width, l.top,
                                  l.top + l.height});
  }
  for (int gp = 0; gp < kPinCount && state.HoverBoxes.size() < kMaxHoverBoxes; ++gp) {
    double u = 0, v = 0;
    if (PinTable[gp].PinMode != kPinOff || gp == 23 || gp == 24) continue;
    if (!places.Place(gp, u, v)) continue;
    state.HoverBoxes.push_back({gp, int(RoundToInt64(frame.X(u - 7))),
                                int(RoundToInt64(frame.X(u + 7))),
                                int(RoundToInt64(frame.Y(v - 5))),
                                int(RoundToInt64(frame.Y(v + 5)))});
  }

  // The tip, when the mouse has rested on a pin.
  state.TipShown = 0;
  const int tipPin = TipPin();
  TipBox tip;
  const LabelFont tipFont = FontForPoints(9);
  Text tipText;
  if (tipPin >= 0) {
    state.TipShown = 1;
    tipText = PinTipText(tipPin);
    if (!tipText.empty()) tip = LayoutTip(tipText, frame, tipFont);
  }
  if (tipPin < 0 && overhang <= 0 && !AnyCountingPin())
    RememberInputs(frame, number);

  // Skip the drawing when it would show what the canvas shows already.
  if (ShowsTheSame(frame.canvasW, frame.canvasH, number, labels, tipText, tip.left, tip.top))
    return;
  Shown.valid = true;
  Shown.canvasW = frame.canvasW;
  Shown.canvasH = frame.canvasH;
  Shown.number = number;
  Shown.labels = made;
  Shown.tipText = tipText;
  Shown.tipLeft = tip.left;
  Shown.tipTop = tip.top;

  // The pixels are painted when the canvas shows them (at once in the GUI; in a run
  // without windows only when something reads the picture), from what holds now.
  const int64_t onBoardLed = number == 0 ? OnBoardLedColour() : -1;
  std::shared_ptr<const std::vector<PinLabel>> painted = made;
  SetGadgetImageLater(GadgetBoardPicture, [frame, labels = std::move(painted), tip, tipFont,
                                           hasTip = !tipText.empty(), number, onBoardLed] {
    Image image = MakeImage(frame.canvasW, frame.canvasH, kCanvasBack);
    const bool pictured = number >= 0 && PictureAvailable(number) &&
                          (DecodeBoardPicture(number), ImageExists(number));
    if (pictured) {
      RasterBlit(image, ScaledBoardPicture(number, frame.width, frame.height), frame.left,
                 frame.top);
    } else {
      RasterFillRect(image, frame.left, frame.top, frame.width, frame.height, 0x008C46);
      const Text missing = u"Pico.jpg missing";
      DrawLabelText(image, frame.left + (frame.width - TextWidth(frame.font, missing)) / 2,
                    frame.top + frame.height / 2 - frame.font.cellH / 2, missing, frame.font,
                    0xFFFFFF);
    }
    if (onBoardLed >= 0) DrawOnBoardLed(image, frame, uint32_t(onBoardLed));
    for (const PinLabel& l : *labels) DrawLabel(image, frame, l);
    if (hasTip) DrawTip(image, tip, tipFont);
    return image;
  });
  ++state.Drawings;
}

void ResetBoardPictureState() {
  BoardPicture = BoardPictureState();
  ForgetShownDrawing();
  Widening = false;
}

void BoardPictureTimerTick() {
  RefreshStalePinViews();
  if (BoardPicture.TipShown || !Settings.Board.PinHoverTipsOption) return;
  if (TipPin() >= 0) DrawPicoPicture();
}

void HandleBoardPictureMouse(const WindowEvent& event) {
  BoardPictureState& state = BoardPicture;
  const int x = event.X, y = event.Y;
  switch (event.Type) {
  case EventType::MouseLeave:
    state.MouseOver = 0;
    state.HoveredPin = -1;
    if (state.TipShown) DrawPicoPicture();
    return;
  case EventType::MouseEnter:
  case EventType::MouseMove: {
    state.MouseX = x;
    state.MouseY = y;
    state.MouseOver = 1;
    int hovered = -1;
    for (const PinHoverBox& b : state.HoverBoxes)
      if (Inside(x, y, b.Left, b.Right, b.Top, b.Bottom)) {
        hovered = b.Id;
        break;
      }
    if (hovered != state.HoveredPin) {
      state.HoveredPin = hovered;
      state.HoverSince = NowMs();
    }
    if (state.TipShown || (Settings.Board.PinHoverTipsOption && hovered >= 0 &&
                           NowMs() - state.HoverSince > 999))
      DrawPicoPicture();
    if (DraggedPin >= 0) {
      if (IsLeftMouseButtonDown() || GadgetHasMouseCapture(GadgetBoardPicture))
        SetPinVoltageFromSlider(DraggedPin, x);
      else
        DraggedPin = -1;
    }
    return;
  }
  case EventType::LeftButtonDown:
  case EventType::LeftDoubleClick: // the toolkit's name for a second press made quickly
    for (const PinClickBox& b : state.ClickBoxes) {
      if (!Inside(x, y, b.Left, b.Right, b.Top, b.Bottom)) continue;
      PinRecord& pin = PinTable[b.Gp];
      if (pin.PinMode == kPinAnalogIn || pin.PinMode == kPinCounting) {
        DraggedPin = b.Gp;
        if (b.HasSlider && x >= b.SliderLeft && x <= b.SliderRight)
          SetPinVoltageFromSlider(b.Gp, x);
      } else if (pin.PinMode == kPinDigitalIn) {
        const int64_t old = pin.PinLevel;
        pin.PinLevel = old ? 0 : 1;
        PinChangeInterrupt(b.Gp, old, pin.PinLevel);
        RefreshPinViews();
      }
      return;
    }
    return;
  case EventType::LeftButtonUp: DraggedPin = -1; return;
  case EventType::RightButtonDown:
    for (const PinClickBox& b : state.ClickBoxes) {
      if (!Inside(x, y, b.Left, b.Right, b.Top, b.Bottom)) continue;
      const int64_t use = PinTable[b.Gp].PinMode;
      uint32_t standard = 0;
      if (use == kPinDigitalOut) standard = kOutputLed;
      else if (use == kPinDigitalIn) standard = kInputLed;
      else if (use == kPinPwm) standard = kPwmLed;
      else return;
      const int chosen = ColorRequester(int(BaseLedColour(b.Gp, standard)));
      if (chosen < 0) return;
      Settings.Board.PinLedColourTable[size_t(b.Gp)] = chosen & 0xFFFFFF;
      DrawPicoPicture();
      Host.SetStatusText(u"GP" + DecimalText(b.Gp) +
                    u" LED colour changed (Options > Reset Pin Colours to undo)");
      return;
    }
    return;
  default: return;
  }
}

// Analogue and counting inputs: the slider of the pin's label sets its voltage.
void SetPinVoltageFromSlider(int gp, double x) {
  for (const PinClickBox& b : BoardPicture.ClickBoxes) {
    if (b.Gp != gp || !b.HasSlider || b.SliderRight <= b.SliderLeft) continue;
    const double fraction =
        std::clamp((x - b.SliderLeft) / double(b.SliderRight - b.SliderLeft), 0.0, 1.0);
    PinTable[gp].PinVolts = double(RoundToInt64(fraction * 330)) / 100;
    RefreshPinViews();
    return;
  }
}

} // namespace tav
