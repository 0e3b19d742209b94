// CAMERA OPEN, CLOSE, CAPTURE, CHANGE, TEST and REGISTER, and the scene the simulated
// camera sees: a house under a sky with a red box, colour bars, or a chosen picture.
#include "hardware/camera.h"

#include <algorithm>
#include <cstdlib>

#include "core/board_commands.h"
#include "core/clock.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/text_file.h"
#include "display/display.h"
#include "display/images.h"
#include "display/raster.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "platform/image/jpeg_encode.h"

namespace tav {

namespace {

constexpr int kCameraImage = 4; // the runtime image of the camera's frame

constexpr char16_t kOpenUsage[] =
    u"Use CAMERA OPEN XLK, PLK, HS, VS, RET, D0 [, QVGA]  or  CAMERA OPEN OV2640 | OV5640, "
    u"PWDN, DCLK, HS, VS, RET, D0";
constexpr char16_t kCaptureUsage[] = u"Use CAMERA CAPTURE [scale [, x, y]]";
constexpr char16_t kJpegUsage[] =
    u"Use CAMERA CAPTURE JPEG fname$ [, VGA | SVGA | XGA | SXGA | UXGA [, HIGH | MEDIUM | LOW]]";

// Takes the digits from the lowest four bits upwards and inserts each at the front. The unsigned
// copy makes the shift bring in zeros, so the loop also ends for negative numbers: -1 gives
// sixteen F's. The loop body runs once before the test, so 0 gives "0" and not an empty text.
Text Hex(int64_t n) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  uint64_t u = uint64_t(n);
  Text t;
  do {
    t.insert(t.begin(), digits[u & 15]);
    u >>= 4;
  } while (u);
  return t;
}

// Each part must already be 0 to 255; nothing is masked, so a larger one would spill into its
// neighbour.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// A word at the cursor when it is one of those given; otherwise the cursor stays.
Text AcceptWord(std::initializer_list<const char16_t*> words) {
  // The position is saved first because a word that does not match may be the start of a pin or an
  // expression, which the caller then parses from the same place. An empty result means either no
  // match or an error, so callers test ErrorPending as well.
  const int64_t start = ParsePosition;
  const Text word = ParseIdentifier();
  if (ErrorPending) return Text();
  for (const char16_t* w : words)
    if (word == w) return word;
  ParsePosition = start;
  return Text();
}

bool RequireOpen() {
  if (CameraState.Open) return true;
  RaiseError(u"The camera is not open (use CAMERA OPEN first)");
  return false;
}

// CAMERA OPEN [OV2640 | OV5640,] p1, p2, p3, p4, p5, D0 [, QVGA]
void CameraOpen() {
  Text sensor = AcceptWord({u"OV2640", u"OV5640"});
  if (ErrorPending) return;
  if (!sensor.empty() && !ExpectComma(kOpenUsage)) return;
  if (sensor.empty()) sensor = u"OV7670";
  // Elements 0 to 4 are the five control pins in the order of the usage text, element 5 is D0.
  int pins[6];
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && !ExpectComma(kOpenUsage)) return;
    if (AtEndOfStatement()) {
      RaiseError(kOpenUsage);
      return;
    }
    pins[i] = ParsePinArgument();
    if (ErrorPending) return;
  }
  bool qvga = false;
  if (AcceptToken(",")) {
    // For the OV2640 and OV5640 the first test already fails, so anything after D0 is a usage
    // error.
    if (sensor != u"OV7670" || ParseIdentifier() != u"QVGA") {
      // ParseIdentifier may have raised an error of its own, which is kept in place of the usage
      // text.
      if (!ErrorPending) RaiseError(kOpenUsage);
      return;
    }
    qvga = true;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (CameraState.Open) {
    RaiseError(u"The camera is already open (CAMERA CLOSE first)");
    return;
  }
  if (!IsRp2350Board) {
    if (qvga) {
      RaiseError(u"CAMERA OPEN ... QVGA needs an RP2350 board");
      return;
    }
    if (sensor != u"OV7670") {
      RaiseError(u"The " + sensor + u" needs an RP2350 board");
      return;
    }
  }
  const int d0 = pins[5];
  // The highest D0 that passes is 22, whose data pins end at GP29; 23 would need GP30.
  if (d0 + 7 > 29) {
    RaiseError(u"D0 starts eight data pins (GP" + DecimalText(d0) + u" to GP" + DecimalText(d0 + 7) +
               u"): they must all exist");
    return;
  }
  // With D0 at GP6 the data bus takes GP6 to GP13, so a control pin at GP13 is refused and one at
  // GP14 passes.
  for (int i = 0; i < 5; ++i)
    if (pins[i] >= d0 && pins[i] <= d0 + 7) {
      RaiseError(u"Pin GP" + DecimalText(pins[i]) + u" is one of the eight data pins");
      return;
    }
  static const char16_t* const ov7670[5] = {u"XLK", u"PLK", u"HS", u"VS", u"RET"};
  static const char16_t* const others[5] = {u"PWDN", u"DCLK", u"HS", u"VS", u"RET"};
  // Claiming starts only after the checks above, so an OPEN they refuse has claimed nothing.
  // CameraClose recognises the camera's pins by an owner that begins with "CAMERA ", so both sets
  // of labels must keep that prefix.
  for (int i = 0; i < 5; ++i)
    ClaimPin(pins[i], u"CAMERA " + Text(sensor == u"OV7670" ? ov7670[i] : others[i]));
  for (int i = 0; i < 8; ++i) ClaimPin(d0 + i, u"CAMERA D" + DecimalText(i));

  CameraRecord& c = CameraState;
  c.Open = 1;
  c.Sensor = sensor;
  c.TestPattern = 0;
  c.HavePrevious = 0;
  // The size chosen here governs CAPTURE and CHANGE, including the array length CHANGE asks for;
  // CAPTURE JPEG takes its size from its own table.
  const bool large = qvga || sensor != u"OV7670";
  c.Width = large ? 320 : 160;
  c.Height = large ? 240 : 120;
  ShowCameraWindow(1);
  Host.LogActivity(u"CAMERA OPEN " + sensor + u" " + DecimalText(c.Width) + u" x " +
                   DecimalText(c.Height) + u": the picture comes from the Camera window");
}

