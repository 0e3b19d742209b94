/*
 * Drives the find and replace window through the headless toolkit and checks what a user would
 * see: the selection, the editor's text, the status bar and the window's own status line. A test
 * puts text in the editor, types into the window's gadgets, then calls the command functions
 * directly or simulates a click or key press and lets Pump hand the event on. The editor, the
 * gadgets, Settings, FindReplace and RunState are global, so SetUp starts them afresh. Order
 * matters within a test too, because a search goes on from the selection the last one left.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/ids.h"
#include "core/run_state.h"
#include "editor_fixture.h"
#include "editor/code_editor.h"
#include "editor/declarations.h"
#include "editor/find_replace.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "support/events.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

class FindReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The toolkit is reset before the editor window is opened in it; the other way round the
        // reset would hit the new window.
        test::ResetForEditorTest();
        Declarations = DeclarationTables();
        FindReplace = FindReplaceOptions();
        test::OpenCodeEditor(100, 50);
    }
    void TearDown() override {
        // Some tests end with RunState at kRunning. It is a global, so it is put back here for
        // whatever runs next.
        RunState = kStopped;
        HeadlessResetUi();
    }

    // Opens window 3 on the text with the search text typed in and AutoWrap as given.
    void Open(const Text &text, const Text &search, bool autoWrap = true) {
        // Text and caret come before the window, because opening it looks at the selection. The
        // search text is typed afterwards, so it replaces whatever the opening filled in.
        SetEditorText(text);
        SciGotoPos(G, 0);
        OpenFindReplaceWindow();
        SetGadgetText(GadgetFindText, search);
        SetGadgetState(GadgetFindAutoWrap, autoWrap);
    }
    void ReplaceWith(const Text &replacement) {
        // Replace and Replace All do nothing without this tick, so setting the replacement text
        // alone would not be enough.
        SetGadgetState(GadgetReplaceWith, 1);
        SetGadgetText(GadgetReplaceText, replacement);
    }
    // Hands every waiting event to the dispatcher, as the main loop would.
    void Pump() {
        // Ends at the first event of kind None, which is what an empty queue gives.
        for (WindowEvent e; (e = WaitWindowEvent(0)).Kind != EventKind::None;)
            HandleEvent(e);
    }
    std::string Selected() { return SciGetSelectedText(G); }
    int SelectedLine() { return SciLineFromPosition(G, SciGetSelectionStart(G)) + 1; }
};

TEST_F(FindReplaceTest, SearchSkipsCommentsAndStringsByTheirStyles) {
    SetEditorText(u"x = 1 ' x here\nPRINT \"x\"\nREM x\ny = x\n");
    FindReplace.FindText = Text(u"x");
    struct Case {
        bool NoComments, NoStrings;
        std::vector<int> Lines; // the lines of the matches, forwards
    };
    const Case cases[] = {
        {false, false, {1, 1, 2, 3, 4}},
        {true, false, {1, 2, 4}},
        {false, true, {1, 1, 3, 4}},
        {true, true, {1, 4}},
    };
    for (const Case &c : cases) {
        Settings.Editor.FindNoComments = c.NoComments;
        Settings.Editor.FindNoStrings = c.NoStrings;
        std::vector<int> lines;
        // SearchInRange leaves the target on its match, so going on from the target's end steps
        // past it. Starting again from the match itself would find it for ever.
        for (int from = 0, found; (found = SearchInRange(from, SciGetLength(G))) >= 0;) {
            lines.push_back(SciLineFromPosition(G, found) + 1);
            from = SciGetTargetEnd(G);
        }
        EXPECT_EQ(lines, c.Lines) << c.NoComments << c.NoStrings;
        // Backwards from the end: the last match that is not skipped.
        EXPECT_EQ(SciLineFromPosition(G, SearchInRange(SciGetLength(G), 0)) + 1, 4);
    }
    // Nothing but skipped matches: -1, also backwards.
    SetEditorText(u"' x\n' x");
    // A start greater than the end means a backward search, so the two calls cover both
    // directions.
    EXPECT_EQ(SearchInRange(0, SciGetLength(G)), -1);
    EXPECT_EQ(SearchInRange(SciGetLength(G), 0), -1);
}

TEST_F(FindReplaceTest, FindNextWrapsOrSaysWhy) {
    Open(u"ab\nab\nab", u"ab", false);
    EXPECT_EQ(FindNext(0), 1);
    EXPECT_EQ(StatusText(), u"Find: line 1");
    FindNext(0);
    FindNext(0);
    EXPECT_EQ(SelectedLine(), 3);
    EXPECT_EQ(FindNext(0), 0);
    EXPECT_EQ(SelectedLine(), 3); // the selection stays
    EXPECT_EQ(Selected(), "ab");
    EXPECT_EQ(StatusText(), u"Find: no more matches to the end (tick AutoWrap to go round)");
    EXPECT_EQ(GetGadgetText(GadgetFindStatus),
              u"Text not found... (no more matches this way; tick AutoWrap to go round)");

    SetGadgetState(GadgetFindAutoWrap, 1);
    EXPECT_EQ(FindNext(0), 1);
    EXPECT_EQ(SelectedLine(), 1);
    EXPECT_EQ(StatusText(), u"Find: wrapped round to the other end");
    EXPECT_EQ(GetGadgetText(GadgetFindStatus), u"");

    SetGadgetState(GadgetFindAutoWrap, 0);
    // The selection is on the first match again, so with argument 1, which searches backwards,
    // nothing is left before it.
    EXPECT_EQ(FindNext(1), 0);
    EXPECT_EQ(StatusText(), u"Find: no more matches before this point (tick AutoWrap to go round)");
    SetGadgetState(GadgetFindAutoWrap, 1);
    FindNext(1);
    EXPECT_EQ(SelectedLine(), 3);

    SetGadgetText(GadgetFindText, u"zz");
    // AutoWrap is on here, so the whole text has been searched and the message can say "not found"
    // rather than "no more matches".
    EXPECT_EQ(FindNext(0), 0);
    EXPECT_EQ(StatusText(), u"Find: \"zz\" not found");
    EXPECT_EQ(GetGadgetText(GadgetFindStatus), u"Text not found...");
    SetGadgetText(GadgetFindText, u"");
    EXPECT_EQ(FindNext(0), 0);
    EXPECT_EQ(StatusText(), u"Find: nothing to search for");
}

TEST_F(FindReplaceTest, CaseAndWholeWordTicks) {
    Open(u"Total = total + subtotal", u"total");
    FindNext(0);
    EXPECT_EQ(SciGetSelectionStart(G), 0); // case ignored
    SetGadgetState(GadgetFindCaseSensitive, 1);
    SciGotoPos(G, 0);
    FindNext(0);
    // The matches ignoring case are at 0, 8 and 19 (inside subtotal). Case sensitivity rules out
    // the one at 0.
    EXPECT_EQ(SciGetSelectionStart(G), 8);
    SetGadgetState(GadgetFindWholeWords, 1);
    FindNext(0);
    EXPECT_EQ(SciGetSelectionStart(G), 8); // subtotal is no whole word: wrapped to the same one
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoStep) {
    Open(u"a = a + a", u"a");
    ReplaceWith(u"ab");
    FindReplaceAll();
    // The replacement contains the search text, so a search that went back over inserted text
    // would never finish.
    EXPECT_EQ(EditorGetAllText(), u"ab = ab + ab"); // the inserted text is not searched again
    EXPECT_EQ(StatusText(), u"Replace All: 3 replaced");
    EXPECT_EQ(GetWindowTitle(WindowFindReplace), u"Find/Replace  -  3 replaced");
    // A single undo must bring back all three places, so the replacements have to be grouped into
    // one undo action.
    SciUndo(G);
    EXPECT_EQ(EditorGetAllText(), u"a = a + a");

    SetGadgetText(GadgetFindText, u"q");
    FindReplaceAll();
    EXPECT_EQ(StatusText(), u"Replace All: 0 replaced");
}

TEST_F(FindReplaceTest, ReplaceOnlyAMatchThenFindsTheNext) {
    Open(u"x1 x2 x3", u"x");
    ReplaceWith(u"yy");
    SciSetSelection(G, 0, 2); // "x1" is no match: only the next match is found
    ReplaceCurrentMatch();
    EXPECT_EQ(EditorGetAllText(), u"x1 x2 x3");
    // The search goes on from the end of the selection, 0 to 2, so it reaches the x at 3 and not
    // the one at 0.
    EXPECT_EQ(SciGetSelectionStart(G), 3);
    ReplaceCurrentMatch();
    EXPECT_EQ(EditorGetAllText(), u"x1 yy2 x3");
    // The third x was at 6; "yy" is one character longer than "x", which moves it to 7.
    EXPECT_EQ(SciGetSelectionStart(G), 7); // the next match
    EXPECT_EQ(Selected(), "x");

    // While a program runs: refused, nothing changed.
    RunState = kRunning;
    // The editor's read-only state is not tied to RunState by itself, so this is called after each
    // change of it.
    ApplyEditorReadOnly();
    ReplaceCurrentMatch();
    EXPECT_EQ(StatusText(), u"Replace: stop or pause the program first");
    FindReplaceAll();
    EXPECT_EQ(StatusText(), u"Replace All: stop or pause the program first");
    EXPECT_EQ(EditorGetAllText(), u"x1 yy2 x3");
    // Without the Replace with: tick nothing happens at all.
    RunState = kStopped;
    // Made writable again, so that the unchanged text below can only come from the missing tick.
    ApplyEditorReadOnly();
    SetGadgetState(GadgetReplaceWith, 0);
    FindReplaceAll();
    EXPECT_EQ(EditorGetAllText(), u"x1 yy2 x3");
}

TEST_F(FindReplaceTest, OpeningTakesTheSelection) {
    SetEditorText(u"count% = 1\ncount% = count% + 1\nPRINT count%\nEND");
    SciSetSelection(G, 0, 6);
    OpenFindReplaceWindow();
    EXPECT_EQ(GetGadgetText(GadgetFindText), u"count%");
    // A selection within one line becomes the search text. It is no range to search in, so that
    // tick is off and disabled.
    EXPECT_EQ(GetGadgetState(GadgetFindInSelection), 0);
    EXPECT_TRUE(IsGadgetDisabled(GadgetFindInSelection));
    EXPECT_EQ(GetActiveGadget(), GadgetFindText);

    // Two whole lines: the search text stays, the search keeps to them.
    SelectLineRange(1, 2);
    OpenFindReplaceWindow();
    EXPECT_EQ(GetGadgetText(GadgetFindText), u"count%");
    EXPECT_EQ(GetGadgetState(GadgetFindInSelection), 1);
    EXPECT_FALSE(IsGadgetDisabled(GadgetFindInSelection));
    ReplaceWith(u"n");
    FindReplaceAll();
    // SelectLineRange counts from 0, so 1 to 2 are the second and third lines, and the count% in
    // the first line stays.
    EXPECT_EQ(EditorGetAllText(), u"count% = 1\nn = n + 1\nPRINT n\nEND");
    SciGotoPos(G, SciGetLength(G));
    SetGadgetText(GadgetFindText, u"1");
    FindNext(0); // from outside the range: its start
    EXPECT_EQ(SelectedLine(), 2);
}

TEST_F(FindReplaceTest, HistoriesKeepFifteenDistinctEntries) {
    Text history;
    for (int i = 1; i <= 20; ++i)
        history = PushHistory(history, Utf8ToText("e" + std::to_string(i)));
    EXPECT_EQ(history.substr(0, 12), u"e20\te19\te18\t");
    // Fourteen tabs separate fifteen entries: of the twenty pushed, e20 down to e6 are left.
    EXPECT_EQ(std::count(history.begin(), history.end(), u'\t'), 14);
    history = PushHistory(u"a\tB\tc", u"c");
    // An entry already present moves to the front instead of appearing twice.
    EXPECT_EQ(history, u"c\ta\tB");
    EXPECT_EQ(PushHistory(history, u"b"), u"b\tc\ta\tB"); // case counts
    EXPECT_EQ(PushHistory(history, u""), history);
    // Empty entries in a stored history are dropped when it is rebuilt.
    EXPECT_EQ(PushHistory(u"\ta\t\tb\t", u"c"), u"c\ta\tb");

    Open(u"a\tb a", u"a\tb");
    FindNext(0);
    EXPECT_EQ(Selected(), "a\tb"); // searched, but not kept
    // The tab separates the entries, so a search text containing one would come back as two.
    EXPECT_EQ(Settings.Editor.FindHistory, u"");
    SetGadgetText(GadgetFindText, u"a");
    FindNext(0);
    EXPECT_EQ(Settings.Editor.FindHistory, u"a");
    EXPECT_EQ(CountGadgetItems(GadgetFindText), 1);
}

TEST_F(FindReplaceTest, ButtonsFollowTheTickAndTheRunState) {
    Open(u"a", u"a");
    EXPECT_TRUE(IsGadgetDisabled(GadgetReplaceText));
    EXPECT_TRUE(IsGadgetDisabled(GadgetReplaceAllButton));
    // The click only queues an event; the gadgets change when Pump has dispatched it.
    SimulateGadgetClick(GadgetReplaceWith);
    Pump();
    EXPECT_FALSE(IsGadgetDisabled(GadgetReplaceText));
    EXPECT_FALSE(IsGadgetDisabled(GadgetReplaceButton));
    EXPECT_EQ(GetActiveGadget(), GadgetReplaceText);
    RunState = kRunning;
    ApplyEditorReadOnly();
    UpdateFindReplaceButtons();
    EXPECT_TRUE(IsGadgetDisabled(GadgetReplaceButton));
    EXPECT_TRUE(IsGadgetDisabled(GadgetReplaceAllButton));
    // The replacement can still be typed while a program runs, since only the buttons would change
    // the program's text.
    EXPECT_FALSE(IsGadgetDisabled(GadgetReplaceText));
}

TEST_F(FindReplaceTest, MenusKeysAndClosing) {
    SetEditorText(u"abc abc");
    // F3 with nothing searched yet opens the window.
    HandleEvent(test::MenuEvent(MenuIdFindNext));
    // ASSERT ends the test here if the window is missing, as the steps below all use its gadgets.
    ASSERT_TRUE(WindowExists(WindowFindReplace));
    EXPECT_EQ(GetKeyboardShortcut(WindowFindReplace, KeyReturn), MenuIdFindEnter);
    EXPECT_EQ(GetKeyboardShortcut(WindowFindReplace, KeyEscape), MenuIdFindEsc);
    SetGadgetText(GadgetFindText, u"abc");
    SetGadgetState(GadgetFindSkipComments, 1);
    SetGadgetState(GadgetFindAutoWrap, 0);
    // Return is a shortcut of the window, so it arrives as a menu event and goes through the
    // dispatcher like a menu choice.
    SimulateKeyPress(WindowFindReplace, KeyReturn);
    Pump();
    EXPECT_EQ(SciGetSelectionStart(G), 0);
    SimulateCloseRequest(WindowFindReplace);
    Pump();
    EXPECT_FALSE(WindowExists(WindowFindReplace));
    EXPECT_EQ(GetActiveGadget(), G);
    // The ticks are kept for the settings file, the search text for F3.
    EXPECT_TRUE(Settings.Editor.FindNoComments);
    EXPECT_FALSE(Settings.Editor.FindAutoWrap);
    FindNextFromMenu(0);
    EXPECT_FALSE(WindowExists(WindowFindReplace));
    // The match at 0 to 3 is still selected, so the next one is at 4, found with the window
    // closed.
    EXPECT_EQ(SciGetSelectionStart(G), 4);
}

} // namespace
} // namespace tav
