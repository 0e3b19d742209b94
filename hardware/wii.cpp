// WII CLASSIC / NUNCHUCK OPEN and CLOSE, the controllers' DEVICE( ) items and the Wii
// controller window.
#include "hardware/wii.h"

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/settings_record.h"
#include "hardware/gamepad.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// Plays the part of a Wii controller through a window whose six sliders and fifteen toggle buttons
// feed the shared WiiController record. CmdWii opens or closes a controller and sets its handler;
// gadget events go through HandleWiiWindowEvent to ReadWiiControls, which copies the gadgets into
// the record and may flag an interrupt; WiiItemValue then answers programs from that record.
// OpenType decides how the same gadgets and values are named, ranged and read. The window is built
// once, on first showing, and relabelled each time it is shown.
const char16_t* const kClassicButtons[kWiiButtons] = {
    u"Right", u"Down", u"L", u"Select", u"Home", u"Start", u"R", u"-",
    u"Left",  u"Up",   u"ZR", u"X",     u"A",    u"Y",     u"B"};

Text TypeName(int type) { return type == kWiiNunchuck ? u"NUNCHUCK" : u"CLASSIC"; }

void OpenController(int type) {
  // The start values are a controller at rest, in the order WiiAxisName uses: Classic sticks at
  // 128 and triggers at 0, Nunchuck joystick at 128, AX and AY at 512 and AZ at 712. The sixth
  // Nunchuck value is a filler.
  WiiController.OpenType = type;
  WiiController.Buttons = 0;
  static const int classic[6] = {128, 128, 128, 128, 0, 0};
  static const int nunchuck[6] = {128, 128, 512, 512, 712, 0};
  for (int i = 0; i < 6; ++i)
    WiiController.Values[i] = type == kWiiNunchuck ? nunchuck[i] : classic[i];
}

void CloseController() {
  // Values, Buttons and Mask keep their old contents; they are set afresh when a controller is
  // next opened.
  WiiController.OpenType = kWiiNone;
  WiiInterruptSub.clear();
  WiiInterruptPending = 0;
  HideWiiWindow();
}

bool BuildWiiWindow() {
  // The window starts invisible, so it does not appear until SetUpWiiGadgets has labelled it and
  // ShowWiiWindow reveals it.
  const uint32_t flags = WindowTitleBar | WindowSystemMenu | WindowMinimizeBox | WindowInvisible |
                         WindowParentCentered;
  if (OpenWindow(WindowWii, 0, 0, 440, 330, u"Tavrino - Wii controller", flags,
                 WindowExists(WindowMain) ? WindowMain : -1) < 0)
    return false;
  const GadgetParent into(WindowWii);
  CreateGadget(GadgetKind::Label, GadgetWiiHelp, into, 10, 6, 420, 36);
  for (int i = 0; i < 6; ++i) {
    const int y = 44 + i * 30;
    CreateGadget(GadgetKind::Label, GadgetWiiAxisLabelBase + i, into, 10, y + 6, 90, 20);
    CreateGadget(GadgetKind::TrackBar, GadgetWiiAxisSliderBase + i, into, 102, y, 328, 30);
  }
  // Three rows of five. Button 7, for example, lands at x = 10 + 2 * 85 = 180 and y = 226 + 34 =
  // 260. As toggles they stay down after a click, which lets the user hold several at once.
  for (int b = 0; b < kWiiButtons; ++b)
    CreateGadget(GadgetKind::Button, GadgetWiiButtonFirst + b, into, 10 + (b % 5) * 85,
                 226 + (b / 5) * 34, 80, 28, Text(), GadgetToggle);
  return true;
}

// Labels, ranges, buttons and help line for the open type; the values from the record.
void SetUpWiiGadgets() {
  const bool nunchuck = WiiController.OpenType == kWiiNunchuck;
  SetGadgetText(GadgetWiiHelp,
                nunchuck ? u"Nunchuck: drag the joystick (JX, JY) and tilt (AX, AY, AZ); click C or Z"
                         : u"Classic: sticks LX LY (0-252) RX RY, triggers L R (0-248); click a "
                           u"button to press it, again to let go");
  for (int i = 0; i < 6; ++i) {
    const bool hidden = nunchuck && i == 5;
    HideGadget(GadgetWiiAxisLabelBase + i, hidden);
    HideGadget(GadgetWiiAxisSliderBase + i, hidden);
    // The range goes in before the position, so a Nunchuck AZ of 712 is set against a maximum of
    // 1023 and not the 248 left from a Classic slider.
    SetGadgetRange(GadgetWiiAxisSliderBase + i, 0, WiiAxisMaximum(i));
    SetGadgetState(GadgetWiiAxisSliderBase + i, WiiController.Values[i]);
  }
  for (int b = 0; b < kWiiButtons; ++b) {
    const int gadget = GadgetWiiButtonFirst + b;
    const Text name = nunchuck ? (b == 0 ? u"C" : b == 1 ? u"Z" : u"") : Text(kClassicButtons[b]);
    SetGadgetText(gadget, name);
    // The Nunchuck shows just the first two buttons, as C and Z. For the Classic, bit 7 has a
    // place in the row but its button is hidden.
    HideGadget(gadget, nunchuck ? b > 1 : b == 7);
    SetGadgetState(gadget, (WiiController.Buttons >> b) & 1);
  }
  ShowWiiValues();
}

} // namespace