// Closing a camera that is not open raises no error, as CmdCamera does not ask for an open one
// here. The register values survive a CLOSE; ResetCamera is what clears them.
void CameraClose() {
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Both the owned mode and the owner prefix must match, so pins held by other devices keep their
  // claim.
  for (PinRecord& pin : PinTable)
    if (pin.PinMode == kPinOwned && pin.PinOwner.compare(0, 7, u"CAMERA ") == 0) {
      pin.PinMode = kPinOff;
      pin.PinOwner.clear();
    }
  RefreshPinViews();
  CameraState.Open = 0;
  CameraState.TestPattern = 0;
  CameraState.HavePrevious = 0;
  RefreshCameraStatus();
}

// CAMERA CAPTURE JPEG fname$ [, resolution [, quality]]
void CaptureJpeg() {
  const Text sensor = CameraState.Sensor;
  if (sensor == u"OV7670") {
    RaiseError(u"CAMERA CAPTURE JPEG needs an OV2640 or OV5640 camera");
    return;
  }
  Text name = EvaluateString();
  if (ErrorPending) return;
  Text resolution = u"VGA", quality = u"MEDIUM";
  if (AcceptToken(",")) {
    SkipBlanks();
    // 5MP begins with a digit, so it is no name: its three characters are taken as they are.
    if (CurrentChar() == u'5' && UpperAscii(StatementCharAt(ParsePosition + 1)) == u'M' &&
        UpperAscii(StatementCharAt(ParsePosition + 2)) == u'P' &&
        !IsNameChar(StatementCharAt(ParsePosition + 3))) {
      ParsePosition += 3;
      resolution = u"5MP";
    } else
      resolution = ParseIdentifier();
    if (ErrorPending) return;
    if (AcceptToken(",")) {
      quality = ParseIdentifier();
      if (ErrorPending) return;
    }
  }
  if (!AtEndOfStatement()) {
    RaiseError(kJpegUsage);
    return;
  }
  const bool ov5640 = sensor == u"OV5640";
  static const struct {
    const char16_t* name;
    int w, h;
    int ov2640, ov5640; // offered by each sensor
  } sizes[] = {{u"VGA", 640, 480, 1, 1},     {u"SVGA", 800, 600, 1, 0},
               {u"XGA", 1024, 768, 1, 1},    {u"SXGA", 1280, 1024, 1, 1},
               {u"UXGA", 1600, 1200, 1, 1},  {u"QXGA", 2048, 1536, 0, 1},
               {u"5MP", 2592, 1944, 0, 1}};
  int w = 0, h = 0;
  // w stays 0 both for an unknown name and for a size this sensor does not offer, such as SVGA on
  // the OV5640; the test after the loop reports either.
  for (const auto& s : sizes)
    if (resolution == s.name && (ov5640 ? s.ov5640 : s.ov2640)) {
      w = s.w;
      h = s.h;
    }
  if (w == 0) {
    RaiseError(ov5640 ? u"The OV5640's resolution is VGA, XGA, SXGA, UXGA, QXGA or 5MP"
                      : u"The OV2640's resolution is VGA, SVGA, XGA, SXGA or UXGA");
    return;
  }
  // The table holds the OV2640's 1280 x 1024; the OV5640's SXGA is 1280 x 960.
  if (ov5640 && resolution == u"SXGA") h = 960;
  // Multiplied by 10 for the encoder: HIGH gives 90, MEDIUM 70 and LOW 40.
  int level = 0;
  if (quality == u"HIGH")
    level = 9;
  else if (quality == u"MEDIUM")
    level = 7;
  else if (quality == u"LOW")
    level = 4;
  else {
    RaiseError(u"The quality is HIGH, MEDIUM or LOW");
    return;
  }
  // A dot counts as an extension only after the last separator: "a.b/pic" becomes "a.b/pic.jpg",
  // while "pic.png" keeps its name and still receives JPEG data.
  const size_t slash = name.find_last_of(u"/\\:");
  const size_t dot = name.rfind(u'.');
  if (dot == Text::npos || (slash != Text::npos && dot < slash)) name += u".jpg";
  const Text path = PicoPathToPcPath(name);
  if (ErrorPending) return;
  if (path.empty()) {
    RaiseError(u"Cannot write " + name);
    return;
  }
  // The scene is drawn afresh at the full JPEG size into a local image, not enlarged from the
  // camera's frame, so neither that frame nor the display changes.
  Image picture = MakeImage(w, h);
  DrawCameraScene(picture, w, h);
  std::string data;
  if (!EncodeJpeg(picture, level * 10, data)) {
    RaiseError(u"Cannot write " + name);
    return;
  }
  // The picture is encoded in memory first so that its size is known before the file is touched.
  // When the room check fails, nothing is written and no message is added here.
  if (CheckRoomForFile(path, int64_t(data.size()), name) &&
      !WriteFileAtomically(TextToUtf8(path), data))
    RaiseError(u"Cannot write " + name);
}

