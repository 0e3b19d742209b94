/*
 * Searches the editor's text and replaces matches, driven by the Find/Replace window or by the
 * menu. A search first copies the window's state into FindReplace and Settings.Editor, then
 * SearchRange picks the bytes to cover, StyleForSkips makes their styles valid, and SearchInRange
 * leaves the match in the control's target. The selection or replacement is made from that target,
 * so no other search may come between. Positions are byte offsets in the UTF-8 text, while the
 * search texts are held as UTF-16 and converted for the control.
 */
#include "editor/find_replace.h"

#include <algorithm>
#include <string>

#include "core/ids.h"
#include "editor/code_editor.h"
#include "editor/gadget_table.h"
#include "editor/line_styler.h"
#include "platform/ui/ui.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;
constexpr int FindWindow = WindowFindReplace;
constexpr int kLongestSearchText = 200; // characters; a longer selection is a range

// The kind is tested as well as the number, because the Sci calls below need a code editor behind
// G.
bool EditorReady() {
    return GadgetExists(G) && GetGadgetKind(G) == GadgetKind::CodeEditor;
}
bool WindowOpen() {
    return WindowExists(FindWindow);
}
// Equal ends mean no range, which is how OpenFindReplaceWindow clears it (0 and 0).
bool RangeRemembered() {
    return FindReplace.FindRangeStart < FindReplace.FindRangeEnd;
}

// Does nothing when the status label doesn't exist, so a search from the menu also works with the
// window closed and reports through the status bar.
void ShowMessage(const Text &text) {
    if (GadgetExists(GadgetFindStatus))
        SetGadgetText(GadgetFindStatus, text);
}

// Styles are given on demand: the lines a search may skip by their style are styled first.
void StyleUpTo(int position) {
    // Text from this position on has no valid style yet. Whole lines are restyled, from the one
    // holding the first unstyled byte to the one holding position.
    const int styled = SciGetEndStyled(G);
    if (styled < position)
        RestyleLineRange(SciLineFromPosition(G, styled), SciLineFromPosition(G, position));
}

// With both skip options off, IsSkippedMatch is 0 whatever the style, so the styling work is
// saved.
void StyleForSkips(int position) {
    if (Settings.Editor.FindNoComments || Settings.Editor.FindNoStrings)
        StyleUpTo(position);
}

// The search range: the whole text, or the remembered range while searching inside it.
void SearchRange(int &start, int &end) {
    start = 0;
    end = SciGetLength(G);
    // Both ends are cut to the present length, since the text may have shrunk after the range was
    // remembered. A range of 100 to 500 in a text of 300 bytes becomes 100 to 300; in a text of 80
    // bytes it becomes the empty range 80 to 80.
    if (FindReplace.FindInsideSelection && RangeRemembered()) {
        start = std::min(FindReplace.FindRangeStart, end);
        end = std::min(FindReplace.FindRangeEnd, end);
    }
}

// The four numbers are x, y, width and height. The frame covers y 72 to 148, so a fourth row of
// ticks below the one at 122 would need a taller frame and lower buttons.
constexpr GadgetSpec kFindGadgets[] = {
    {GadgetKind::Label, GadgetFindLabel, 10, 16, 106, 20, u"Search for:", GadgetRightAlign},
    {GadgetKind::Combo, GadgetFindText, 124, 12, 426, 24, u"", GadgetEditable},
    // GTK's check box and label need 118 pixels, not a Windows box's 94: the two boxes
    // on the right start 6 pixels further right.
    {GadgetKind::CheckBox, GadgetReplaceWith, 4, 44, 118, 20, u"Replace with:", 0},
    {GadgetKind::Combo, GadgetReplaceText, 124, 42, 426, 24, u"", GadgetEditable},
    {GadgetKind::Frame, GadgetFindOptionsFrame, 10, 72, 540, 76, u"", 0},
    {GadgetKind::CheckBox, GadgetFindCaseSensitive, 22, 82, 250, 20, u"Case Sensitive", 0},
    {GadgetKind::CheckBox, GadgetFindWholeWords, 22, 102, 250, 20, u"Whole Words only", 0},
    {GadgetKind::CheckBox, GadgetFindInSelection, 22, 122, 250, 20, u"Search inside Selection only",
     0},
    {GadgetKind::CheckBox, GadgetFindSkipComments, 290, 82, 250, 20, u"Don't search in Comments",
     0},
    {GadgetKind::CheckBox, GadgetFindSkipStrings, 290, 102, 250, 20, u"Don't search in Strings", 0},
    {GadgetKind::CheckBox, GadgetFindAutoWrap, 290, 122, 250, 20, u"AutoWrap at end of file", 0},
    {GadgetKind::Button, GadgetFindNextButton, 10, 160, 100, 26, u"Find Next", GadgetDefault},
    {GadgetKind::Button, GadgetFindPreviousButton, 116, 160, 112, 26, u"Find Previous", 0},
    {GadgetKind::Button, GadgetReplaceButton, 240, 160, 100, 26, u"Replace", 0},
    {GadgetKind::Button, GadgetReplaceAllButton, 346, 160, 100, 26, u"Replace All", 0},
    {GadgetKind::Button, GadgetFindCloseButton, 464, 160, 86, 26, u"Close", 0},
    {GadgetKind::Label, GadgetFindStatus, 12, 194, 536, 20, u"", 0},
};

