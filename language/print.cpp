#include "language/print.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/value.h"
#include "interpreter/expression.h"
#include "language/builtin_library.h"
#include "language/file_numbers.h"
#include "language/number_format.h"
#include "core/console_state.h"
#include "core/host.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tav {

namespace {

constexpr int64_t kPrintZone = 8;   // "," moves to the next multiple of 8 characters
constexpr double kCellWidth = 8;    // @( ) x and y are pixels of an 8 x 12 character cell
constexpr double kCellHeight = 12;

void FitToColumn(Text& line, int64_t column) {
    if (int64_t(line.size()) > column)
        line.resize(size_t(column));
    else
        line.append(size_t(column - int64_t(line.size())), u' ');
}

// Set when an item of the console PRINT running printed something itself.
bool PrintItemOutput = false;
// Console PRINT statements begun so far: a FUNCTION in an item that printed is seen by
// this count even when it left the open line exactly as long as it found it.
uint64_t ConsolePrintCount = 0;
// Pieces of the open line written out by WrapPendingConsoleOutput so far.
uint64_t ConsoleWrapCount = 0;

// For the console, line is the open console line: it is cut as soon as text makes it
// wider than the console, so TAB, @, "," and MM.HPOS in the items after it count from
// where the terminal's row now begins, as they would in a PRINT of their own.
[[gnu::always_inline]] inline void WrapIfConsole(int toConsole) {
    if (toConsole && PendingConsoleOutput.size() > size_t(kConsoleLineWidth))
        WrapPendingConsoleOutput();
}

int64_t CellIndex(double pixels, double cell) {
    const int64_t n = TruncToInt64(pixels / cell);
    return n < 0 ? 0 : n;
}

// TAB(n): only when the three letters are followed by "(".
bool AtTabItem() {
    if (UpperAscii(StatementCharAt(ParsePosition)) != u'T' ||
        UpperAscii(StatementCharAt(ParsePosition + 1)) != u'A' ||
        UpperAscii(StatementCharAt(ParsePosition + 2)) != u'B')
        return false;
    int64_t p = ParsePosition + 3;
    while (IsBlankChar(StatementCharAt(p)))
        ++p;
    if (StatementCharAt(p) != u'(')
        return false;
    ParsePosition = p + 1;
    return true;
}

} // namespace

void FormatPrintItems(Text& line, int& endsLine, int toConsole) {
    endsLine = 1;
    Value item;
    while (!ErrorPending && !AtEndOfStatement()) {
        const char16_t c = CurrentChar();
        if (AtTabItem()) {
            int64_t column = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                break;
            // A column below 1 is column 1. The blanks before the column are a string
            // built to the program's size: past the limit that is an error, not a cut.
            column = std::max<int64_t>(column, 1);
            if (!AcceptToken(")")) {
                RaiseError(u"Expected )");
                break;
            }
            if (!BuiltSizeAllowed(u"TAB", column - 1))
                break;
            if (int64_t(line.size()) < column - 1)
                line.append(size_t(column - 1 - int64_t(line.size())), u' ');
            WrapIfConsole(toConsole);
            endsLine = 1;
        } else if (c == u'@') {
            ++ParsePosition;
            if (!AcceptToken("(")) {
                RaiseError(u"Expected ( after @");
                break;
            }
            const double x = EvaluateNumber();
            double y = 0;
            bool hasY = false;
            if (!ErrorPending && AcceptToken(",")) {
                if (PeekNextCode() != u',') {
                    y = EvaluateNumber();
                    hasY = true;
                }
                if (!ErrorPending && AcceptToken(","))
                    EvaluateNumber(); // the colour of a real board's display
            }
            if (ErrorPending)
                break;
            if (!AcceptToken(")")) {
                RaiseError(u"Expected )");
                break;
            }
            if (toConsole) {
                const int64_t column = CellIndex(x, kCellWidth);
                if (!BuiltSizeAllowed(u"PRINT @", column))
                    break;
                if (hasY) {
                    Text before = std::move(line);
                    line.clear(); // for the console, line is the open console line
                    if (!before.empty())
                        Host.ConsolePrintLine(before);
                    const int64_t row = CellIndex(y, kCellHeight);
                    Host.SetConsoleCursorLine(row > kConsoleLastCursorLine ? kConsoleLastCursorLine
                                                                      : int(row));
                    line = ConsoleCursorLineText;
                }
                FitToColumn(line, column);
                WrapIfConsole(toConsole);
            }
            endsLine = 1;
        } else if (c == u';') {
            ++ParsePosition;
            endsLine = 0;
        } else if (c == u',') {
            ++ParsePosition;
            endsLine = 0;
            line.append(size_t(kPrintZone - int64_t(line.size()) % kPrintZone), u' ');
            WrapIfConsole(toConsole);
        } else {
            const size_t before = line.size();
            const uint64_t printsBefore = ConsolePrintCount;
            EvaluateExpression(item);
            // For the console, line is the open console line: a FUNCTION in the item
            // that printed has changed it or run a PRINT of its own.
            if (toConsole && (line.size() != before || ConsolePrintCount != printsBefore))
                PrintItemOutput = true;
            if (ErrorPending)
                break;
            if (item.type == ValueString)
                line += item.text;
            else
                line += NumberValueToText(item);
            WrapIfConsole(toConsole);
            endsLine = 1;
        }
    }
}

