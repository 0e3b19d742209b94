// The console text that the simulated board writes and reads: the PRINT line not yet
// ended, the line PRINT @ writes over, and the keys waiting for INKEY$. The console
// window (shell) shows the lines; the engine writes them through the host interface.
#pragma once
#include "core/text.h"

namespace tav {

constexpr int kConsoleLastCursorLine = 1999; // PRINT @ goes no further down
// The longest console line. The board's console is a serial line that holds nothing; a
// terminal wraps what runs past its width. Here a line that grows past this many
// characters (a loop that prints without a line end, a huge string) is written out in
// pieces of this width, each a console line of its own, so that neither the open line
// nor the console's lines can grow without bound. A multiple of the 8-character print
// zones, and wider than any display's PRINT @ row (1920 pixels are 240 columns).
constexpr int kConsoleLineWidth = 1024;

inline int ConsoleCursorLine = -1; // 0-based line PRINT @ writes over; -1 = append
inline Text ConsoleCursorLineText; // that line as it was when it became current
inline Text PendingConsoleOutput;  // printed text not yet ended by a line end
inline Text KeyBuffer;             // keys for INKEY$, oldest first

} // namespace tav
