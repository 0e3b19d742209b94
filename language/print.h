// PRINT (also written ?): builds console lines from the PRINT items, keeps the line a
// trailing ";" or "," leaves open in PendingConsoleOutput (shell/console.h), and places
// text with TAB( ) and @( ). Also the two small output operations that the listing
// commands share.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// PRINT [#n,] [item [;|,] ...]; rest is the text after PRINT or ?.
void CmdPrint(std::u16string_view rest);
// The PRINT items at the cursor appended to line, each as soon as it is made (for the
// console, line is PendingConsoleOutput itself); endsLine (out) is 1 when the statement
// ends the line. toConsole 0 for a file (@ is then read and ignored).
void FormatPrintItems(Text& line, int& endsLine, int toConsole);
// Writes text unchanged to BASIC file number n.
void PrintToFileNumber(int64_t n, std::u16string_view text);
// While the open console line (PendingConsoleOutput) is longer than kConsoleLineWidth,
// its first kConsoleLineWidth characters are written out as a console line, as a
// terminal wraps: what is left open is at most that wide. Every writer that adds to the
// open line calls it afterwards; PRINT after each item, so that one PRINT and several
// give the same rows and columns.
void WrapPendingConsoleOutput();
// One whole line: n < 1 the console (directly, not through the pending line), else
// file number n with CR LF.
void PrintLineToChannel(int64_t n, std::u16string_view text);

} // namespace tav
