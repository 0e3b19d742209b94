// Tools > Character Map... (window 30): every character of the eight built-in display
// fonts drawn as the simulated display draws it; a click chooses one, and its code is
// copied as a number, as "&H" hex or as a Chr$( ) expression.
#pragma once
#include "core/text.h"

namespace tav {

struct WindowEvent;

inline int CharMapFont = 1;  // the font shown, 1 to 8
inline int CharMapCode = 65; // the chosen code; kept when another font is chosen

// The map's arithmetic for a font: rows of 16 cells of 32 x 32 pixels, the glyph scaled
// by whole steps to fit 26 pixels.
struct CharMapLayout {
    int Rows = 0;
    int Scale = 1;
    int CanvasHeight = 0; // the canvas is 512 wide
    int WindowHeight = 0; // the window is 532 wide
    int InfoY = 0;        // the chosen character's line
    int ButtonsY = 0;
};
CharMapLayout CharacterMapLayout(int width, int height, int count);

// The line under the map: the chosen code in its three forms with the font, or a hint
// giving the font's range when the code is not in it.
Text CharacterMapInfo(int font, int code);

void ShowCharacterMap();
// Lays out and redraws window 30 for CharMapFont and CharMapCode.
void DrawCharacterMap();
// Gadgets 430 (font), 431 (the map) and 433 to 435 (the copy buttons).
void CharacterMapEvent(const WindowEvent &event);

} // namespace tav
