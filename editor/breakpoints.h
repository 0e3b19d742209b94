// Breakpoints and run marks in the code editor (gadget 13): the breakpoint markers 0 and 1
// set by a double click on a line number, the executing line's markers 2 and 3 and the
// statement box (indicator 9), the margin's whole-line selection and drag, and the
// editor's context menu (pop-up menu 2). Editor lines are 1-based here unless a name says
// otherwise.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace tav {

struct EditorNotification;
struct WindowEvent;

// Margin click state (0-based lines; times in ms since start-up).
inline int MarginClickLine = -1;
inline int64_t MarginClickTime = 0;
inline int MarginDragAnchor = -1;
inline int MarginDragging = 0; // 1 while the mouse is held for a margin drag
inline int ContextMenuLine = -1; // 0-based line where the context menu was asked for
inline int ExecutingEditorLine = 0; // 1-based line carrying the executing marks, 0 none

// Adds or removes the breakpoint of a line, with a status message.
void ToggleBreakpoint(int line);
// 1 when a breakpoint may be set on the line (0 for blank, comment and SUB / FUNCTION lines).
int CanSetBreakpoint(int line);
// The same test on the line's text as the editor holds it (UTF-8, with its line end).
int CanSetBreakpointOnText(std::string_view lineWithEnd);
int LineHasBreakpoint(int sourceLine);
void UpdateHasBreakpoints();
void ClearAllBreakpoints();
// The line the context menu's Clear Breakpoint acts on, or 0.
int BreakpointMenuLine();
// Sets pop-up menu 2's items for where it was asked for (ContextMenuLine), then shows it.
void PrepareEditorContextMenu();
void ShowEditorContextMenu();

// Moves the executing-line marks to line (0: none).
void MarkExecutingLine(int line);
// Marks the editor line of statement index and boxes the statement on a line of several.
void HighlightStatement(int lineIndex);

// The editor's margin click (margins 0 and 1) and the mouse traffic of gadget 13 while a
// margin drag holds the mouse; a right click asks for the context menu.
void EditorMarginClick(const EditorNotification& note);
void EditorMouseEvent(const WindowEvent& event);
// Timer 1: ends a margin drag whose button-up was missed.
void EndMissedMarginDrag();

// Forgets the margin and context-menu state (start-up, tests).
void ResetBreakpointState();

} // namespace tav
