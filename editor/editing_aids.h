// Help while typing in the code editor: "(" and double quotes close themselves, Enter
// after a block opener indents and writes the block's closing line, Enter elsewhere keeps
// the indentation; the selected lines made comments and back; the Edit commands and the
// enabling of the editor pop-up menu's clipboard items.
//
// The aids act only on what the user types: not while the whole text is loaded, not while
// the editor is read-only (a program runs unpaused), and each only while its option is on.
#pragma once

namespace tav {

// A typed character, after the case fix of the word before it: Auto Close, then, for a
// line end, Auto Complete and, when that completed nothing, Auto Indent.
void EditingAidsOnCharAdded(int ch);

// "(" gets its ")", a double quote its partner; a ")" or double quote typed over the
// inserted partner replaces it.
void AutoCloseOnChar(int ch);
// Enter after SUB, FUNCTION, TYPE, FOR, DO, WHILE, SELECT CASE or IF ... THEN: an indented
// new line and the block's closing line below it, as one undo action. 1 when it completed.
int AutoCompleteBlock();
// Enter: the new line takes the previous line's indentation.
void AutoIndentOnEnter();

// mark 1 puts an apostrophe after the indentation of every selected non-blank line, mark 0
// takes one away where it stands there; one undo action.
void CommentSelectedLines(int mark);
// Menu items 146 and 147: refused while a program runs unpaused.
void CommentSelectedLinesCommand(int mark);

// Edit > Cut, Copy, Paste, Select All, Undo, Redo (ids 162 to 167) on the code editor,
// which then gets the keyboard focus. Cut, Paste, Undo and Redo do nothing while it is
// read-only.
void EditorMenuAction(int item);

// Enables Cut, Copy and Paste of a pop-up menu from the editor's selection, its read-only
// state and the clipboard; called as the editor's pop-up menu opens.
void UpdateEditMenuItems(int menu);

} // namespace tav
