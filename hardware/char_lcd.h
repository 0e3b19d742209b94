// The character LCD (HD44780 type, on six pins or an I2C backpack): four lines of text, a
// cursor and a backlight, drawn in the Character LCD window (20) as a green module.
#pragma once
#include <cstdint>

#include "core/text.h"
#include "hardware/hardware.h"

namespace tav {

struct CharacterLcdState {
  int Initialised = 0;
  int Rows = 2;     // 2 or 4
  int Columns = 16; // 16, 20 or 40
  Text Lines[4];    // from column 1; shorter than Columns when the rest is blank
  int CursorRow = 0;
  int64_t CursorColumn = 0; // 0-based column of the next character
  int CursorMode = 0;       // bit 0 underline, bit 1 blinking block
  int BlinkPhase = 0;
  int Backlight = 1;
  int Dirty = 0;
};
inline CharacterLcdState CharacterLcd;

// The display model. LcdWriteText raises "LCD line must be 1 to 4" for a bad line.
void LcdWriteText(int64_t line, int64_t pos, const Text& text);
void LcdWriteByte(int value, bool isData);
void LcdClear();
// Creates, resizes and paints the window from the model.
void DrawLcdWindow();
// Shows the window (drawn from the model, not activated) or hides it; the Window menu's
// marks follow. Showing does nothing while no LCD INIT holds.
void ShowCharacterLcdWindow(bool show);

} // namespace tav
