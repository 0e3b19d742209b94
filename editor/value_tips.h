// Value tips: while a program is paused, resting the mouse on a name in the code editor
// shows its value (or an array element's) in a call tip beside it.
#pragma once
#include <string>

#include "core/text.h"

namespace tav {

// On the editor's dwell-start notification; position < 0 when the mouse is not over text.
void ShowHoverValue(int gadget, int position);
// Shows text as the editor's call tip at position.
void ShowEditorCallTip(int gadget, int position, const Text& text);
// The tip for the text of one editor line with the mouse at byte column, or "" for none;
// start gets the column where the tip's word begins.
Text HoverValueText(const std::string& line, int column, int& start);

} // namespace tav
