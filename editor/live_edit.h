// Live edit: the program, edited while paused, is loaded and linked again when it
// continues or steps, and every position the run remembers (the next statement, the
// return points of open calls, GOSUBs and interrupts, the open FOR loops) moves to the
// same statement of the new text, so the run keeps all its state.
#pragma once
#include <string_view>

namespace tav {

// 1 when the paused program may go on (nothing changed, the change was taken in, or it
// waits because the pause is inside a FUNCTION); 0 when the edited text does not link.
int ApplyLiveEdit();

// Where a saved position goes: its editor line oldLine (with offset statements before it
// on that line) in the old text of oldLines lines, given the common head and tail line
// counts, in the new text of newLines lines. Gives the new line and offset.
void MoveLiveEditLine(int oldLine, int offset, int oldLines, int newLines, int head, int tail,
                      int& newLine, int& newOffset);

} // namespace tav