void BuildFindWindow() {
    // Lines the window up with the main window's right edge but never left of 0: a main window at
    // 100 that is 1200 wide gives 700, one at 50 that is 400 wide gives 0 instead of -150.
    const int x = std::max(0, WindowX(WindowMain) + WindowWidth(WindowMain) - 600);
    const int y = WindowY(WindowMain) + 90;
    // On failure no gadgets are made; OpenFindReplaceWindow tests WindowOpen again afterwards and
    // gives up.
    if (OpenStyledWindow(FindWindow, 0, 0, x, y) < 0)
        return;
    CreateGadgets(FindWindow, kFindGadgets);
    SetGadgetColor(GadgetFindStatus, ColorRole::Front, 0xC80000);
    const EditorSettings &e = Settings.Editor;
    FillHistoryCombo(GadgetFindText, e.FindHistory, FindReplace.FindText);
    FillHistoryCombo(GadgetReplaceText, e.ReplaceHistory, FindReplace.ReplaceText);
    // The in-selection tick is not set here: OpenFindReplaceWindow sets it after building, from
    // the selection it has just looked at.
    SetGadgetState(GadgetReplaceWith, FindReplace.ReplaceEnabled);
    SetGadgetState(GadgetFindCaseSensitive, e.FindCase);
    SetGadgetState(GadgetFindWholeWords, e.FindWholeWords);
    SetGadgetState(GadgetFindSkipComments, e.FindNoComments);
    SetGadgetState(GadgetFindSkipStrings, e.FindNoStrings);
    SetGadgetState(GadgetFindAutoWrap, e.FindAutoWrap);
    AddWindowShortcuts(FindWindow);
}

} // namespace

// Rebuilds the list behind entry, keeping the order of the older texts. With a, b, c stored,
// pushing b gives b, a, c. An empty entry returns the history unchanged, and the oldest texts drop
// off once the count reaches the limit.
Text PushHistory(const Text &history, const Text &entry) {
    if (entry.empty())
        return history;
    Text result = entry;
    int count = 1;
    size_t start = 0;
    // The <= lets the last field be read when no TAB follows it; tab + 1 then lies beyond the size
    // and ends the loop. An empty history makes one turn with an empty field, which is dropped.
    while (start <= history.size() && count < kFindHistoryLength) {
        size_t tab = history.find(u'\t', start);
        if (tab == Text::npos)
            tab = history.size();
        const Text old = history.substr(start, tab - start);
        if (!old.empty() && old != entry) {
            result += u'\t';
            result += old;
            ++count;
        }
        start = tab + 1;
    }
    return result;
}

// The items are rebuilt from nothing at each call. The text shown need not be among them, for
// instance when it holds a TAB and was never stored.
void FillHistoryCombo(int gadget, const Text &history, const Text &text) {
    if (!GadgetExists(gadget))
        return;
    ClearGadgetItems(gadget);
    size_t start = 0;
    while (start <= history.size()) {
        size_t tab = history.find(u'\t', start);
        if (tab == Text::npos)
            tab = history.size();
        if (tab > start)
            AddGadgetItem(gadget, -1, history.substr(start, tab - start));
        start = tab + 1;
    }
    SetGadgetText(gadget, text);
}

