// GAMEPAD, DEVICE(GAMEPAD n, item) and KEYDOWN( ) of the USB boards, the pads' record and
// the PC keys that press channel 3's buttons.
#include "hardware/gamepad.h"

#include "core/console_state.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "hardware/hardware.h"
#include "hardware/wii.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "platform/ui/held_keys.h"
#include "platform/ui/ui.h"

namespace tav {

// Parses the GAMEPAD statement and evaluates DEVICE(GAMEPAD n, item) and KEYDOWN(n) against state
// shared with the gamepad window: Gamepads, GamepadPadType and GamepadPluggedIn. Button changes
// from the PC keys and from the window both pass through SetGamepadButtons, which compares old and
// new bits and marks an interrupt pending. Parse errors travel through ErrorPending, which is
// tested after the parsing calls, so GAMEPAD INTERRUPT changes nothing until its statement has
// parsed to the end.
const char16_t* const GamepadButtonNames[kGamepadButtons] = {
    u"R1",   u"Start", u"Home", u"Select", u"L1", u"Down", u"Right", u"Up",
    u"Left", u"R2",    u"Y",    u"B",      u"X",  u"A",    u"L2",    u"Touch"};

namespace {

constexpr char16_t kInterruptUsage[] =
    u"Use GAMEPAD INTERRUPT ENABLE n, handler [, mask] or GAMEPAD INTERRUPT DISABLE n";

// Initialising this constant attaches the hooks before main starts. The pad types get 128 here so
// that they hold a valid type even before the window's first build sets the pads up.
const bool kHooksRegistered = [] {
  for (int c = 1; c <= 4; ++c) GamepadPadType[c] = 128;
  HardwareHooks.PollGamepadKeys = PollGamepadKeys;
  HardwareHooks.ResetInputInterrupts = ResetInputInterrupts;
  ShowGamepadWindow = ShowGamepadWindowNow;
  return true;
}();

// The PC keys of channel 3 and the button bit each presses.
const struct {
  int key;
  // The bit is an index into GamepadButtonNames: 'Z' has bit 13, "A", and vk::Return has bit 1,
  // "Start". Bits 2, 9, 14 and 15 have no key and can only be clicked in the window.
  int bit;
} kPadKeys[] = {{vk::Up, 7},  {vk::Down, 5}, {vk::Left, 8}, {vk::Right, 6},
                {'Z', 13},    {'X', 11},     {'A', 12},     {'S', 10},
                {'Q', 4},     {'W', 0},      {vk::Return, 1}, {vk::Back, 3}};

bool RequireUsbBoard(const char16_t* message) {
  if (IsUsbBoard()) return true;
  RaiseError(message);
  return false;
}

// Returns 0 after either kind of error, so callers test ErrorPending before using the result as an
// index. The range is checked in 64 bits, before the narrowing, so a huge number cannot wrap into
// 1 to 4.
int ReadChannel(const char16_t* message) {
  const int64_t n = EvaluateInteger();
  if (ErrorPending) return 0;
  if (n < 1 || n > 4) {
    RaiseError(message);
    return 0;
  }
  return int(n);
}

// GAMEPAD INTERRUPT ENABLE n, handler [, mask] | GAMEPAD INTERRUPT DISABLE n
void GamepadInterrupt() {
  const Text action = ParseIdentifier();
  if (ErrorPending) return;
  if (action != u"ENABLE" && action != u"DISABLE") {
    RaiseError(kInterruptUsage);
    return;
  }
  const int channel = ReadChannel(u"GAMEPAD: the channel must be 1 to 4");
  if (ErrorPending) return;
  if (action == u"DISABLE") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    GamepadInterruptSub[channel].clear();
    // A change noted before the DISABLE must not stay pending without a handler.
    GamepadInterruptPending[channel] = 0;
    ShowGamepadWindowNow();
    return;
  }
  if (!ExpectComma(u"Use GAMEPAD INTERRUPT ENABLE n, handler [, mask]")) return;
  const Text handler = ParseDeviceInterruptRoutine();
  if (ErrorPending) return;
  int64_t mask = 65535;
  if (AcceptToken(",")) {
    mask = EvaluateInteger();
    if (ErrorPending) return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Nothing was stored up to here, so a faulty statement leaves the previous handler and mask in
  // force.
  GamepadInterruptSub[channel] = handler;
  // Only the 16 button bits are kept: a mask of -1 becomes 65535. A mask of 0 keeps the handler
  // but no button change can raise it.
  Gamepads.InterruptMask[channel] = int(mask & 65535);
  // Changes noted for an earlier handler are dropped; the new one starts with the next change.
  GamepadInterruptPending[channel] = 0;
  ShowGamepadWindowNow();
}

} // namespace

// The name is looked up when the statement runs, so a misspelt handler is reported there and not
// when the interrupt fires.
Text ParseDeviceInterruptRoutine() {
  const Text name = ParseIdentifier();
  if (ErrorPending) return Text();
  if (name.empty() || !(RoutineLines.Contains(name) || LabelMap.Contains(name))) {
    RaiseError(u"Interrupt routine " + name + u" not found");
    return Text();
  }
  return name;
}

// The range is tested after the closing bracket, so a syntax error is reported ahead of a bad
// channel. channel is written only on success, while item may already be filled when false is
// returned.
bool ReadDeviceChannelItem(const char16_t* device, int& channel, Text& item) {
  const int64_t n = EvaluateInteger();
  if (ErrorPending) return false;
  if (!ExpectComma(u"Use DEVICE(" + Text(device) + u" n, item)")) return false;
  item = ParseNameOrString();
  if (ErrorPending) return false;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return false;
  }
  if (n < 1 || n > 4) {
    RaiseError(u"DEVICE(" + Text(device) + u" n ...): the channel must be 1 to 4");
    return false;
  }
  channel = int(n);
  return true;
}