// The optional [scale [, x, y]] of CAPTURE and CHANGE, rounded.
bool ReadScaleAndPlace(int64_t& scale, int64_t& x, int64_t& y, bool& given) {
  // With no arguments the result is true, scale 1 at (0, 0) and given false, which CHANGE takes as
  // "draw nothing". x and y come as a pair. The scale is not checked here: both callers must
  // refuse values below 1 before ForEachScaledPixel divides by it.
  scale = 1;
  x = y = 0;
  given = false;
  if (AtEndOfStatement()) return true;
  scale = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return false;
  given = true;
  if (AcceptToken(",")) {
    x = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ExpectComma(kCaptureUsage)) return false;
    y = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return false;
  }
  ExpectEndOfStatement();
  return !ErrorPending;
}

// Calls plot(column, row, tx, ty) for every target pixel (tx, ty) that a w x h source
// drawn at (x, y) with squares of scale x scale covers inside the target: the loops run
// over the clipped area only, so a huge scale or place costs nothing.
template <typename Plot>
void ForEachScaledPixel(const Image& target, int w, int h, int64_t scale, int64_t x, int64_t y,
                        Plot plot) {
  using Wide = __int128;
  // The sums need 128 bits because x plus w times scale can overflow 64. For w = 160, scale 3 and
  // x = -100 on a target 320 wide, tx runs from 0 to 319 and the column from 33 to 139. A source
  // wholly outside leaves left at or beyond right, and nothing is plotted.
  const Wide left = std::max<Wide>(0, x), top = std::max<Wide>(0, y);
  const Wide right = std::min<Wide>(target.Width, Wide(x) + Wide(w) * scale);
  const Wide bottom = std::min<Wide>(target.Height, Wide(y) + Wide(h) * scale);
  for (Wide ty = top; ty < bottom; ++ty) {
    const int row = int((ty - y) / scale);
    for (Wide tx = left; tx < right; ++tx) plot(int((tx - x) / scale), row, int(tx), int(ty));
  }
}

