// Tools > Colour Picker... (window 29): a colour mixed from red, green and blue and
// copied as an RGB( ) expression, a number or "&H" hex for COLOUR and the drawing
// statements.
#pragma once
#include "core/text.h"

namespace tav {

struct WindowEvent;

// 0 to 255 each; they live for the whole run.
inline int PickerRed = 0;
inline int PickerGreen = 60;
inline int PickerBlue = 0;

// The three texts of the picker's fields for a colour: "RGB(r, g, b)", the number
// r * 65536 + g * 256 + b in decimal, and "&H" with the number as six hex digits.
Text PickerRgbText(int red, int green, int blue);
Text PickerNumberText(int red, int green, int blue);
Text PickerHexText(int red, int green, int blue);

void ShowColourPicker();
// Puts the three values into every gadget of window 29 and fills the preview.
void ColourPickerUpdate();
// Gadgets 415 to 417 (the sliders), 422 (Pick...) and 426 to 428 (the copy buttons).
void ColourPickerEvent(const WindowEvent &event);

} // namespace tav
