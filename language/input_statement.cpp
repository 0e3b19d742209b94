#include "language/input_statement.h"

#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/expression.h"
#include "interpreter/run_control.h"
#include "interpreter/variables.h"
#include "language/builtin_library.h"
#include "language/file_numbers.h"
#include "platform/ui/ui.h"
#include "core/console_state.h"
#include "core/host.h"

namespace tav {

Text InputVariables;
int InputIsLine = 0;
Text InputPromptLine;
int64_t InputPromptLineIndex = -1;
int64_t InputRequestCount = 0;

namespace {
// The statement of the INPUT that waits (the IF's for one in a single-line IF's part):
// an answer the variables refuse is reported there, wherever the run has moved on to.
int64_t InputStatementIndex = 0;
} // namespace

namespace {

constexpr int64_t kComLineRetryMs = 20; // INPUT # looks for a COM line this often
bool WaitingForComLine = false;          // the status bar asks for a COM line

// The k-th (1-based) comma-separated part of answer, trimmed of blanks; "" when the
// answer has fewer parts. Quotes do not protect commas here.
Text AnswerPart(std::u16string_view answer, int64_t k) {
    size_t from = 0;
    for (int64_t i = 1; i < k; ++i) {
        const size_t comma = answer.find(u',', from);
        if (comma == std::u16string_view::npos)
            return Text();
        from = comma + 1;
    }
    const size_t comma = answer.find(u',', from);
    std::u16string_view part = answer.substr(from, comma == std::u16string_view::npos ? comma : comma - from);
    while (!part.empty() && IsBlankChar(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && IsBlankChar(part.back()))
        part.remove_suffix(1);
    return Text(part);
}

// The prompt line shows what was typed: found by its remembered index, or (when lines
// were trimmed or held meanwhile) as the last line that still reads the prompt.
void ShowAnswerOnPromptLine(const Text& answer) {
    const int count = Host.ConsoleLineCount();
    if (count == 0)
        return;
    int64_t index = InputPromptLineIndex;
    if (index < 0 || index >= count || Host.ConsoleLineText(int(index)) != InputPromptLine) {
        index = -1;
        for (int i = count - 1; i >= 0; --i) {
            if (Host.ConsoleLineText(i) == InputPromptLine) {
                index = i;
                break;
            }
        }
    }
    if (index >= 0)
        Host.ReplaceConsoleLine(int(index), InputPromptLine + answer);
}

// An answer that is a whole number fitting in 64 bits (blanks around it, a sign before
// it), for an integer variable to take exactly.
bool WholeNumberAnswer(std::u16string_view item, int64_t& n) {
    size_t i = 0, end = item.size();
    while (i < end && (item[i] == u' ' || item[i] == u'\t'))
        ++i;
    while (end > i && (item[end - 1] == u' ' || item[end - 1] == u'\t'))
        --end;
    const bool negative = i < end && item[i] == u'-';
    if (i < end && (item[i] == u'-' || item[i] == u'+'))
        ++i;
    if (i == end)
        return false;
    uint64_t magnitude = 0;
    for (; i < end; ++i) {
        if (!IsDigitChar(item[i]))
            return false;
        const uint64_t digit = uint64_t(item[i] - u'0');
        if (magnitude > (uint64_t(1) << 63) / 10 ||
            magnitude * 10 + digit > (uint64_t(1) << 63) - (negative ? 0 : 1))
            return false;
        magnitude = magnitude * 10 + digit;
    }
    n = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// Fills the variables of the list in the parse state from the answer. INPUT # takes a
// part written in double quotes without them (stripQuotes).
void AssignAnswer(const Text& answer, int isLine, bool stripQuotes = false) {
    for (int64_t k = 1;; ++k) {
        const VarRef v = ParseVariableRef();
        if (ErrorPending || !v)
            return;
        Text item = isLine ? answer : AnswerPart(answer, k);
        if (stripQuotes && !isLine && item.size() >= 2 && item.front() == u'"' && item.back() == u'"')
            item = item.substr(1, item.size() - 2);
        Value value;
        int64_t whole = 0;
        if (v.IsString())
            StringValue(value, item);
        else if (v.IsInteger() && WholeNumberAnswer(item, whole))
            IntegerValue(value, whole);
        else
            InitValue(value, LeadingDecimalNumber(item));
        AssignVariable(v, value);
        if (ErrorPending || isLine || !AcceptToken(","))
            return;
    }
}

} // namespace

// INPUT ["prompt" ;|,] var [, var ...]
void CmdInput(std::u16string_view rest, int isLine) {
    const std::u16string_view trimmed = TrimSpaces(rest);
    if (!trimmed.empty() && trimmed[0] == u'#') {
        CmdInputFromFileOrCom(trimmed, isLine);
        return;
    }
    // The answer comes through the window events, which a command-box line does not wait
    // for; a FUNCTION running inside an expression waits for it in its own loop.
    const char16_t* word = isLine ? u"LINE INPUT" : u"INPUT";
    if (CommandBoxActive) {
        RaiseError(Text(word) + u" can't be used in the command box (it needs the program around it)");
        return;
    }
    SetStatementText(rest);
    Text prompt = isLine ? Text() : Text(u"? ");
    if (PeekNextCode() == u'"') {
        Value p;
        EvaluateExpression(p);
        if (ErrorPending)
            return;
        if (!ExpectString(p))
            return;
        if (AcceptToken(";"))
            prompt = isLine ? p.text : p.text + u"? ";
        else if (AcceptToken(","))
            prompt = p.text;
        else {
            RaiseError(u"Expected ; or , after the prompt");
            return;
        }
    }
    InputVariables = RestOfStatement();
    if (InputVariables.empty()) {
        RaiseError(u"INPUT needs a variable");
        return;
    }
    InputIsLine = isLine;
    InputPromptLine = PendingConsoleOutput + prompt;
    PendingConsoleOutput.clear();
    // A prompt line wider than the console's lines is wrapped as PRINT wraps; the answer
    // is shown after its last piece.
    if (InputPromptLine.size() > size_t(kConsoleLineWidth)) {
        size_t at = 0;
        for (; InputPromptLine.size() - at > size_t(kConsoleLineWidth); at += kConsoleLineWidth)
            Host.ConsoleWriteLine(InputPromptLine.substr(at, kConsoleLineWidth));
        InputPromptLine.erase(0, at);
    }
    Host.ConsoleWriteLine(InputPromptLine);
    InputPromptLineIndex = Host.ConsoleLineCount() - 1;
    InputStatementIndex = CurrentLine;
    RunState = kWaitingInput;
    ++InputRequestCount;
    if (GadgetExists(GadgetConsoleInput)) {
        Host.SetConsoleInputLabel(u"Input:");
        Host.EnableConsoleInput(true);
        Host.ShowConsoleWindow(1);
        SetActiveGadget(GadgetConsoleInput);
    }
    Host.SetStatusText(u"Waiting for input: type it in the console and press Enter");
}

// INPUT #n, var [, var ...] | LINE INPUT #n, var$
void CmdInputFromFileOrCom(std::u16string_view rest, int isLine) {
    SetStatementText(rest);
    const int n = CheckFileOpen();
    if (!n)
        return;
    if (!AcceptToken(",")) {
        RaiseError(u"Expected , after the file number");
        return;
    }
    int noLine = 0;
    const Text line = ReadFileLine(n, noLine);
    if (ErrorPending)
        return;
    if (noLine) {
        const Text port = u"COM" + Utf8ToText(std::to_string(FileTable[n].port));
        // A command-box line cannot wait: the run around it does not move on.
        if (CommandBoxActive) {
            RaiseError(u"No complete line has arrived on " + port + u" yet");
            return;
        }
        // This statement runs again every 20 ms until the line is there; interrupts
        // may run meanwhile.
        NextLine = int(CurrentLine);
        WakeTime = NowMs() + kComLineRetryMs;
        RunState = kTimedWait;
        Host.SetStatusText(u"Waiting for a line on " + port + u" - type it in the Serial Terminal");
        WaitingForComLine = true;
        return;
    }
    // The status bar stops asking for the line once it is there.
    if (WaitingForComLine && RunState != kStopped)
        Host.SetStatusText(kRunningStatus);
    WaitingForComLine = false;
    AssignAnswer(line, isLine, true);
    if (!ErrorPending)
        ExpectEndOfStatement();
}

int CmdLineInput(std::u16string_view rest) {
    SetStatementText(rest);
    if (!MatchKeyword("INPUT"))
        return 0;
    const Text after = StatementText.substr(size_t(ParsePosition - 1));
    CmdInput(after, 1);
    return 1;
}

void ConsoleInputEntered() {
    if ((RunState == kRunning || RunState == kTimedWait)) {
        KeyBuffer += Host.ConsoleInputText();
        KeyBuffer += u'\r';
        Host.SetConsoleInputText(u"");
        return;
    }
    if (RunState != kWaitingInput || Paused)
        return;
    const Text answer = Host.ConsoleInputText();
    ShowAnswerOnPromptLine(answer);
    Host.SetConsoleInputText(u"");
    Host.SetConsoleInputLabel(u"Input:");
    ClearError();
    SetStatementText(InputVariables);
    AssignAnswer(answer, InputIsLine);
    InputPromptLineIndex = -1;
    if (ErrorPending) {
        ErrorLineIndex = InputStatementIndex;
        ReportRunError();
        return;
    }
    RunState = kRunning;
    Host.SetStatusText(kRunningStatus);
}

} // namespace tav
