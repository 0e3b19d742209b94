// The simulated GPS receiver: a position, fix and satellites the user sets in the GPS
// window (27), moving along its track when "Moving" is ticked, read by GPS( ) once the
// receiver is connected by OPTION GPS or OPEN ... AS GPS. The saved values live in
// Settings.Board; the connection's COM port and time zone in hardware/com_ports.h.
#pragma once
#include <cstdint>

#include "core/value.h"

namespace tav {

inline double GpsDop = 1.1;          // dilution of precision
inline double GpsGeoid = 45.4;       // geoid separation, metres
inline int GpsMoving = 0;            // the "Moving" box
inline int64_t GpsLastAdvance = 0;   // ms clock of the last advance; 0 none yet

// GPS(item): the cursor stands after the name.
void FuncGps(Value& result);
// Moves the position along the track at the speed for the time since the last call.
void AdvanceGpsNow();
// OPTION GPS tx, rx [, baud] | DISABLE, the cursor after GPS; command box only.
void CmdOptionGps();
// 1 when OPTION GPS is kept or a COM port is open AS GPS.
int GpsConnected();
// Builds window 27 on the first show; 1 shows it (restored, with a fresh status), 0
// hides it; the View menu ticks follow.
void ShowGpsWindow(int show);
// The window's status text (and, while moving, its position boxes); nothing without it.
void RefreshGpsWindowStatus();
// Set (or Enter in the window): the boxes' numbers become the receiver's values.
void ApplyGpsWindowValues();
// The 300 ms timer while the window is shown: advance and show the new position.
void GpsTimerTick();

} // namespace tav