Text GamepadItemName(int index) {
  static const char16_t* const names[kGamepadAxes] = {u"LX", u"LY", u"RX", u"RY", u"L", u"R"};
  return index >= 0 && index < kGamepadAxes ? Text(names[index]) : Text();
}

void CmdGamepad(std::u16string_view arguments) {
  SetStatementText(arguments);
  if (!RequireUsbBoard(u"GAMEPAD needs a USB board: pick one ending in USB in the Hardware list"))
    return;
  const Text word = ParseIdentifier();
  if (ErrorPending) return;
  if (word == u"INTERRUPT") {
    GamepadInterrupt();
  } else if (word == u"HAPTIC" || word == u"COLOUR" || word == u"COLOR") {
    // A simulated pad has no motor or light bar: the request is only noted.
    Host.LogActivity(u"GAMEPAD " + word + u" " + Text(TrimSpaces(RestOfStatement())) +
                     u" (a PS4 pad would rumble / light up)");
    ShowGamepadWindowNow();
  } else if (word == u"MONITOR" || word == u"CONFIGURE") {
    RestOfStatement();
    Host.LogActivity(u"GAMEPAD " + word + u": for real pads only (Tavrino's pad needs no set-up)");
    ShowGamepadWindowNow();
  } else {
    RaiseError(u"Use GAMEPAD INTERRUPT | HAPTIC | COLOUR | MONITOR | CONFIGURE");
  }
}

void FuncDeviceGamepad(Value& result) {
  if (!RequireUsbBoard(
          u"DEVICE(GAMEPAD ...) needs a USB board: pick one ending in USB in the Hardware list"))
    return;
  int c = 0;
  Text item;
  if (!ReadDeviceChannelItem(u"GAMEPAD", c, item)) return;
  // This has to come before the plugged-in test: on first use, building the window sets up the
  // pads and plugs in the one on channel 3.
  ShowGamepadWindowNow();
  InitValue(result, 0);
  // Channels 1 and 2 and an unplugged pad read 0 whatever the item is, so an unknown item raises
  // no error there.
  if (c < 3 || !GamepadPluggedIn[c]) return;
  const bool generic = GamepadPadType[c] == 130;
  if (item == u"B") {
    InitValue(result, Gamepads.Buttons[c]);
    return;
  }
  if (item == u"T") {
    InitValue(result, GamepadPadType[c]);
    return;
  }
  // As above, an unknown item on a generic pad gives 0 and no error, because the item checks below
  // are not reached.
  if (generic) return; // no sticks, triggers or motion sensor
  for (int a = 0; a < kGamepadAxes; ++a)
    if (item == GamepadItemName(a)) {
      InitValue(result, Gamepads.Axes[c][a]);
      return;
    }
  for (const char16_t* motion : {u"GX", u"GY", u"GZ", u"AX", u"AY", u"AZ"})
    if (item == motion) return;
  RaiseError(u"DEVICE(GAMEPAD n, item): items LX LY RX RY L R B T GX GY GZ AX AY AZ");
}

int VkToKeyCode(int key, bool shift) {
  // A letter's virtual key code is its capital's character code, and adding 32 gives the small
  // letter: 65 becomes 97.
  if (key >= 'A' && key <= 'Z') return shift ? key : key + 32;
  if (key >= '0' && key <= '9') {
    // Indexed by the digit on the key: Shift with 2 gives 64, "@", and Shift with 0 gives the
    // first entry, 41, ")".
    static const int shifted[10] = {41, 33, 64, 35, 36, 37, 94, 38, 42, 40};
    return shift ? shifted[key - '0'] : key;
  }
  if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) return '0' + key - vk::Numpad0;
  // F1 to F12 become 145 to 156, so F3 gives 147.
  if (key >= vk::F1 && key <= vk::F1 + 11) return 145 + key - vk::F1;
  switch (key) {
  case vk::Back: case vk::Tab: case vk::Return: case vk::Escape: case vk::Space: return key;
  case vk::Up: return 128;
  case vk::Down: return 129;
  case vk::Left: return 130;
  case vk::Right: return 131;
  case vk::Insert: return 132;
  case vk::Home: return 134;
  case vk::End: return 135;
  case vk::Prior: return 136;
  case vk::Next: return 137;
  case vk::Delete: return 127;
  default: break;
  }
  static const struct {
    int key;
    char plain, shifted;
  } punctuation[] = {{vk::Oem1, ';', ':'},      {vk::OemPlus, '=', '+'}, {vk::OemComma, ',', '<'},
                     {vk::OemMinus, '-', '_'},  {vk::OemPeriod, '.', '>'}, {vk::Oem2, '/', '?'},
                     {vk::Oem3, '`', '~'},      {vk::Oem4, '[', '{'},    {vk::Oem5, '\\', '|'},
                     {vk::Oem6, ']', '}'},      {vk::Oem7, '\'', '"'}};
  for (const auto& p : punctuation)
    if (p.key == key) return shift ? p.shifted : p.plain;
  // FuncKeydown skips keys with code 0, which keeps Shift, Ctrl and the like out of its count.
  return 0;
}

