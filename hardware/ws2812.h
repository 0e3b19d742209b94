// WS2812 LED strings: the colours a program last sent on each pin and the window that
// shows every string (window 7, canvas 80).
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "hardware/hardware.h"

namespace tav {

// Per GP pin: LEDs in the string (0 none), its type letter and its colour words (red in
// bits 23:16, green 15:8, blue 7:0; type W a white level in 31:24).
constexpr int kWs2812MaxLeds = 256;
inline int Ws2812LedCount[kPinCount] = {};
inline char16_t Ws2812Type[kPinCount] = {};
inline uint32_t Ws2812Colours[kPinCount][kWs2812MaxLeds] = {};
inline int Ws2812Shown = 0;     // window 7 shown
inline Text Ws2812LastKey;      // the key of the strings last drawn

// WS2812 type, pin, count, colours%() | colour (one LED)
void CmdWs2812(std::u16string_view arguments);
// Forgets every string (a RUN, a cleared program state); the colours stay stored.
void ClearWs2812Strings();
// The text key of all strings: pin, type, ":", the colours in hex each followed by ",",
// then "|"; "" when there are none.
Text PinListsText();
// Redraws window 7 when it is shown and its key changed.
void RefreshWs2812Window();
// Shows (restoring a minimised window) or hides window 7 and ticks the menus.
void ShowWs2812Window(int show);
// Sizes window 7 for the strings and draws them into canvas 80.
void DrawWs2812Window();

} // namespace tav