void CameraCapture() {
  if (AcceptWord({u"JPEG"}) == u"JPEG") {
    CaptureJpeg();
    return;
  }
  if (ErrorPending) return;
  int64_t scale = 1, x = 0, y = 0;
  bool given = false;
  if (!ReadScaleAndPlace(scale, x, y, given)) return;
  if (scale < 1) {
    RaiseError(u"CAMERA CAPTURE: the scale must be 1 or more");
    return;
  }
  if (!RequireColourDisplay(u"CAMERA CAPTURE")) return;
  if (!RenderCameraImage()) return;
  // Images are looked up only after rendering, since RenderCameraImage may free the frame and
  // create another; a pointer fetched earlier could be stale.
  const Image* frame = FindImage(kCameraImage);
  Image* target = FindImage(DrawTarget);
  if (!frame || !target) return;
  ForEachScaledPixel(*target, frame->Width, frame->Height, scale, x, y,
                     [&](int column, int row, int tx, int ty) {
                       target->Pixels[size_t(ty) * size_t(target->Width) + size_t(tx)] =
                           frame->Pixels[size_t(row) * size_t(frame->Width) + size_t(column)] &
                           0xFFFFFF;
                     });
  DisplayChanged = 1;
}

// CAMERA CHANGE image%(), change! [, scale [, x, y]]
void CameraChange() {
  CameraRecord& c = CameraState;
  // One grey byte for each pixel, eight to an array element: 160 x 120 gives 19200 pixels and 2400
  // elements, 320 x 240 gives 9600 elements.
  const int64_t n = int64_t(c.Width) * c.Height;
  int64_t level = 0;
  Variable* array = ParseArrayArgument(level);
  if (!array) return;
  Text name = LastArrayArgument;
  // The type suffix is dropped because the message adds its own "%" to the DIM example.
  if (!name.empty() && IsTypeSuffixChar(name.back())) name.pop_back();
  if (array->ndims != 1 || array->isString || !array->isInteger ||
      ArrayElementCount(array->ndims, array->ub1, array->ub2) < n / 8) {
    RaiseError(u"CAMERA CHANGE: " + name + u"() must be an integer array of " + DecimalText(n / 8) +
               u" elements, e.g. DIM " + name + u"%(" + DecimalText(c.Width) + u"*" +
               DecimalText(c.Height) + u"/8-1)");
    return;
  }
  if (!ExpectComma(u"Use CAMERA CHANGE image%(), change! [, scale [, x, y]]")) return;
  const VarRef change = ParseVariableRef();
  if (!change || ErrorPending) return;
  if (change.IsString() || change.IsConstant()) {
    RaiseError(change.IsString() ? u"Expected a number" : u"Cannot change a constant");
    return;
  }
  int64_t scale = 1, x = 0, y = 0;
  bool given = false;
  if (AcceptToken(",")) {
    if (!ReadScaleAndPlace(scale, x, y, given)) return;
  } else {
    ExpectEndOfStatement();
    if (ErrorPending) return;
  }
  if (given) {
    if (scale < 1) {
      RaiseError(u"CAMERA CHANGE: the scale must be 1 or more");
      return;
    }
    if (!RequireColourDisplay(u"CAMERA CHANGE with a scale")) return;
  }
  if (!RenderCameraImage()) return;
  const Image* frame = FindImage(kCameraImage);
  if (!frame) return;

  std::vector<uint8_t> grey(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const uint32_t p = frame->Pixels[size_t(i)];
    // The weights add up to 256, so the shift by 8 brings the sum back to 0..255: white stays 255
    // and pure red becomes 76.
    grey[size_t(i)] =
        uint8_t((77 * ((p >> 16) & 255) + 150 * ((p >> 8) & 255) + 29 * (p & 255)) >> 8);
  }
  // The first CHANGE after OPEN has nothing to compare with and reports 0 percent. The size test
  // keeps the indexing below inside the stored frame.
  const bool comparable = c.HavePrevious && c.PreviousFrame.size() >= size_t(n);
  double percent = 0;
  if (comparable) {
    int64_t changed = 0;
    // A pixel counts as changed only when its grey differs by more than 16, which ignores small
    // differences. With 1920 of 19200 pixels changed the result is 10.
    for (int64_t i = 0; i < n; ++i)
      if (std::abs(int(grey[size_t(i)]) - int(c.PreviousFrame[size_t(i)])) > 16) ++changed;
    percent = double(changed) * 100.0 / double(n);
  }

  // Eight grey bytes to an element, the first in the lowest bits.
  for (int64_t e = 0; e < n / 8 && !ErrorPending; ++e) {
    uint64_t packed = 0;
    // Running from 7 down to 0 leaves the first pixel in the lowest byte: greys 1, 2 and then six
    // zeros pack to &H201.
    for (int b = 7; b >= 0; --b) packed = packed << 8 | grey[size_t(e * 8 + b)];
    const VarRef element = ArrayElementFlat(*array, e, true);
    if (!element) break;
    element.SetInteger(int64_t(packed));
  }
  // After an error the stored frame and the change variable stay as they were, although elements
  // already packed keep their new values.
  if (ErrorPending) return;

  if (given) {
    Image* target = FindImage(DrawTarget);
    if (target) {
      ForEachScaledPixel(*target, c.Width, c.Height, scale, x, y,
                         [&](int column, int row, int tx, int ty) {
                           const size_t i = size_t(row) * size_t(c.Width) + size_t(column);
                           // Shows how much each pixel changed, so still parts are black; without
                           // an earlier frame the grey picture itself is drawn.
                           const int d = comparable
                                             ? std::abs(int(grey[i]) - int(c.PreviousFrame[i]))
                                             : grey[i];
                           target->Pixels[size_t(ty) * size_t(target->Width) + size_t(tx)] =
                               Rgb(d, d, d);
                         });
      DisplayChanged = 1;
    }
  }
  // This must follow the drawing, which still reads both frames; the move empties grey.
  c.PreviousFrame = std::move(grey);
  c.HavePrevious = 1;
  AssignNumber(change, percent);
}

} // namespace