Text WiiAxisName(int index) {
  static const char16_t* const classic[6] = {u"LX", u"LY", u"RX", u"RY", u"L", u"R"};
  static const char16_t* const nunchuck[6] = {u"JX", u"JY", u"AX", u"AY", u"AZ", u""};
  // With no controller open the names are the Classic ones, so the window can be shown before any
  // OPEN.
  if (index < 0 || index > 5) return Text();
  return WiiController.OpenType == kWiiNunchuck ? nunchuck[index] : classic[index];
}

int WiiAxisMaximum(int index) {
  if (WiiController.OpenType == kWiiNunchuck) return index < 2 ? 255 : 1023;
  return index < 2 ? 252 : 248;
}

void ShowWiiValues() {
  if (!WindowExists(WindowWii)) return;
  for (int i = 0; i < 6; ++i)
    SetGadgetText(GadgetWiiAxisLabelBase + i,
                  WiiAxisName(i) + u"  " + DecimalText(WiiController.Values[i]));
}

void ShowWiiWindow() {
  // A failed build ends the call quietly, leaving no window to fill.
  if (!WindowExists(WindowWii) && !BuildWiiWindow()) return;
  SetUpWiiGadgets();
  if (GetWindowState(WindowWii) == WindowState::Minimized)
    SetWindowState(WindowWii, WindowState::Normal);
  HideWindow(WindowWii, false, false);
  Host.UpdateMenuChecks();
}

void HideWiiWindow() {
  if (WindowExists(WindowWii)) HideWindow(WindowWii, true);
  Host.UpdateMenuChecks();
}

void ReadWiiControls() {
  if (!WindowExists(WindowWii)) return;
  for (int i = 0; i < 6; ++i) WiiController.Values[i] = GetGadgetState(GadgetWiiAxisSliderBase + i);
  int bits = 0;
  // The button's position is its bit number and its index in kClassicButtons: Right is bit 0 (1),
  // A is bit 12 (4096).
  for (int b = 0; b < kWiiButtons; ++b)
    if (GetGadgetState(GadgetWiiButtonFirst + b)) bits |= 1 << b;
  const int old = WiiController.Buttons;
  // The Nunchuck interrupts on a press only: going from C (1) to C and Z (3) leaves 2 after
  // removing the old bits and raises, while letting go leaves 0. The Classic interrupts on press
  // and release alike, for buttons in the mask: with mask 4096 only A counts.
  if (bits != old && !WiiInterruptSub.empty()) {
    const bool raise = WiiController.OpenType == kWiiNunchuck
                           ? (bits & ~old & 3) != 0 // C or Z just pressed
                           : ((bits ^ old) & WiiController.Mask) != 0;
    // A flag, not a count: several changes before it is cleared still leave a single pending
    // interrupt.
    if (raise) WiiInterruptPending = 1;
  }
  // Stored after the comparison, which needs the previous state to see what changed.
  WiiController.Buttons = bits;
  ShowWiiValues();
}

int HandleWiiWindowEvent(int gadget) {
  const bool slider =
      gadget >= GadgetWiiAxisSliderBase && gadget < GadgetWiiAxisSliderBase + 6;
  const bool button = gadget >= GadgetWiiButtonFirst && gadget <= GadgetWiiButtonLast;
  // An event from any one control rereads them all, so the record matches the whole window
  // afterwards. Other gadgets return 0 and change nothing.
  if (!slider && !button) return 0;
  ReadWiiControls();
  return 1;
}

void ResetWiiController() { CloseController(); }