// Works from the texts in FindReplace, so StoreFindReplaceOptions has to run first. Otherwise
// refilling the boxes would overwrite what the user has just typed with the older texts.
void RememberSearchTexts(int withReplace) {
    EditorSettings &e = Settings.Editor;
    // The histories are stored TAB-separated: a text holding a TAB is searched but not kept.
    auto push = [](Text &history, const Text &entry) {
        if (entry.find(u'\t') == Text::npos)
            history = PushHistory(history, entry);
    };
    push(e.FindHistory, FindReplace.FindText);
    if (withReplace)
        push(e.ReplaceHistory, FindReplace.ReplaceText);
    if (!WindowOpen())
        return;
    FillHistoryCombo(GadgetFindText, e.FindHistory, FindReplace.FindText);
    if (withReplace)
        FillHistoryCombo(GadgetReplaceText, e.ReplaceHistory, FindReplace.ReplaceText);
}

// With the window closed the earlier options stay as they are, which lets a repeated search from
// the menu use them again.
void StoreFindReplaceOptions() {
    if (!WindowOpen())
        return;
    EditorSettings &e = Settings.Editor;
    FindReplace.FindText = GetGadgetText(GadgetFindText);
    FindReplace.ReplaceText = GetGadgetText(GadgetReplaceText);
    FindReplace.ReplaceEnabled = GetGadgetState(GadgetReplaceWith) ? 1 : 0;
    // A tick without a remembered range is stored as 0, so a search can't be limited to a range
    // that doesn't exist.
    FindReplace.FindInsideSelection =
        GetGadgetState(GadgetFindInSelection) && RangeRemembered() ? 1 : 0;
    e.FindCase = GetGadgetState(GadgetFindCaseSensitive) != 0;
    e.FindWholeWords = GetGadgetState(GadgetFindWholeWords) != 0;
    e.FindNoComments = GetGadgetState(GadgetFindSkipComments) != 0;
    e.FindNoStrings = GetGadgetState(GadgetFindSkipStrings) != 0;
    e.FindAutoWrap = GetGadgetState(GadgetFindAutoWrap) != 0;
}

void UpdateFindReplaceButtons() {
    if (!WindowOpen())
        return;
    // Reads the stored option and not the tick itself, so callers store the tick first. A
    // read-only editor disables the two replace buttons but leaves the replacement box usable.
    const bool replace = FindReplace.ReplaceEnabled != 0;
    const bool writable = replace && !EditorIsReadOnly();
    DisableGadget(GadgetReplaceText, !replace);
    DisableGadget(GadgetReplaceButton, !writable);
    DisableGadget(GadgetReplaceAllButton, !writable);
    DisableGadget(GadgetFindInSelection, !RangeRemembered());
}

void OpenFindReplaceWindow() {
    bool range = false;
    if (EditorReady() && EditorHasSelection()) {
        const int start = SciGetSelectionStart(G), end = SciGetSelectionEnd(G);
        const Text selected = Utf8ToText(SciGetTextRange(G, start, end));
        // The size counts UTF-16 units: 199 of them on one line become the search text, 200 become
        // a range, and so does a selection with a line break, however short.
        if (selected.find_first_of(u"\r\n") == Text::npos &&
            int(selected.size()) < kLongestSearchText) {
            FindReplace.FindText = selected;
        } else {
            FindReplace.FindRangeStart = start;
            FindReplace.FindRangeEnd = end;
            range = true;
        }
    }
    // A short selection, or none, also forgets the range of an earlier opening.
    if (!range)
        FindReplace.FindRangeStart = FindReplace.FindRangeEnd = 0;
    if (!WindowOpen())
        BuildFindWindow();
    if (!WindowOpen())
        return;
    SetGadgetText(GadgetFindText, FindReplace.FindText);
    // Sets just the tick; FindInsideSelection follows when the next search stores the window's
    // state.
    SetGadgetState(GadgetFindInSelection, range ? 1 : 0);
    UpdateFindReplaceButtons();
    SetWindowTitle(FindWindow, u"Find/Replace");
    HideWindow(FindWindow, false);
    ActivateWindow(FindWindow);
    SetActiveGadget(GadgetFindText);
    // The whole text is selected so that typing replaces it.
    SetTextSelection(GadgetFindText, 0, -1);
}

int FindSearchFlags() {
    int flags = 0;
    if (Settings.Editor.FindCase)
        flags |= SciFindMatchCase;
    if (Settings.Editor.FindWholeWords)
        flags |= SciFindWholeWord;
    return flags;
}

int IsSkippedMatch(int position) {
    // The low five bits of the style are compared. The first byte of the match decides: one that
    // begins in code and runs into a comment is not skipped.
    const int style = SciGetStyleAt(G, position) & 31;
    return (Settings.Editor.FindNoComments && style == StyleComment) ||
                   (Settings.Editor.FindNoStrings && style == StyleString)
               ? 1
               : 0;
}

