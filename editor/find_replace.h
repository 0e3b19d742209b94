// Find and Replace in the code editor (window 3, "Find/Replace"): a plain text searched
// forwards or backwards, optionally case-sensitive, whole words only, inside a remembered
// selection only and skipping comments or strings (known by the editor's styles); the
// current match or every match replaced (Replace All as one undo action). The search and
// replacement texts keep histories of 15 entries in the settings file.
#pragma once
#include "core/text.h"

namespace tav {

struct WindowEvent;

// The options as the window last showed them; the five ticks and the two histories live
// in Settings.Editor (FindCase, FindWholeWords, FindNoComments, FindNoStrings,
// FindAutoWrap, FindHistory, ReplaceHistory).
struct FindReplaceOptions {
    Text FindText;
    Text ReplaceText;
    int ReplaceEnabled = 0;      // "Replace with:" ticked
    int FindInsideSelection = 0; // only while a range is remembered
    // A selection too long to be a search text, remembered as a byte range; none when
    // start >= end.
    int FindRangeStart = 0;
    int FindRangeEnd = 0;
};
inline FindReplaceOptions FindReplace;

constexpr int kFindHistoryLength = 15;

// Menu 168 (Ctrl+F): a short selection becomes the search text, a longer one the range
// searched; the window is built on first use, then shown with the search box focused.
void OpenFindReplaceWindow();
// Buttons 32 and 33, Enter in the window: selects the next match; 1 when one was found.
int FindNext(int backwards);
// F3 and Shift+F3: the window when nothing was searched for yet, else FindNext.
void FindNextFromMenu(int backwards);
// Button 34: replaces the selection when it is a match, then finds the next one.
void ReplaceCurrentMatch();
// Button 35: every match of the text or the remembered range, as one undo action.
void FindReplaceAll();
// Button 36, Escape and the close box: the options kept, the window closed, the focus
// back in the editor.
void CloseFindWindow();
// The window's state into FindReplace and Settings (also before the settings are saved).
void StoreFindReplaceOptions();
// Enables the replace gadgets by the "Replace with:" tick and the editor's read-only
// state, and the in-selection box by the remembered range; also when the run state changes.
void UpdateFindReplaceButtons();
// Every event of a gadget of window 3.
void FindReplaceGadgetEvent(const WindowEvent &event);

// The first match from `from` towards `to` (backwards when from > to) that is not in a
// skipped comment or string, or -1. The control's target holds the match.
int SearchInRange(int from, int to);
int IsSkippedMatch(int position);
int FindSearchFlags();
// The history (TAB-separated, newest first) with entry put in front: no empty entries,
// no two equal ones (case counts), at most 15.
Text PushHistory(const Text &history, const Text &entry);
// A history into a combo box's items, with the box showing text.
void FillHistoryCombo(int gadget, const Text &history, const Text &text);
void RememberSearchTexts(int withReplace);

} // namespace tav
