// Servos: SERVO turns the PWM outputs of one channel into servo signals, and the Servos
// window draws each servo pin as a half dial with its horn, in cells of 300 x 190.
#include "hardware/servos.h"

#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/raster.h"
#include "hardware/hardware.h"
#include "interpreter/expression.h"
#include "language/number_format.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

constexpr char16_t kPositionExpected[] = u"Expected , and a position";
constexpr int kBand = 28;                   // the "Always On Top" band above the canvas
constexpr int kCellWidth = 300, kCellHeight = 190;
constexpr int kEmptyWidth = 530, kEmptyHeight = 88;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kBack = 0xFAFAFA, kHint = 0x5A5A5A, kDial = 0xE8ECF5;
constexpr uint32_t kMajorTick = 0x3C3C3C, kMinorTick = 0x8C8C8C, kHorn = 0xDC5A00;
constexpr uint32_t kHub = 0x3C3C3C, kName = 0x141414, kReadout = 0xC85000;

// The size window 6 was last asked to take: a window manager that keeps another size
// must not make every redraw ask again (each answer is a new size event).
int RequestedWidth = -1, RequestedHeight = -1;

Text Decimal(int64_t n) { return FormatNumber(double(n)); }

bool IsServoPin(int gp) {
  return PinTable[gp].PinMode == kPinPwm && PinTable[gp].PinIsServo != 0;
}

// The pulse of a position, in ms: 1.5 at the centre, 0.8 to 2.2 at the ends.
double PulseMs(double position) { return position * 0.7 / 120 + 1.5; }

const FontRecord& LabelFont() { return BuiltinFonts[1]; }

// On the window's background, so that a horn pointing below the dial never crosses the
// letters.
void CentredText(Image& image, int cx, int y, const Text& text, uint32_t colour) {
  const int width = int(text.size()) * std::max(1, int(LabelFont().width));
  RasterFillRect(image, cx - width / 2 - 2, y, width + 4, LabelFont().height, kBack);
  DrawFontRecordText(image, cx - width / 2, y, text, LabelFont(), 1, colour);
}

// A point at distance d from (cx, cy) in the screen direction of `degrees` (0 right,
// 90 up), rounded to the pixel.
int64_t AlongX(int cx, double d, double degrees) {
  return RoundToInt64(cx + d * std::cos(degrees * kPi / 180));
}
int64_t AlongY(int cy, double d, double degrees) {
  return RoundToInt64(cy - d * std::sin(degrees * kPi / 180));
}

void DrawDial(Image& image, int gp, int cx, int cy, int r) {
  for (int a = 0; a <= 180; a += 2)
    RasterLine(image, cx, cy, AlongX(cx, r, a), AlongY(cy, r, a), kDial);
  for (int a = 0; a <= 180; a += 15) {
    const bool major = a % 45 == 0;
    const int length = major ? 12 : 6;
    RasterLine(image, AlongX(cx, r - length, a), AlongY(cy, r - length, a), AlongX(cx, r, a),
               AlongY(cy, r, a), major ? kMajorTick : kMinorTick);
  }
  const double position = PinTable[gp].PinServoPos;
  const double angle = position * 0.9 + 90;
  const double direction = 180 - angle;
  // Five lines side by side, shifted along the axis that crosses the horn most, so that
  // no pixel between them stays empty whatever the angle.
  RasterThickLine(image, cx, cy, AlongX(cx, r - 4, direction), AlongY(cy, r - 4, direction), 5,
                  kHorn);
  RasterFillEllipse(image, cx, cy, 6, 6, kHub);

  const Text& name = PinTable[gp].PinName;
  const Text label = name.empty() ? u"GP" + Decimal(gp) : name + u" (GP" + Decimal(gp) + u")";
  CentredText(image, cx, cy + 10, label, kName);
  const Text readout = FixedText(angle, 0) + u"\u00b0   " + FixedText(PulseMs(position), 2) +
                       u" ms   pos " + FixedText(position, 0);
  CentredText(image, cx, cy + 10 + int(LabelFont().height), readout, kReadout);
}

} // namespace

