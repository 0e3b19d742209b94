// The Wii Classic controller and the Wii Nunchuck on the system I2C bus. The I2C traffic
// is not simulated: the Wii controller window (21) is the controller.
#pragma once
#include <string_view>

#include "core/text.h"
#include "core/value.h"

namespace tav {

constexpr int kWiiNone = 0, kWiiClassic = 1, kWiiNunchuck = 2;
constexpr int kWiiButtons = 15;

struct WiiControllerState {
  int OpenType = kWiiNone;
  int Values[6] = {};  // Classic LX LY RX RY L R; Nunchuck JX JY AX AY AZ (sixth unused)
  int Buttons = 0;     // the window's 15 button bits
  int Mask = 32767;    // Classic button mask
};
inline WiiControllerState WiiController;

// WII [CLASSIC | NUNCHUCK] OPEN [sub [, mask]] | WII CLASSIC | NUNCHUCK CLOSE
void CmdWii(std::u16string_view arguments);
// An item of the open controller: type kWiiClassic or kWiiNunchuck, item upper case.
void WiiItemValue(int type, const Text& item, Value& result);
// "LX" ... for the Classic, "JX" ... for the Nunchuck ("" for the unused sixth).
Text WiiAxisName(int index);
int WiiAxisMaximum(int index);
// The window's sliders and buttons into the record; raises the WII interrupt.
void ReadWiiControls();
void ShowWiiValues();
void ShowWiiWindow();
// Hides the window; the controller stays open.
void HideWiiWindow();
// The window's gadgets: 1 when gadget is one of them.
int HandleWiiWindowEvent(int gadget);
// Around each run: no controller open, no handler, nothing pending, the window hidden.
void ResetWiiController();

} // namespace tav
