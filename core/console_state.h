// The console text that the simulated board writes and reads: the PRINT line not yet
// ended, the line PRINT @ writes over, and the keys waiting for INKEY$. The console
// window (shell) shows the lines; the engine writes them through the host interface.
#pragma once
#include "core/text.h"

namespace tav {

constexpr int kConsoleLastCursorLine = 1999; // PRINT @ goes no further down

inline int ConsoleCursorLine = -1; // 0-based line PRINT @ writes over; -1 = append
inline Text ConsoleCursorLineText; // that line as it was when it became current
inline Text PendingConsoleOutput;  // printed text not yet ended by a line end
inline Text KeyBuffer;             // keys for INKEY$, oldest first

} // namespace tav
