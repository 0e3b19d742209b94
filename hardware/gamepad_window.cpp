// The USB gamepad window (28): the two pads' type, sticks, triggers and buttons, and
// whether each is plugged in.
#include "core/host.h"
#include "core/ids.h"
#include "hardware/gamepad.h"
#include "hardware/hardware.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// Builds the gamepad window on first use and carries values both ways between its gadgets and the
// pad state that programs read. Gamepads.WindowChannel says which pad the gadgets stand for, so a
// change of channel must be followed by SyncGamepadGadgets before any gadget is read back. An
// event is stored first, then button bits go through SetGamepadButtons so that interrupts are
// noticed, and the display is refreshed last. The label's number is allotted when the window is
// built and is -1 until then.
int ButtonsLabel = -1; // the "B = " label

// The pads as they come out of the box: sticks centred, PS4 type, one pad on channel 3.
void SetUpPads() {
  for (int c = 1; c <= 4; ++c) {
    // Axes 0 to 3 are the sticks, resting at 128 in the middle of 0 to 255; axes 4 and 5 are the
    // triggers, resting at 0.
    for (int a = 0; a < kGamepadAxes; ++a) Gamepads.Axes[c][a] = a < 4 ? 128 : 0;
    GamepadPadType[c] = 128;
    GamepadPluggedIn[c] = c == 3 ? 1 : 0;
  }
  Gamepads.PadsReady = 1;
}

bool BuildGamepadWindow() {
  // The window starts invisible so that ShowGamepadWindowNow can fill the gadgets before it
  // appears.
  const uint32_t flags = WindowTitleBar | WindowSystemMenu | WindowMinimizeBox | WindowInvisible |
                         WindowParentCentered;
  if (OpenWindow(WindowGamepad, 0, 0, 470, 380, u"Tavrino - USB gamepad", flags,
                 WindowExists(WindowMain) ? WindowMain : -1) < 0)
    return false;
  // PadsReady keeps a window that is built again from resetting pads the user has already changed.
  if (!Gamepads.PadsReady) SetUpPads();
  const GadgetParent into(WindowGamepad);
  CreateGadget(GadgetKind::Label, GadgetGamepadHelp, into, 10, 4, 450, 48,
               u"Click a button to press it, again to let go. Keys (this window or the Display "
               u"window active): arrows = D-pad, Z = A, X = B, A = X, S = Y, Q = L1, W = R1, "
               u"Enter = Start, Backspace = Select");
  CreateGadget(GadgetKind::Combo, GadgetGamepadChannel, into, 10, 54, 190, 28);
  // The order counts: item 0 stands for channel 3 and item 1 for channel 4, both here and in the
  // event handler.
  AddGadgetItem(GadgetGamepadChannel, -1, u"Channel 3 (first pad)");
  AddGadgetItem(GadgetGamepadChannel, -1, u"Channel 4 (second pad)");
  CreateGadget(GadgetKind::Label, GadgetGamepadTypeLabel, into, 212, 59, 40, 20, u"Type");
  CreateGadget(GadgetKind::Combo, GadgetGamepadType, into, 256, 54, 204, 28);
  // An item's index plus 128 is the pad type, so a new type must keep this order.
  for (const char16_t* type : {u"PS4 (T = 128)", u"PS3 (T = 129)", u"Generic / SNES (T = 130)",
                               u"Xbox style (T = 131)"})
    AddGadgetItem(GadgetGamepadType, -1, type);
  SetGadgetToolTip(GadgetGamepadType,
                   u"A generic (SNES style) pad has no sticks or triggers: only B and T");
  CreateGadget(GadgetKind::CheckBox, GadgetGamepadPlugged, into, 10, 86, 190, 22, u"Plugged in");
  SetGadgetToolTip(GadgetGamepadPlugged,
                   u"Untick to unplug this pad: MM.INFO(USB n) gives 0 and DEVICE(GAMEPAD n, ...) "
                   u"reads 0, as with no pad on a real Pico");
  ButtonsLabel = CreateGadget(GadgetKind::Label, UiAny, into, 256, 88, 204, 20, u"B = 0");
  for (int a = 0; a < kGamepadAxes; ++a) {
    const int y = 110 + a * 29;
    CreateGadget(GadgetKind::Label, GadgetGamepadAxisLabelBase + a, into, 10, y + 6, 80, 20);
    CreateGadget(GadgetKind::TrackBar, GadgetGamepadAxisSliderBase + a, into, 92, y, 368, 30);
    SetGadgetRange(GadgetGamepadAxisSliderBase + a, 0, 255);
  }
  // Six buttons to a row, with gadget numbers following the bit numbers. Button 7, "Up", lands in
  // column 1 of row 1, at x = 86 and y = 318.
  for (int b = 0; b < kGamepadButtons; ++b)
    CreateGadget(GadgetKind::Button, GadgetGamepadButtonFirst + b, into, 10 + (b % 6) * 76,
                 288 + (b / 6) * 30, 70, 27, GamepadButtonNames[b], GadgetToggle);
  return true;
}