// The order of from and to gives the direction, as the control searches backwards when the
// target's start lies after its end. Callers that may skip comments or strings must have styled
// the span first.
int SearchInRange(int from, int to) {
    if (!EditorReady())
        return -1;
    const std::string needle = TextToUtf8(FindReplace.FindText);
    SciSetSearchFlags(G, FindSearchFlags());
    for (;;) {
        // A successful search moves the target onto the match, so both ends are set again on each
        // turn.
        SciSetTargetStart(G, from);
        SciSetTargetEnd(G, to);
        const int found = SciSearchInTarget(G, needle);
        if (found < 0 || !IsSkippedMatch(found))
            return found;
        // A skipped match: go on past it; the range only shrinks, so this ends.
        if (from <= to) {
            // Forwards the search resumes behind the skipped match: in 0 to 100, a comment match
            // at 10 to 13 leaves 13 to 100. No progress, or nothing left, ends it with -1.
            const int next = SciGetTargetEnd(G);
            if (next >= to || next <= from)
                return -1;
            from = next;
        } else {
            // Backwards the search resumes at the start of the skipped match: from 100 down to 0,
            // a match at 60 leaves 60 down to 0.
            if (found <= to || found >= from)
                return -1;
            from = found;
        }
    }
}

int FindNext(int backwards) {
    StoreFindReplaceOptions();
    if (FindReplace.FindText.empty()) {
        SetStatusText(u"Find: nothing to search for");
        return 0;
    }
    RememberSearchTexts(0);
    if (!EditorReady())
        return 0;
    int rangeStart = 0, rangeEnd = 0;
    SearchRange(rangeStart, rangeEnd);
    // Both passes below stay inside the range, so styling up to its end once is enough.
    StyleForSkips(rangeEnd);
    const bool autoWrap = Settings.Editor.FindAutoWrap;
    bool wrapped = false;
    int found = -1;
    if (!backwards) {
        // Starting behind the selection keeps the current match from being found again. A caret
        // outside the range starts at its beginning: for 100 to 200, a caret at 250 starts at 100.
        int start = SciGetSelectionEnd(G);
        if (start < rangeStart || start > rangeEnd)
            start = rangeStart;
        found = SearchInRange(start, rangeEnd);
        if (found < 0 && autoWrap) {
            // The second pass covers the part before the starting point. That includes the
            // selected match, so a sole match is found again instead of being reported as missing.
            found = SearchInRange(rangeStart, start);
            wrapped = true;
        }
    } else {
        // Mirrors the forward case: the search runs down from the selection's start, then from the
        // range's end down to that point.
        int start = SciGetSelectionStart(G);
        if (start < rangeStart || start > rangeEnd)
            start = rangeEnd;
        found = SearchInRange(start, rangeStart);
        if (found < 0 && autoWrap) {
            found = SearchInRange(rangeEnd, start);
            wrapped = true;
        }
    }
    if (found >= 0) {
        // The match's end is known only from the target, so it is read before anything else can
        // move the target.
        SciSetSelection(G, found, SciGetTargetEnd(G));
        SciScrollCaret(G);
        ShowMessage(Text());
        SetStatusText(wrapped ? Text(u"Find: wrapped round to the other end")
                              : u"Find: line " + DecimalText(SciLineFromPosition(G, found) + 1));
        return 1;
    }
    // With AutoWrap both passes failed, so the range holds no match. Without it, just one
    // direction was tried and the messages say so.
    if (autoWrap) {
        ShowMessage(u"Text not found...");
        SetStatusText(u"Find: \"" + FindReplace.FindText + u"\" not found");
    } else {
        ShowMessage(u"Text not found... (no more matches this way; tick AutoWrap to go round)");
        SetStatusText(backwards
                          ? u"Find: no more matches before this point (tick AutoWrap to go round)"
                          : u"Find: no more matches to the end (tick AutoWrap to go round)");
    }
    return 0;
}

void FindNextFromMenu(int backwards) {
    // An open window goes to FindNext even with an empty stored text, since its box may hold one
    // that hasn't been stored yet.
    if (FindReplace.FindText.empty() && !WindowOpen())
        OpenFindReplaceWindow();
    else
        FindNext(backwards);
}

