// Hobby servos on PWM pins: the SERVO statement sets a 50 Hz pulse of 1.5 ms +- 0.7 ms
// for positions -120 to 120, and the Servos window (window 6, canvas 73) shows every
// servo as a dial.
#pragma once
#include <string_view>

#include "core/text.h"

namespace tav {

inline int ServosShown = 0; // window 6 shown
inline Text ServoLastKey;   // the PwmPinsKey last drawn; "" draws anew

// SERVO channel, position [, position B]
void CmdServo(std::u16string_view arguments);
// Shows (restoring a minimised window) or hides window 6 and ticks the menus.
void ShowServosWindow(int show);
// Redraws window 6 when it is shown and its key changed.
void RefreshServoWindowIfChanged();
// Every servo pin as "gp:position|" (one decimal), then the canvas size "WxH".
Text PwmPinsKey();
// Sizes window 6 for the servos and draws their dials into canvas 73.
void DrawServosWindow();
// Window 6 changed its size: the canvas follows and the dials are drawn again.
void ServosWindowResized();

} // namespace tav