void CmdCamera(std::u16string_view arguments) {
  SetStatementText(arguments);
  const Text word = ParseIdentifier();
  if (ErrorPending) return;
  // Checked before the arguments are parsed, so a closed camera is reported ahead of any mistake
  // in them.
  const bool needsOpen =
      word == u"CAPTURE" || word == u"CHANGE" || word == u"TEST" || word == u"REGISTER";
  if (needsOpen && !RequireOpen()) return;
  if (word == u"OPEN") {
    CameraOpen();
  } else if (word == u"CLOSE") {
    CameraClose();
  } else if (word == u"CAPTURE") {
    CameraCapture();
  } else if (word == u"CHANGE") {
    CameraChange();
  } else if (word == u"TEST") {
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return;
    ExpectEndOfStatement();
    if (ErrorPending) return;
    if (CameraState.Sensor != u"OV7670") {
      RaiseError(u"CAMERA TEST is not available on the " + CameraState.Sensor);
      return;
    }
    // The clamp keeps the 64-bit number within int. Only the value 2 selects the colour bars in
    // DrawCameraScene; other values leave the normal scene.
    CameraState.TestPattern = int(std::clamp<int64_t>(n, -1000000, 1000000));
    RefreshCameraStatus();
  } else if (word == u"REGISTER") {
    const int64_t reg = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ExpectComma(u"Use CAMERA REGISTER reg%, data%")) return;
    const int64_t data = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return;
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // The old value is fetched before it is overwritten, and a register not written before reads
    // as 0. The values are only kept and printed; the drawing code does not use them.
    auto found = CameraState.Registers.find(reg);
    const int64_t old = found == CameraState.Registers.end() ? 0 : found->second;
    CameraState.Registers[reg] = data;
    Host.ConsolePrintLine(u"Camera register &H" + Hex(reg) + u" was &H" + Hex(old) +
                          u", now &H" + Hex(data));
  } else {
    RaiseError(u"Use CAMERA OPEN | CLOSE | CAPTURE | CHANGE | TEST | REGISTER");
  }
}

// Reuses the frame image while its size fits and replaces it after an OPEN with another size. It
// returns 0 without raising an error itself when no image can be had, and CAPTURE and CHANGE then
// stop.
int RenderCameraImage() {
  const CameraRecord& c = CameraState;
  const Image* existing = FindImage(kCameraImage);
  if (existing && (existing->Width != c.Width || existing->Height != c.Height))
    FreeImage(kCameraImage);
  Image* frame = FindImage(kCameraImage);
  if (!frame) frame = CreateImage(kCameraImage, c.Width, c.Height);
  if (!frame) return 0;
  DrawCameraScene(*frame, c.Width, c.Height);
  return 1;
}

