#include "editor/breakpoints.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/clock.h"
#include "core/text.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "editor/editing_aids.h"
#include "interpreter/program_table.h"
#include "interpreter/run_glue.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;
constexpr int kBreakpointMarker = 0;  // the symbol in margin 1
constexpr int kBreakpointLine = 1;    // the tinted line
constexpr int kExecutingLine = 2;
constexpr int kExecutingArrow = 3;
constexpr int kStatementBox = 9;      // indicator over the executing statement

bool EditorExists() { return GadgetExists(G) && GetGadgetKind(G) == GadgetKind::CodeEditor; }


bool StatementInTable(int64_t index) { return index >= 1 && index <= ProgramLineCount; }

// Byte position of the character column counted from a line's start (UTF-8 sequences
// count as one character); -1 when the line ends first.
int PositionOfColumn(const std::string& line, int lineStart, int column) {
  int characters = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
      if (characters == column) return lineStart + int(i);
      ++characters;
    }
  }
  return -1;
}

// The 0-based line under a point of the editor (the point in its client coordinates).
int LineAtPoint(int y) { return SciLineFromPoint(G, y); }

// Where the pointer was at the margin drag's last move (client coordinates).
int MarginDragPointX = INT_MIN, MarginDragPointY = INT_MIN;

// The line a margin drag reaches with the pointer at client y. Inside the view it is the
// line under the pointer and nothing scrolls, so the lines stay under the hand that drags
// over them; past the top or the bottom edge each move scrolls the view by one line and
// reaches the line that comes into view there.
int MarginDragLine(int y) {
  const int height = std::max(SciTextHeight(G, 0), 1);
  const int shown = std::max(SciLinesOnScreen(G), 1); // wholly shown lines
  const int first = SciGetFirstVisibleLine(G);
  if (y < 0) {
    if (first > 0) SciSetFirstVisibleLine(G, first - 1);
    return LineAtPoint(0);
  }
  if (y < shown * height) return LineAtPoint(y);
  // Below the wholly shown lines: one line further while the text goes on.
  if (LineAtPoint((shown - 1) * height) < EditorLineCount() - 1)
    SciSetFirstVisibleLine(G, first + 1);
  return LineAtPoint((shown - 1) * height);
}

void EndMarginDrag() {
  MarginDragging = 0;
  SetGadgetMouseCapture(G, false);
}

} // namespace

