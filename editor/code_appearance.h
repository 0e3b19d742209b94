// Code Appearance: the fifteen style records (colours, emphasis, displayed case and own
// fonts of each kind of text and editor element) applied to the code editor, the window
// (23, "Tavrino - Code Appearance") that changes them on a working copy with a live
// preview of a sample program, and the code font (Options > Font...).
#pragma once
#include <string>

#include "core/text.h"
#include "shell/settings.h"

namespace tav {

// The window's working copy (renewed at every opening) and the kind it shows (0 to 14).
inline StyleTableArray AppearanceWorkStyles;
inline int AppearanceKind = 0;

// The records on the code editor (gadget 13) or the preview (383): the code font as the
// default style, each kind's colours, emphasis, case and font, the line numbers, the run
// and breakpoint line marks, the selection, the caret and the value tip; for gadget 13
// also the mouse rest time of the value tips.
void ApplyEditorStyles(int gadget, const StyleTableArray &styles);
// StyleTable on the code editor, the line number margin and every line restyled: at
// start-up, after the code font changes and when the appearance is applied.
void EditorApplyStyles();
// Menu 119 and button 379: the font requester on the code font; a confirmed choice is
// applied at once (the size kept within 6 to 72).
void ChooseCodeFont();

// Menu 126: window 23 with the working copy taken from StyleTable.
void OpenCodeAppearanceDialog();
// Every event of gadgets 365 to 387.
void CodeAppearanceEvent(int gadget);
// The close box: hidden, as Cancel.
void CloseCodeAppearanceDialog();
void ShowAppearanceKind();
void AppearancePreviewStyles();
// The sample program with its styles and the trace and breakpoint marks into the preview.
void AppearanceSampleText();
// The working copy and the hover settings into use: "Code appearance applied ...".
void ApplyAppearance();

Text StyleKindName(int kind);
int AppearanceListKind(int row);   // the kind listed at a row
int AppearanceListIndex(int kind); // the row of a kind
int ScintillaStyleForKind(int kind);

} // namespace tav
