/*
 * Helps with typing and editing in the code editor by reading the lines around the caret or
 * selection and changing them through the editor's calls. The typing helpers run when the new
 * character is already in the text, so they judge the line with it included. Enter goes first to
 * block completion and, only if that did nothing, to plain indentation. The helpers remember
 * nothing between calls; what they do follows from the options and the current text.
 */
#include "editor/editing_aids.h"

#include <array>
#include <string>
#include <string_view>

#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

bool EditorReady() {
    return GadgetExists(G) && GetGadgetKind(G) == GadgetKind::CodeEditor;
}

// The aids act on the user's typing only: not while the text is loaded or read-only.
bool AidsMayAct() {
    return EditorReady() && !EditorTextLoading && !EditorIsReadOnly();
}

std::string LineText(int line) {
    return SciGetTextRange(G, SciPositionFromLine(G, line), SciGetLineEndPosition(G, line));
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool IsBlankLine(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view TrimBlanksAndTabs(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A tab counts as two blanks wherever it stands, so indentations of tabs and of blanks can be
// compared character by character.
std::string TabsToTwoBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            out += "  ";
        else
            out += c;
    }
    return out;
}

// The text before the first apostrophe that stands outside double quotes.
std::string_view WithoutComment(std::string_view text) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            inString = !inString;
        else if (text[i] == '\'' && !inString)
            return text.substr(0, i);
    }
    return text;
}

// The n-th (from 0) blank-separated word of a text, "" when it has fewer.
std::string_view NthWord(std::string_view text, int n) {
    // Only blanks separate words here, so tabs have to be turned into blanks beforehand.
    size_t pos = 0;
    for (int i = 0;; ++i) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos)
            return {};
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (i == n)
            return text.substr(pos, end - pos);
        pos = end;
    }
}

std::string LineEndText() {
    switch (SciGetEolMode(G)) {
    case SciEolCr:
        return "\r";
    case SciEolLf:
        return "\n";
    default:
        return "\r\n";
    }
}

// What may stand after the caret for Auto Close to add a partner (0: the line's end).
bool MayFollowPartner(int c) {
    return c == 0 || c == ' ' || c == ')' || c == ',' || c == ':' || c == ';' || c == '\t';
}

// The blocks Auto Complete closes: the first word that opens one, the closing line as the
// table writes it, and the beginnings of a line that show the block closed already.
struct BlockCloser {
    std::string_view Key;
    std::string_view Closing;
    // Unused places are empty and must be skipped when comparing, since an empty beginning would
    // match any line.
    std::array<std::string_view, 3> ClosedBy;
};

constexpr BlockCloser kBlockClosers[] = {
    {"SUB", "End Sub", {"END SUB"}},
    {"FUNCTION", "End Function", {"END FUNCTION"}},
    {"TYPE", "End Type", {"END TYPE"}},
    {"FOR", "Next", {"NEXT"}},
    {"DO", "Loop", {"LOOP"}},
    {"WHILE", "Wend", {"WEND"}},
    {"SELECT", "End Select", {"END SELECT", "CASE "}},
    {"IF", "EndIf", {"ENDIF", "END IF", "ELSE"}},
};

// The opener's own condition on the whole line (upper case, comment removed).
bool OpensBlock(std::string_view key, std::string_view upper) {
    if (key == "TYPE") {
        int blanks = 0;
        for (char c : upper)
            blanks += c == ' ';
        return blanks == 1; // TYPE name, not a TYPE statement of another form
    }
    if (key == "SELECT")
        return NthWord(upper, 1) == "CASE";
    // Only a THEN at the very end opens a block: "IF A THEN" does, "IF A THEN PRINT" does not.
    if (key == "IF")
        return upper.size() >= 5 && upper.substr(upper.size() - 5) == " THEN";
    return true;
}

// True when the first non-blank line after `line` stands at exactly `indent` and begins
// with one of the closer's words.
bool BlockClosedBelow(int line, const std::string &indent, const BlockCloser &closer) {
    const int count = SciGetLineCount(G);
    for (int next = line + 1; next < count; ++next) {
        const std::string text = TabsToTwoBlanks(LineText(next));
        if (IsBlankLine(text))
            continue;
        // Only the first non-blank line decides. With an indent of two blanks, "  NEXT i" shows a
        // FOR closed, while "    PRINT" is deeper and gives false at once.
        if (text.compare(0, indent.size(), indent) != 0 || text.size() <= indent.size() ||
            text[indent.size()] == ' ')
            return false;
        const std::string upper = UpperString(TrimBlanksAndTabs(text));
        for (std::string_view key : closer.ClosedBy) {
            if (!key.empty() && upper.compare(0, key.size(), key) == 0)
                return true;
        }
        return false;
    }
    return false;
}

} // namespace