int CanSetBreakpointOnText(std::string_view lineWithEnd) {
  if (lineWithEnd.empty()) return 0; // the empty last line
  std::string text;
  text.reserve(lineWithEnd.size());
  for (char c : lineWithEnd) {
    if (c == '\r' || c == '\n') continue;
    text += c == '\t' ? ' ' : char(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text[0] == '\'' || text == "REM" || text.rfind("REM ", 0) == 0) return 0;
  // Runs of blanks between the words: every pair becomes one blank, in one pass.
  std::string single;
  for (size_t i = 0; i < text.size(); ++i) {
    single += text[i];
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  for (const char* opener : {"SUB ", "FUNCTION ", "CSUB ", "END SUB", "END FUNCTION"})
    if (single.rfind(opener, 0) == 0) return 0;
  return 1;
}

int CanSetBreakpoint(int line) {
  if (!EditorExists() || line < 1 || line > EditorLineCount()) return 0;
  return CanSetBreakpointOnText(SciGetLine(G, line - 1));
}

void ToggleBreakpoint(int line) {
  if (!EditorExists() || line < 1 || line > EditorLineCount()) return;
  const bool has = LineHasBreakpoint(line) != 0;
  if (!has && !CanSetBreakpoint(line)) {
    SetStatusText(u"No breakpoint on line " + DecimalText(line) +
                  u": it is blank, a comment, or a SUB / FUNCTION line");
    return;
  }
  if (has) {
    SciMarkerDelete(G, line - 1, kBreakpointMarker);
    SciMarkerDelete(G, line - 1, kBreakpointLine);
    SetStatusText(u"Breakpoint removed from line " + DecimalText(line));
  } else {
    SciMarkerAdd(G, line - 1, kBreakpointMarker);
    SciMarkerAdd(G, line - 1, kBreakpointLine);
    SetStatusText(u"Breakpoint set on line " + DecimalText(line));
  }
  UpdateHasBreakpoints();
}

int LineHasBreakpoint(int sourceLine) {
  if (sourceLine < 1 || !EditorExists()) return 0; // library lines are negative
  return (SciMarkerGet(G, sourceLine - 1) & (1u << kBreakpointMarker)) ? 1 : 0;
}

void UpdateHasBreakpoints() {
  HasBreakpoints = EditorExists() && SciMarkerNext(G, 0, 1u << kBreakpointMarker) >= 0 ? 1 : 0;
}

void ClearAllBreakpoints() {
  if (EditorExists()) {
    SciMarkerDeleteAll(G, kBreakpointMarker);
    SciMarkerDeleteAll(G, kBreakpointLine);
  }
  HasBreakpoints = 0;
}

int BreakpointMenuLine() {
  if (RunState != kStopped && Paused && ExecutingEditorLine > 0 &&
      LineHasBreakpoint(ExecutingEditorLine))
    return ExecutingEditorLine;
  if (ContextMenuLine >= 0 && LineHasBreakpoint(ContextMenuLine + 1)) return ContextMenuLine + 1;
  return 0;
}

void PrepareEditorContextMenu() {
  if (!MenuExists(PopupEditor)) return;
  const int n = BreakpointMenuLine();
  SetMenuItemText(PopupEditor, MenuIdClearBreakpoint,
                  n < 1 ? Text(u"Clear Breakpoint") : u"Clear Breakpoint (line " + DecimalText(n) + u")");
  DisableMenuItem(PopupEditor, MenuIdClearBreakpoint, n == 0);
  DisableMenuItem(PopupEditor, MenuIdClearAllBreakpoints,
                  !EditorExists() || SciMarkerNext(G, 0, 1u << kBreakpointMarker) < 0);
  UpdateEditMenuItems(PopupEditor);
}

void ShowEditorContextMenu() {
  if (!MenuExists(PopupEditor)) return;
  PrepareEditorContextMenu();
  DisplayPopupMenu(PopupEditor, WindowMain);
}

void MarkExecutingLine(int line) {
  ExecutingEditorLine = line > 0 ? line : 0;
  if (!EditorExists()) return;
  SciSetIndicatorCurrent(G, kStatementBox);
  SciIndicatorClearRange(G, 0, SciGetLength(G));
  SciMarkerDeleteAll(G, kExecutingLine);
  SciMarkerDeleteAll(G, kExecutingArrow);
  if (line < 1 || line > EditorLineCount()) return;
  SciMarkerAdd(G, line - 1, kExecutingLine);
  SciMarkerAdd(G, line - 1, kExecutingArrow);
  SciEnsureVisible(G, line - 1);
  SciGotoPos(G, SciPositionFromLine(G, line - 1));
}

void HighlightStatement(int lineIndex) {
  if (!StatementInTable(lineIndex)) {
    MarkExecutingLine(0);
    return;
  }
  const ProgramLine& statement = ProgramLines[size_t(lineIndex)];
  const int n = statement.sourceLine;
  MarkExecutingLine(n);
  if (n < 1 || !EditorExists() || n > EditorLineCount()) return;
  const bool shared =
      (StatementInTable(lineIndex - 1) && ProgramLines[size_t(lineIndex - 1)].sourceLine == n) ||
      (StatementInTable(lineIndex + 1) && ProgramLines[size_t(lineIndex + 1)].sourceLine == n);
  if (!shared) return;
  const int start = SciPositionFromLine(G, n - 1);
  const std::string line = SciGetTextRange(G, start, SciGetLineEndPosition(G, n - 1));
  const int d = PositionOfColumn(line, start, statement.startColumn);
  const int e = PositionOfColumn(line, start, statement.endColumn);
  if (d >= 0 && e >= 0 && d < e) {
    SciSetIndicatorCurrent(G, kStatementBox);
    SciIndicatorFillRange(G, d, e - d);
  }
}

void EditorMarginClick(const EditorNotification& note) {
  if (!EditorExists() || (note.Margin != 0 && note.Margin != 1)) return;
  const int line = SciLineFromPosition(G, note.Position);
  const int64_t now = NowMs();
  if (line == MarginClickLine && now - MarginClickTime <= DoubleClickTimeMs()) {
    ToggleBreakpoint(line + 1);
    MarginClickLine = -1;
    MarginDragAnchor = -1;
    EndMarginDrag();
    SciGotoPos(G, SciPositionFromLine(G, line));
    return;
  }
  MarginClickLine = line;
  MarginClickTime = now;
  if ((note.Modifiers & KeyShift) && MarginDragAnchor >= 0) {
    SelectLineRange(MarginDragAnchor, line);
  } else if (IsWholeLineSelected(line)) {
    MarginDragAnchor = -1;
    SciGotoPos(G, SciPositionFromLine(G, line));
    return;
  } else {
    MarginDragAnchor = line;
    SelectLineRange(line, line);
  }
  MarginDragging = 1;
  MarginDragPointX = MarginDragPointY = INT_MIN;
  SetGadgetMouseCapture(G, true);
}

void EditorMouseEvent(const WindowEvent& event) {
  if (!EditorExists()) return;
  switch (event.Type) {
  case EventType::MouseMove:
    if (!MarginDragging || MarginDragAnchor < 0) return;
    // The toolkit also reports the pointer where it already was (as the button goes up,
    // or for a move of less than a pixel): only a move scrolls past an edge.
    if (event.X == MarginDragPointX && event.Y == MarginDragPointY) return;
    MarginDragPointX = event.X;
    MarginDragPointY = event.Y;
    SelectLineRange(MarginDragAnchor, MarginDragLine(event.Y));
    return;
  case EventType::LeftButtonUp:
    if (MarginDragging) EndMarginDrag();
    return;
  case EventType::RightClick: {
    // From the keyboard (no point) the caret's line, else the line under the mouse.
    ContextMenuLine = event.X < 0 ? SciLineFromPosition(G, SciGetCurrentPos(G))
                                  : LineAtPoint(event.Y);
    ShowEditorContextMenu();
    return;
  }
  default: return;
  }
}

void EndMissedMarginDrag() {
  if (MarginDragging && !IsLeftMouseButtonDown()) EndMarginDrag();
}

void ResetBreakpointState() {
  MarginClickLine = -1;
  MarginClickTime = 0;
  MarginDragAnchor = -1;
  MarginDragging = 0;
  ContextMenuLine = -1;
  ExecutingEditorLine = 0;
}

} // namespace tav