// Sliders and toggles into the shown channel's pad.
void ReadGamepadControls() {
  const int c = Gamepads.WindowChannel;
  for (int a = 0; a < kGamepadAxes; ++a)
    Gamepads.Axes[c][a] = GetGadgetState(GadgetGamepadAxisSliderBase + a);
  int clicked = 0;
  // R1 (bit 0) and A (bit 13) held down give 1 + 8192 = 8193.
  for (int b = 0; b < kGamepadButtons; ++b)
    if (GetGadgetState(GadgetGamepadButtonFirst + b)) clicked |= 1 << b;
  Gamepads.ClickedButtons[c] = clicked;
}

// The keys press channel 3 only.
int KeyBitsFor(int channel) { return channel == 3 ? Gamepads.KeyBits : 0; }

} // namespace

// Refreshes only the texts, which makes it cheap enough for PollGamepadKeys to call on a key
// change. The B value comes from Buttons, so it includes the PC keys.
void ShowGamepadValues() {
  if (!WindowExists(WindowGamepad)) return;
  const int c = Gamepads.WindowChannel;
  for (int a = 0; a < kGamepadAxes; ++a)
    SetGadgetText(GadgetGamepadAxisLabelBase + a,
                  GamepadItemName(a) + u"  " + DecimalText(Gamepads.Axes[c][a]));
  if (ButtonsLabel >= 0) SetGadgetText(ButtonsLabel, u"B = " + DecimalText(Gamepads.Buttons[c]));
}

namespace {

// Every gadget in line with the shown channel's pad.
void SyncGamepadGadgets() {
  const int c = Gamepads.WindowChannel;
  const bool plugged = GamepadPluggedIn[c] != 0;
  SetGadgetState(GadgetGamepadChannel, c - 3);
  SetGadgetState(GadgetGamepadType, GamepadPadType[c] - 128);
  SetGadgetState(GadgetGamepadPlugged, plugged ? 1 : 0);
  DisableGadget(GadgetGamepadType, !plugged);
  for (int a = 0; a < kGamepadAxes; ++a) {
    SetGadgetState(GadgetGamepadAxisSliderBase + a, Gamepads.Axes[c][a]);
    // A generic pad's sliders are only disabled; their stored values return when another type is
    // chosen.
    DisableGadget(GadgetGamepadAxisSliderBase + a, !plugged || GamepadPadType[c] == 130);
  }
  for (int b = 0; b < kGamepadButtons; ++b) {
    // The toggles show clicked buttons only. If they also showed held keys, the next
    // ReadGamepadControls would take those keys for clicks and keep them down.
    SetGadgetState(GadgetGamepadButtonFirst + b, (Gamepads.ClickedButtons[c] >> b) & 1);
    DisableGadget(GadgetGamepadButtonFirst + b, !plugged);
  }
  ShowGamepadValues();
}

} // namespace

void ShowGamepadWindowNow() {
  if (!WindowExists(WindowGamepad) && !BuildGamepadWindow()) return;
  // A program reading its pad in a loop finds the window up already: nothing to redo.
  if (!IsWindowVisible(WindowGamepad)) {
    SyncGamepadGadgets();
    if (GetWindowState(WindowGamepad) == WindowState::Minimized)
      SetWindowState(WindowGamepad, WindowState::Normal);
    HideWindow(WindowGamepad, false, false);
  }
}

int HandleGamepadWindowEvent(int gadget) {
  // 0 tells the caller that the gadget belongs elsewhere.
  if (!WindowExists(WindowGamepad) || GadgetWindow(gadget) != WindowGamepad) return 0;
  const int c = Gamepads.WindowChannel;
  if (gadget == GadgetGamepadChannel) {
    // Anything but item 1 selects channel 3, so WindowChannel stays a channel the window can show.
    Gamepads.WindowChannel = GetGadgetState(GadgetGamepadChannel) == 1 ? 4 : 3;
    SyncGamepadGadgets();
  } else if (gadget == GadgetGamepadType) {
    const int index = GetGadgetState(GadgetGamepadType);
    // With no valid selection the type is kept, and the sync below puts the list back in line with
    // it.
    if (index >= 0 && index <= 3) GamepadPadType[c] = 128 + index;
    SyncGamepadGadgets();
  } else if (gadget == GadgetGamepadPlugged) {
    GamepadPluggedIn[c] = GetGadgetState(GadgetGamepadPlugged) ? 1 : 0;
    // The plugged-in flag must be stored first, because SetGamepadButtons reads it: unplugging
    // clears the bits, and plugging in brings back toggles still down and keys still held.
    SetGamepadButtons(c, Gamepads.ClickedButtons[c] | KeyBitsFor(c));
    Host.LogActivity(u"USB gamepad on channel " + DecimalText(c) +
                     (GamepadPluggedIn[c] ? u" plugged in" : u" unplugged"));
    SyncGamepadGadgets();
  } else if ((gadget >= GadgetGamepadAxisSliderBase &&
              gadget < GadgetGamepadAxisSliderBase + kGamepadAxes) ||
             (gadget >= GadgetGamepadButtonFirst && gadget <= GadgetGamepadButtonLast)) {
    ReadGamepadControls();
    // Held keys are merged in, so that moving a slider or clicking a button does not release them.
    SetGamepadButtons(c, Gamepads.ClickedButtons[c] | KeyBitsFor(c));
    ShowGamepadValues();
  } else {
    return 0;
  }
  return 1;
}

} // namespace tav