void EditingAidsOnCharAdded(int ch) {
    AutoCloseOnChar(ch);
    if (ch == '\n' && !AutoCompleteBlock())
        AutoIndentOnEnter();
}

void AutoCloseOnChar(int ch) {
    if (!Settings.Editor.AutoCloseBrackets || (ch != '(' && ch != ')' && ch != '"') ||
        !AidsMayAct())
        return;
    const int caret = SciGetCurrentPos(G);
    const int line = SciLineFromPosition(G, caret);
    const int lineStart = SciPositionFromLine(G, line);
    const int lineEnd = SciGetLineEndPosition(G, line);
    if (caret - 1 < lineStart)
        return;
    // The typed character stands at caret - 1. The view before ends in front of it, while whole
    // includes it and the rest of the line.
    const std::string whole = SciGetTextRange(G, lineStart, lineEnd);
    const std::string_view before =
        std::string_view(whole).substr(0, size_t(caret - 1 - lineStart));
    const int next = caret < lineEnd ? SciGetCharAt(G, caret) : 0;

    // Nothing on a REM line, nor inside a comment.
    if (UpperString(std::string(TrimBlanksAndTabs(before)) + " ").compare(0, 4, "REM ") == 0)
        return;
    bool beforeInString = false;
    for (char c : before) {
        if (c == '"')
            beforeInString = !beforeInString;
        else if (c == '\'' && !beforeInString)
            return;
    }
    // The line's quotes and its bracket depth outside strings, up to a comment.
    int quotes = 0, depth = 0;
    // Text behind the caret counts too. Typing "(" in front of an existing ")" gives depth 0, so
    // no partner is added; in "PRINT (" depth is 1 and one is.
    for (char c : whole) {
        if (c == '"') {
            ++quotes;
        } else if (quotes % 2 == 0) {
            if (c == '\'')
                break;
            if (c == '(')
                ++depth;
            if (c == ')')
                --depth;
        }
    }

    OwnEditorEdit own;
    if (ch == '(') {
        if (!beforeInString && depth >= 1 && MayFollowPartner(next)) {
            JoinTypedKeyUndo();
            SciInsertText(G, caret, ")");
        }
    } else if (ch == ')') {
        // With "A()" and the caret between the brackets, typing ")" gives "A())" and depth -1, so
        // the surplus one after the caret goes.
        if (!beforeInString && next == ')' && depth < 0) {
            JoinTypedKeyUndo();
            SciDeleteRange(G, caret, 1);
        }
    } else if (quotes % 2 == 1) {
        // An odd count means a quote without a partner. Typed between two quotes it makes three,
        // so the one after the caret is removed; a first quote makes one and gets a partner. A
        // closing quote typed by hand makes two and never gets here.
        if (next == '"') {
            JoinTypedKeyUndo();
            SciDeleteRange(G, caret, 1);
        } else if (!beforeInString && MayFollowPartner(next)) {
            JoinTypedKeyUndo();
            SciInsertText(G, caret, "\"");
        }
    }
}

int AutoCompleteBlock() {
    if (!Settings.Editor.AutoCompleteBlocks || !AidsMayAct())
        return 0;
    const int line = SciLineFromPosition(G, SciGetCurrentPos(G));
    // The new line must be blank, so Enter in the middle of a statement, which carries text down,
    // completes nothing.
    if (line < 1 || !IsBlankLine(LineText(line)))
        return 0;

    // Tabs are replaced before anything is measured, so the completed lines are indented with
    // blanks even under a line that used tabs.
    const std::string previous = TabsToTwoBlanks(LineText(line - 1));
    const size_t indentLength = previous.find_first_not_of(' ');
    if (indentLength == std::string::npos)
        return 0;
    const std::string indent = previous.substr(0, indentLength);
    const std::string rest(
        TrimBlanksAndTabs(WithoutComment(std::string_view(previous).substr(indentLength))));
    const std::string upper = UpperString(rest);
    const std::string_view opener = NthWord(rest, 0);
    const std::string key = UpperString(opener);

    const BlockCloser *closer = nullptr;
    for (const BlockCloser &c : kBlockClosers) {
        if (c.Key == key)
            closer = &c;
    }
    if (!closer || !OpensBlock(key, upper))
        return 0;

    std::string closing = CapitaliseKeyword(closer->Closing, opener);
    if (key == "FOR") {
        // The loop variable is the second word before "=": "FOR i=1 TO 10" is cut to "FOR i" and
        // gives "Next i". Without a variable, the blank just added is stripped again below.
        const std::string_view head = std::string_view(rest).substr(0, rest.find('='));
        closing += " ";
        closing += NthWord(TrimBlanksAndTabs(head), 1);
    }
    while (!closing.empty() && closing.back() == ' ')
        closing.pop_back();
    // A block closed already still gets its indented line, only no closing line, and the result is
    // still 1.
    if (BlockClosedBelow(line, indent, *closer))
        closing.clear();

    // Under "  FOR i = 1 TO 10" the new line becomes four blanks, followed by a line "  Next i".
    std::string replacement = indent + "  ";
    if (!closing.empty())
        replacement += LineEndText() + indent + closing;
    const int lineStart = SciPositionFromLine(G, line);
    JoinTypedKeyUndo();
    OwnEditorEdit own;
    SciBeginUndoAction(G);
    SciSetTargetStart(G, lineStart);
    SciSetTargetEnd(G, SciGetLineEndPosition(G, line));
    SciReplaceTarget(G, replacement);
    SciEndUndoAction(G);
    SciGotoPos(G, lineStart + int(indent.size()) + 2);
    return 1;
}