// SERVO channel, a [, b]  |  SERVO channel, , b
void CmdServo(std::u16string_view arguments) {
  SetStatementText(arguments);
  const int64_t channel = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  if (channel < 0 || channel > 7) {
    RaiseError(u"SERVO channel must be 0 to 7");
    return;
  }
  if (!ExpectComma(kPositionExpected)) return;
  bool hasA = false, hasB = false;
  double a = 0, b = 0;
  if (PeekNextCode() != u',') {
    a = EvaluateNumber();
    hasA = true;
  }
  if (!ErrorPending && AcceptToken(",")) {
    b = EvaluateNumber();
    hasB = true;
  }
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  auto outOfRange = [](double p) { return !(p >= -120 && p <= 120); };
  if ((hasA && outOfRange(a)) || (hasB && outOfRange(b))) {
    RaiseError(u"SERVO position must be -120 to 120");
    return;
  }

  bool setUp = false;
  for (int gp = 0; gp < kPinCount; ++gp)
    if (PinTable[gp].PinMode == kPinPwm && PwmChannelOf(gp) == channel) setUp = true;
  if (!setUp) {
    RaiseError(u"No pin is set up for PWM channel " + Decimal(channel) + u" (SETPIN GP" +
               Decimal(2 * channel) + u", PWM)");
    return;
  }
  for (int gp = 0; gp < kPinCount; ++gp) {
    PinRecord& pin = PinTable[gp];
    if (pin.PinMode != kPinPwm || PwmChannelOf(gp) != channel) continue;
    const bool outputA = gp % 2 == 0;
    if ((outputA && !hasA) || (!outputA && !hasB)) continue;
    const double position = outputA ? a : b;
    pin.PinIsServo = 1;
    pin.PinServoPos = position;
    pin.PinDuty = PulseMs(position) / 20 * 100;
  }
  PwmFrequency[channel] = 50;
  RefreshPinViews();
}

Text PwmPinsKey() {
  Text key;
  for (int gp = 0; gp < kPinCount; ++gp)
    if (IsServoPin(gp)) key += Decimal(gp) + u":" + FixedText(PinTable[gp].PinServoPos, 1) + u"|";
  const bool canvas = GadgetExists(GadgetServoCanvas);
  key += Decimal(canvas ? GadgetWidth(GadgetServoCanvas) : 0) + u"x" +
         Decimal(canvas ? GadgetHeight(GadgetServoCanvas) : 0);
  return key;
}

void RefreshServoWindowIfChanged() {
  if (!ServosShown || !WindowExists(WindowServos)) return;
  Text key = PwmPinsKey();
  if (key == ServoLastKey) return;
  ServoLastKey = std::move(key);
  DrawServosWindow();
}

void ShowServosWindow(int show) {
  if (!WindowExists(WindowServos)) return;
  ServosShown = show ? 1 : 0;
  if (show) {
    if (GetWindowState(WindowServos) == WindowState::Minimized)
      SetWindowState(WindowServos, WindowState::Normal);
    HideWindow(WindowServos, false, false);
    RequestedWidth = RequestedHeight = -1;
    ServoLastKey.clear();
    RefreshServoWindowIfChanged();
  } else {
    HideWindow(WindowServos, true);
  }
  Host.UpdateMenuChecks();
}

void ServosWindowResized() {
  if (!WindowExists(WindowServos)) return;
  const int width = WindowWidth(WindowServos);
  const int height = std::max(1, WindowHeight(WindowServos) - kBand);
  if (GadgetExists(GadgetServoCanvas) &&
      (GadgetWidth(GadgetServoCanvas) != width || GadgetHeight(GadgetServoCanvas) != height))
    ResizeGadget(GadgetServoCanvas, 0, kBand, width, height);
  ServoLastKey.clear();
  RefreshServoWindowIfChanged();
}

void DrawServosWindow() {
  if (!WindowExists(WindowServos)) return;
  int servos = 0;
  for (int gp = 0; gp < kPinCount; ++gp)
    if (IsServoPin(gp)) ++servos;
  const int columns = std::max(1, std::min(4, servos));
  const int rows = std::max(1, (servos + columns - 1) / columns);
  const int width = servos ? kCellWidth * columns : kEmptyWidth;
  const int height = servos ? kCellHeight * rows + kBand : kEmptyHeight;
  if ((WindowWidth(WindowServos) != width || WindowHeight(WindowServos) != height) &&
      (RequestedWidth != width || RequestedHeight != height)) {
    RequestedWidth = width;
    RequestedHeight = height;
    ResizeWindow(WindowServos, UiKeep, UiKeep, width, height);
  }
  const int canvasHeight = height - kBand;
  if (GadgetExists(GadgetServoCanvas) &&
      (GadgetWidth(GadgetServoCanvas) != width || GadgetHeight(GadgetServoCanvas) != canvasHeight))
    ResizeGadget(GadgetServoCanvas, 0, kBand, width, canvasHeight);

  Image image = MakeImage(width, canvasHeight, kBack);
  if (!servos) {
    DrawFontRecordText(image, 12, 12, u"No servos yet: SETPIN pin, PWM then SERVO ch, pos",
                       LabelFont(), 1, kHint);
  } else {
    const int r = std::max(20, int(std::min(kCellWidth * 0.4, kCellHeight * 0.5)));
    int k = 0;
    for (int gp = 0; gp < kPinCount; ++gp) {
      if (!IsServoPin(gp)) continue;
      const int column = k % columns, row = k / columns;
      const int cx = column * kCellWidth + kCellWidth / 2;
      const int cy = row * kCellHeight + int(RoundToInt64(kCellHeight * 0.62));
      DrawDial(image, gp, cx, cy, r);
      ++k;
    }
  }
  SetGadgetImage(GadgetServoCanvas, image);
  // The key now stands for what was drawn (the canvas may have been resized above).
  ServoLastKey = PwmPinsKey();
}

} // namespace tav