void ReplaceCurrentMatch() {
    StoreFindReplaceOptions();
    if (FindReplace.FindText.empty() || !FindReplace.ReplaceEnabled || !EditorReady())
        return;
    if (EditorIsReadOnly()) {
        SetStatusText(u"Replace: stop or pause the program first");
        return;
    }
    RememberSearchTexts(1);
    const int start = SciGetSelectionStart(G), end = SciGetSelectionEnd(G);
    if (start < end) {
        StyleForSkips(end);
        // The selection counts as a match only if a search inside it covers it exactly. Searching
        // for cat with cats selected finds the start but ends one byte early, so nothing is
        // replaced. The same search leaves the target on the text to replace.
        if (SearchInRange(start, end) == start && SciGetTargetEnd(G) == end) {
            OwnEditorEdit own;
            const int length = SciReplaceTarget(G, TextToUtf8(FindReplace.ReplaceText));
            // Keeps the remembered range on the same text: with 100 to 200, replacing 3 bytes by 5
            // moves its end to 202.
            if (RangeRemembered() && FindReplace.FindRangeStart <= start &&
                end <= FindReplace.FindRangeEnd)
                FindReplace.FindRangeEnd += length - (end - start);
            // Selecting the inserted text makes FindNext start behind it, so replacing a by aa
            // doesn't match its own result.
            SciSetSelection(G, start, start + length);
        }
    }
    // Runs also when nothing was replaced: a first press can select a match and the next one
    // replaces it.
    FindNext(0);
}

void FindReplaceAll() {
    StoreFindReplaceOptions();
    if (FindReplace.FindText.empty() || !FindReplace.ReplaceEnabled || !EditorReady())
        return;
    if (EditorIsReadOnly()) {
        SetStatusText(u"Replace All: stop or pause the program first");
        return;
    }
    RememberSearchTexts(1);
    int position = 0, end = 0;
    SearchRange(position, end);
    StyleForSkips(end);
    const std::string replacement = TextToUtf8(FindReplace.ReplaceText);
    int count = 0;
    {
        OwnEditorEdit own;
        EditorManyChanges = 1;
        // No return may come between this and SciEndUndoAction, or the undo group would stay open.
        SciBeginUndoAction(G);
        for (int found; (found = SearchInRange(position, end)) >= 0;) {
            // Taken before the replacement, which moves the target's end.
            const int matchLength = SciGetTargetEnd(G) - found;
            const int length = SciReplaceTarget(G, replacement);
            position = found + length; // the inserted text is not searched again
            // The end moves with the text: in 0 to 10, replacing 1 byte at 3 by 2 gives position 5
            // and end 11.
            end += length - matchLength;
            ++count;
        }
        SciEndUndoAction(G);
        EditorManyChanges = 0;
    }
    if (count > 0)
        UpdateProgramModified();
    // end has followed every length change, so the range still covers the text it covered before.
    if (FindReplace.FindInsideSelection && RangeRemembered())
        FindReplace.FindRangeEnd = end;
    SetStatusText(u"Replace All: " + DecimalText(count) + u" replaced");
    if (WindowOpen())
        SetWindowTitle(FindWindow, u"Find/Replace  -  " + DecimalText(count) + u" replaced");
}

void CloseFindWindow() {
    if (WindowOpen()) {
        // The gadgets have to be read before the window goes. FindInsideSelection is cleared
        // afterwards, because storing may set it again from the tick.
        StoreFindReplaceOptions();
        CloseWindow(FindWindow);
    }
    FindReplace.FindInsideSelection = 0;
    if (EditorReady())
        SetActiveGadget(G);
}

void FindReplaceGadgetEvent(const WindowEvent &event) {
    // Tabbing onto a button is no press.
    if (event.Type == EventType::Focus || event.Type == EventType::LostFocus)
        return;
    switch (event.Gadget) {
    case GadgetFindNextButton:
        FindNext(0);
        break;
    case GadgetFindPreviousButton:
        FindNext(1);
        break;
    case GadgetReplaceButton:
        ReplaceCurrentMatch();
        break;
    case GadgetReplaceAllButton:
        FindReplaceAll();
        break;
    case GadgetFindCloseButton:
        CloseFindWindow();
        break;
    case GadgetReplaceWith:
        // Stored at once, as UpdateFindReplaceButtons reads the stored value.
        FindReplace.ReplaceEnabled = GetGadgetState(GadgetReplaceWith) ? 1 : 0;
        UpdateFindReplaceButtons();
        if (FindReplace.ReplaceEnabled)
            SetActiveGadget(GadgetReplaceText);
        return;
    default:
        break; // the ticks and the boxes are read when a search starts
    }
    // The actions above may have changed the stored options. After a close this returns at once,
    // the window being gone.
    UpdateFindReplaceButtons();
}

} // namespace tav