void WrapPendingConsoleOutput() {
    constexpr size_t width = size_t(kConsoleLineWidth);
    if (PendingConsoleOutput.size() <= width)
        return;
    // Taken out first: the writer may be asked for the open line meanwhile.
    Text open = std::move(PendingConsoleOutput);
    PendingConsoleOutput.clear();
    size_t at = 0;
    for (; open.size() - at > width; at += width) {
        Host.ConsolePrintLine(open.substr(at, width));
        ++ConsoleWrapCount;
    }
    open.erase(0, at);
    PendingConsoleOutput = std::move(open) + PendingConsoleOutput;
}

void PrintToFileNumber(int64_t n, std::u16string_view text) {
    if (n >= 1 && n <= kFileNumberCount)
        WriteFileText(int(n), text);
}

void PrintLineToChannel(int64_t n, std::u16string_view text) {
    if (n < 1) {
        Host.ConsoleWriteLine(Text(text));
        return;
    }
    PrintToFileNumber(n, Text(text) + u"\r\n");
}

// PRINT [#n [, item ...]] | PRINT [item [;|,] ...]
void CmdPrint(std::u16string_view rest) {
    SetStatementText(rest);
    int endsLine = 1;
    if (PeekNextCode() == u'#') {
        const int64_t n = CheckFileOpen();
        if (ErrorPending)
            return;
        if (!AtEndOfStatement() && !AcceptToken(",")) {
            RaiseError(u"Expected , after the file number");
            return;
        }
        Text text;
        FormatPrintItems(text, endsLine, 0);
        if (ErrorPending)
            return;
        if (endsLine)
            text += u"\r\n";
        PrintToFileNumber(n, text);
        return;
    }
    // Each item goes onto the console's open line as soon as it is made, so what a
    // FUNCTION in a later item prints comes out between the items, as on the board, and
    // is never written over. An error prints nothing of the statement's own items,
    // unless such output already came between them, or the items already ran past the
    // console's width: the rows a terminal has wrapped stay, and so does the rest.
    const size_t base = PendingConsoleOutput.size();
    const uint64_t wrapsBefore = ConsoleWrapCount;
    ++ConsolePrintCount;
    PrintItemOutput = false;
    FormatPrintItems(PendingConsoleOutput, endsLine, 1);
    if (ErrorPending) {
        if (!PrintItemOutput && ConsoleWrapCount == wrapsBefore &&
            PendingConsoleOutput.size() >= base)
            PendingConsoleOutput.resize(base);
        WrapIfConsole(1);
        return;
    }
    WrapIfConsole(1);
    if (endsLine) {
        Text text = std::move(PendingConsoleOutput);
        PendingConsoleOutput.clear();
        Host.ConsolePrintLine(text);
    }
}

} // namespace tav