// The box moves on first, before the early returns, so its clock also advances while the test
// pattern is shown. The pattern replaces the whole scene, box included; otherwise the red box lies
// on top of either the chosen picture or the house.
void DrawCameraScene(Image& image, int w, int h) {
  MoveCameraBox();
  if (w < 1 || h < 1) return;
  const CameraRecord& c = CameraState;
  if (c.TestPattern == 2) {
    static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                     0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    // The extra column closes gaps left by rounding when w is not a multiple of 8; the next bar
    // paints over any overlap.
    for (int i = 0; i < 8; ++i) RasterFillRect(image, w * i / 8, 0, w / 8 + 1, h, bars[i]);
    return;
  }
  if (c.PictureMode && c.Picture.Width > 0 && c.Picture.Height > 0) {
    for (int y = 0; y < h; ++y) {
      // Picks one source row for each target row, without blending. A picture 480 high shown in
      // 120 rows uses rows 0, 4, 8 and so on up to 476, always below its height.
      const int sy = int(int64_t(y) * c.Picture.Height / h);
      for (int x = 0; x < w; ++x) {
        const int sx = int(int64_t(x) * c.Picture.Width / w);
        image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] =
            c.Picture.Pixels[size_t(sy) * size_t(c.Picture.Width) + size_t(sx)] & 0xFFFFFF;
      }
    }
  } else {
    // The sky brightens towards the horizon: at height 120 it covers rows 0 to 71, going from (90,
    // 150, 235) to (149, 197, 235).
    for (int y = 0; y < h * 6 / 10; ++y)
      RasterFillRect(image, 0, y, w, 1, Rgb(y * 100 / h + 90, y * 80 / h + 150, 235));
    // The ground's height is what the sky leaves over, so rounding cannot leave an unpainted row
    // at the bottom.
    RasterFillRect(image, 0, h * 6 / 10, w, h - h * 6 / 10, Rgb(70, 140, 60));
    RasterFillEllipse(image, w * 8 / 10, h * 2 / 10, h / 10 + 1, h / 10 + 1, Rgb(255, 220, 80));
    RasterFillRect(image, w * 8 / 100, h * 28 / 100, w * 29 / 100, h * 8 / 100, Rgb(150, 60, 50));
    RasterFillRect(image, w / 10, h * 36 / 100, w / 4, h * 30 / 100, Rgb(200, 190, 175));
    RasterFillRect(image, w * 18 / 100, h * 50 / 100, w * 6 / 100 + 1, h * 16 / 100,
                   Rgb(90, 60, 40));
    RasterFillRect(image, w * 26 / 100, h * 42 / 100, w * 6 / 100 + 1, h * 8 / 100,
                   Rgb(120, 170, 230));
  }
  // BoxX and BoxY run from 0 to 1 over the free space, not the full width, so the box stays
  // inside. At w = 160 it is 26 wide and BoxX 0.5 puts its left edge at 67.
  const int bw = w / 6, bh = h / 5;
  RasterFillRect(image, int64_t(c.BoxX * (w - bw)), int64_t(c.BoxY * (h - bh)), bw, bh,
                 Rgb(220, 30, 30));
}

// The box moves by elapsed time, so its speed does not depend on how often the scene is drawn. The
// first call only starts the clock.
void MoveCameraBox() {
  CameraRecord& c = CameraState;
  const int64_t now = NowMs();
  double dt = c.LastBoxMoveMs == 0 ? 0 : double(now - c.LastBoxMoveMs) / 1000.0;
  // After a long pause the box moves on by at most half a second's worth, and a clock set back
  // counts as no time.
  dt = std::clamp(dt, 0.0, 0.5);
  // Updated even while the box is held or standing still, so that time is not made up when it
  // moves again.
  c.LastBoxMoveMs = now;
  if (!c.MoveBoxByItself || c.Dragging) return;
  const auto step = [dt](double& place, double& velocity) {
    place += velocity * dt;
    if (place > 1) {
      place = 1;
      // The sign is forced, not flipped, so a velocity already pointing inwards is kept. From 0.9
      // at 0.4 per second, a step of 0.5 s reaches 1.1, is set to 1 and continues at -0.4.
      velocity = -std::abs(velocity);
    } else if (place < 0) {
      place = 0;
      velocity = std::abs(velocity);
    }
  };
  step(c.BoxX, c.BoxVelocityX);
  step(c.BoxY, c.BoxVelocityY);
}

// Clears the register values too, which CAMERA CLOSE keeps, but leaves the pin table alone.
void ResetCamera() {
  CameraState.Open = 0;
  CameraState.TestPattern = 0;
  CameraState.HavePrevious = 0;
  CameraState.Registers.clear();
  RefreshCameraStatus();
}

} // namespace tav
