// The code editor (gadget 13): its set-up, colouring on demand, fold levels, the case
// fixes of keywords and declared names, and the small operations other parts use.
// Text in the control is UTF-8 with CR LF line ends; positions are byte offsets and
// lines count from 0.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "editor/line_styler.h"

namespace tav {

struct EditorNotification;

// Editing state, all on the window thread.
inline int DirtyFirstLine = -1; // lines changed since the last timer tick (-1 none)
inline int DirtyLastLine = 0;
inline int LastCaretLine = -1;  // caret line at the last tick
inline int EditedLine = -1;     // line of the user's last edit (-1 none)
// Lines the user edited and left (by an edit on another line, as Enter and typing on at
// once) before a timer tick could fix their case: a tick may come long after the key.
inline std::vector<int> LeftEditedLines;
inline int EditorTextLoading = 0; // 1 while the whole text is being replaced
inline int CaseFixBusy = 0;       // 1 while Tavrino itself rewrites words
// Holds CaseFixBusy over a block of Tavrino's own edits (the editing aids, replacements):
// they are no typing, so the case fix keeps to the line the user types in.
struct OwnEditorEdit {
  int Saved = CaseFixBusy;
  OwnEditorEdit() { CaseFixBusy = 1; }
  ~OwnEditorEdit() { CaseFixBusy = Saved; }
};
// 1 while a command makes many changes at once (Replace All): the program's modified flag
// is settled once after them by UpdateProgramModified, not after every change.
inline int EditorManyChanges = 0;

// Set-up, once after the control is created.
void SetupEditor();
// The board's command set changed: restyles every line with the words it now has.
void SetEditorKeywords();
void StyleEditorLine(int line);
void RestyleLineRange(int first, int last);
void EditorRestyleAll();
void ComputeFoldLevels();
void ApplyBlockGuides();
void ApplyWordWrap();
void SetLineNumberMargin(int gadget);

// Replaces the whole text (LF or CR LF line ends) without the editing aids reacting:
// empties the undo buffer, forgets the dirty lines, rescans the declarations without
// queuing case changes, restyles and recomputes the fold levels.
void SetEditorText(const Text& text);
// The whole text with LF line ends.
Text EditorGetAllText();
int EditorLineCount();
// Bytes start to end - 1, each byte one character (words are ASCII).
std::string EditorRangeText(int start, int end);
int EditorHasSelection();
int EditorIsReadOnly();
// The editor is read-only exactly while a program runs and is not paused; called
// whenever the run state changes.
void ApplyEditorReadOnly();
int IsWholeLineSelected(int line);
void SelectLineRange(int anchorLine, int line);

// ProgramModified from a comparison of the text with the loaded one; the title follows.
void UpdateProgramModified();

// The control's notifications: styling needed, modifications, typed characters, zoom,
// margin clicks (breakpoints) and the mouse's rests (value tips).
void EditorNotifyCallback(int gadget, const EditorNotification& note);
// Called by an editing aid just before it changes the text for a key the user typed (inside
// the key's SCN_CHARADDED): the key and every change made for it undo as one step. Nothing
// outside the handling of a typed key.
void JoinTypedKeyUndo();

// Timer 1's editor work: the dirty lines restyled, declarations rescanned, fold levels,
// the case fixes of a line the caret has left and the queued renames.
void EditorTimerTick();

// Declarations and name case.
int ScanEditorDeclarations(int withCaret);
int ApplyVariableCase(int start, int end, const std::unordered_map<std::string, std::string>& forms);
void ApplyVariableCaseToLine(int line);
void EditorFixLineCase(int line);
void MatchSubCallSpelling();
void ApplyDimCaseToUses();
void CaseOnCharAdded(int ch);
void CapitaliseWordBefore(int end);
void CapitaliseAllKeywords();
std::string CapitaliseKeyword(std::string_view word, std::string_view opener);

} // namespace tav