void AutoIndentOnEnter() {
    if (!Settings.Editor.AutoIndentLines || !AidsMayAct())
        return;
    const int caret = SciGetCurrentPos(G);
    const int line = SciLineFromPosition(G, caret);
    // Acts only with the caret at the very start of the new line; where it already stands behind
    // an indentation, nothing is added.
    if (line < 1 || caret != SciPositionFromLine(G, line))
        return;
    const std::string previous = LineText(line - 1);
    size_t indent = 0;
    while (indent < previous.size() && IsBlankOrTab(previous[indent]))
        ++indent;
    // A previous line of blanks only hands nothing on. Otherwise its tabs and blanks are copied
    // unchanged, unlike in AutoCompleteBlock.
    if (indent == 0 || indent == previous.size())
        return;
    JoinTypedKeyUndo();
    OwnEditorEdit own;
    SciInsertText(G, caret, std::string_view(previous).substr(0, indent));
    SciGotoPos(G, caret + int(indent));
}

void CommentSelectedLines(int mark) {
    if (!EditorReady() || EditorIsReadOnly())
        return;
    const int end = SciGetSelectionEnd(G);
    const int first = SciLineFromPosition(G, SciGetSelectionStart(G));
    int last = SciLineFromPosition(G, end);
    if (last > first && end == SciPositionFromLine(G, last))
        --last;
    OwnEditorEdit own;
    EditorManyChanges = 1;
    SciBeginUndoAction(G);
    // The edits add or remove no line ends, so the line numbers hold, while positions shift and
    // are asked for anew on each line.
    for (int line = first; line <= last; ++line) {
        const int pos = SciGetLineIndentPosition(G, line);
        const int lineEnd = SciGetLineEndPosition(G, line);
        if (mark) {
            // A line that is a comment already gets a second apostrophe, and unmarking takes off
            // one, so marking and unmarking cancel out.
            if (pos < lineEnd)
                SciInsertText(G, pos, "'");
        } else if (pos < lineEnd && SciGetCharAt(G, pos) == '\'') {
            SciDeleteRange(G, pos, 1);
        }
    }
    SciEndUndoAction(G);
    EditorManyChanges = 0;
    UpdateProgramModified();
}

void CommentSelectedLinesCommand(int mark) {
    if (RunState != kStopped && !Paused) {
        SetStatusText(u"Pause or stop the program first");
        return;
    }
    CommentSelectedLines(mark);
}

void EditorMenuAction(int item) {
    if (!EditorReady())
        return;
    const bool writable = !EditorIsReadOnly();
    switch (item) {
    case MenuIdCut:
        if (writable)
            SciCut(G);
        break;
    case MenuIdCopy:
        SciCopy(G);
        break;
    case MenuIdPaste:
        if (writable)
            SciPaste(G);
        break;
    case MenuIdSelectAll:
        SciSelectAll(G);
        break;
    case MenuIdUndo:
        if (writable)
            SciUndo(G);
        break;
    case MenuIdRedo:
        if (writable)
            SciRedo(G);
        break;
    default:
        break;
    }
    // Reached for refused and unknown items too, so the editor gets the focus even when nothing
    // was done.
    SetActiveGadget(G);
}

void UpdateEditMenuItems(int menu) {
    if (!EditorReady())
        return;
    const bool selection = EditorHasSelection() != 0;
    const bool readOnly = EditorIsReadOnly() != 0;
    // The last argument is true to disable. Copy needs only a selection, so it stays available in
    // a read-only editor.
    DisableMenuItem(menu, MenuIdCopy, !selection);
    DisableMenuItem(menu, MenuIdCut, readOnly || !selection);
    DisableMenuItem(menu, MenuIdPaste, readOnly || !SciCanPaste(G));
}

} // namespace tav