void CmdWii(std::u16string_view arguments) {
  SetStatementText(arguments);
  Text word = ParseIdentifier();
  if (ErrorPending) return;
  // The type word may be left out: WII OPEN means WII CLASSIC OPEN.
  int type = kWiiClassic;
  if (word == u"CLASSIC" || word == u"NUNCHUCK") {
    type = word == u"NUNCHUCK" ? kWiiNunchuck : kWiiClassic;
    word = ParseIdentifier();
    if (ErrorPending) return;
  }
  if (word == u"CLOSE") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // Closing a type that is not open is accepted and does nothing, so WII CLOSE leaves an open
    // Nunchuck alone.
    if (WiiController.OpenType == type) CloseController();
    return;
  }
  if (word != u"OPEN") {
    RaiseError(u"Use WII CLASSIC OPEN [sub [, mask]], WII NUNCHUCK OPEN [sub] or WII CLASSIC | "
               u"NUNCHUCK CLOSE");
    return;
  }
  if (Settings.Board.SystemI2cSda < 0) {
    RaiseError(u"System I2C not set");
    return;
  }
  // The comma between OPEN and the handler is optional, so the result is not looked at.
  AcceptToken(",");
  Text handler;
  // All fifteen button bits set, so without a mask every Classic button can interrupt.
  int64_t mask = 32767;
  if (!AtEndOfStatement()) {
    handler = ParseDeviceInterruptRoutine();
    if (ErrorPending) return;
    if (AcceptToken(",")) {
      if (type == kWiiNunchuck) {
        RaiseError(u"WII NUNCHUCK OPEN takes no button mask");
        return;
      }
      mask = EvaluateInteger();
      if (ErrorPending) return;
      if (mask < 0 || mask > 32767) {
        RaiseError(u"WII CLASSIC OPEN: the button mask is 0 to 32767");
        return;
      }
    }
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Tested after the whole statement has parsed; up to here nothing in the controller record has
  // changed.
  if (WiiController.OpenType != kWiiNone && WiiController.OpenType != type) {
    RaiseError(u"Only one Wii controller can be open: WII " + TypeName(WiiController.OpenType) +
               u" CLOSE first");
    return;
  }
  // Opening the type that is already open keeps its slider values and pressed buttons. The handler
  // and mask are still replaced, so a repeat without a sub removes the handler.
  if (WiiController.OpenType != type) OpenController(type);
  WiiInterruptSub = handler;
  WiiController.Mask = int(mask);
  // Drops an interrupt left from the earlier handler, so the new one does not start with an old
  // event.
  WiiInterruptPending = 0;
  ShowWiiWindow();
  Host.LogActivity(u"WII " + TypeName(type) + u" OPEN: use the Wii controller window");
}

void WiiItemValue(int type, const Text& item, Value& result) {
  // The open type is tested before the item name, so even a misspelt item reports the missing OPEN
  // first.
  if (WiiController.OpenType != type) {
    RaiseError(u"WII " + TypeName(type) + u" OPEN has not been run");
    return;
  }
  if (item == u"T") {
    InitValue(result, type == kWiiNunchuck ? 2753560576.0 : 2753560833.0);
    return;
  }
  const WiiControllerState& w = WiiController;
  if (type == kWiiClassic) {
    static const char16_t* const names[6] = {u"LX", u"LY", u"RX", u"RY", u"L", u"R"};
    for (int i = 0; i < 6; ++i)
      if (item == names[i]) {
        InitValue(result, w.Values[i]);
        return;
      }
    if (item == u"B") {
      // The whole bit set as one number: Right and A held together give 1 + 4096 = 4097.
      InitValue(result, w.Buttons);
      return;
    }
    RaiseError(u"DEVICE(WII ...) items: LX LY RX RY L R B T");
    return;
  }
  static const char16_t* const names[5] = {u"JX", u"JY", u"AX", u"AY", u"AZ"};
  for (int i = 0; i < 5; ++i)
    if (item == names[i]) {
      InitValue(result, w.Values[i]);
      return;
    }
  if (item == u"C" || item == u"Z") {
    // With only Z held, Buttons is 2, so C gives 0 and Z gives 1.
    InitValue(result, (w.Buttons >> (item == u"C" ? 0 : 1)) & 1);
    return;
  }
  // The fixed calibration a real Nunchuck reports.
  static const struct {
    const char16_t* name;
    int value;
  } calibration[] = {{u"AX0", 512}, {u"AY0", 512}, {u"AZ0", 512}, {u"AX1", 712},
                     {u"AY1", 712}, {u"AZ1", 712}, {u"JXL", 30},  {u"JYB", 30},
                     {u"JXC", 128}, {u"JYC", 128}, {u"JXR", 225}, {u"JYT", 225}};
  for (const auto& c : calibration)
    if (item == c.name) {
      InitValue(result, c.value);
      return;
    }
  RaiseError(u"DEVICE(NUNCHUCK ...) items: JX JY AX AY AZ C Z T, and AX0 AY0 AZ0 AX1 AY1 AZ1 JXL "
             u"JXC JXR JYT JYC JYB");
}

} // namespace tav