void FuncKeydown(Value& result) {
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const int64_t n = EvaluateInteger();
  if (ErrorPending) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  if (n < 0 || n > 8) {
    RaiseError(u"KEYDOWN(n): n must be 0 to 8");
    return;
  }
  if (!RequireUsbBoard(
          u"KEYDOWN needs a USB keyboard board: pick one ending in USB in the Hardware list"))
    return;
  // A program polling KEYDOWN would otherwise find the same keys again in INKEY$.
  KeyBuffer.clear();
  InitValue(result, 0);
  // With no active window of the program the result stays 0 for every n, so keys typed elsewhere
  // are not seen.
  if (GetActiveWindow() < 0) return;
  if (n == 7) {
    static const int sides[8] = {vk::LControl, vk::LShift, vk::LMenu, vk::LWin,
                                 vk::RControl, vk::RShift, vk::RMenu, vk::RWin};
    // The position in sides is the bit number: left Shift (2) with right Ctrl (16) gives 18.
    int bits = 0;
    for (int b = 0; b < 8; ++b)
      if (IsKeyHeld(sides[b])) bits |= 1 << b;
    InitValue(result, bits);
    return;
  }
  if (n == 8) {
    InitValue(result, (IsLockKeyOn(vk::Capital) ? 1 : 0) | (IsLockKeyOn(vk::NumLock) ? 2 : 0) |
                          (IsLockKeyOn(vk::Scroll) ? 4 : 0));
    return;
  }
  const bool shift = IsKeyHeld(vk::LShift) || IsKeyHeld(vk::RShift);
  int count = 0;
  // One pass serves both the count and the nth key. Keys come in the order of their virtual key
  // codes, not in the order they were pressed: with B and A held, KEYDOWN(1) is 97 and KEYDOWN(2)
  // is 98. Starting at 8 leaves out the mouse buttons.
  for (int key = 8; key <= 222; ++key) {
    if (!IsKeyHeld(key)) continue;
    const int code = VkToKeyCode(key, shift);
    if (code == 0) continue;
    ++count;
    // n = 0 never matches here, as count is at least 1 by now, so the loop runs to its end and the
    // total is stored below. For n from 1 to 6 with fewer keys held, the 0 set earlier remains.
    if (count == n) {
      InitValue(result, code);
      return;
    }
  }
  if (n == 0) InitValue(result, count);
}

void SetGamepadButtons(int channel, int bits) {
  if (channel < 1 || channel > 4) return;
  // An unplugged pad has every button up, so unplugging with a masked button down raises the
  // interrupt too.
  if (!GamepadPluggedIn[channel]) bits = 0;
  const int old = Gamepads.Buttons[channel];
  if (bits == old) return;
  // The exclusive or marks bits that changed either way, so a release counts like a press: from
  // 8192 to 0 with mask 8192 raises the interrupt, with mask 1 it does not.
  if (!GamepadInterruptSub[channel].empty() &&
      ((bits ^ old) & Gamepads.InterruptMask[channel]) != 0)
    GamepadInterruptPending[channel] = 1;
  Gamepads.Buttons[channel] = bits;
}

void PollGamepadKeys() {
  if (!WindowExists(WindowGamepad)) return;
  const int active = GetActiveWindow();
  int bits = 0;
  // While another window is active bits stays 0, so switching away lets go of the keys that were
  // held.
  if (active == WindowGamepad || active == WindowDisplay)
    for (const auto& k : kPadKeys)
      if (IsKeyHeld(k.key)) bits |= 1 << k.bit;
  // The comparison is with the last key bits and not with Buttons, which also holds the clicked
  // buttons.
  if (bits == Gamepads.KeyBits) return;
  Gamepads.KeyBits = bits;
  // The clicked buttons are merged in again, otherwise releasing a key would also let go of a
  // button toggled in the window.
  SetGamepadButtons(3, bits | Gamepads.ClickedButtons[3]);
  if (Gamepads.WindowChannel == 3) ShowGamepadValues();
}

void ResetInputInterrupts() {
  for (int c = 1; c <= 4; ++c) {
    GamepadInterruptSub[c].clear();
    Gamepads.InterruptMask[c] = 65535;
    GamepadInterruptPending[c] = 0;
  }
  MouseInterruptSub.clear();
  MouseInterruptPending = 0;
  // The Wii controller is closed around each run as well.
  ResetWiiController();
}

} // namespace tav
