// The code editor on the real toolkit: the control asks for styling of what it shows,
// reports modifications, and keeps the fold levels and marks Tavrino gives it.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "editor/editing_aids.h"
#include "editor/fold_levels.h"
#include "editor/line_styler.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"

#include "editor_window.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;


TEST(EditorGuiTest, StylesOnDemandAndTracksEdits) {
  ResetSettings(Settings);
  RunState = kStopped;
  Paused = 0;
  constexpr int W = 41; // a window of its own, so no other test's windows are touched
  if (GadgetExists(G)) FreeGadget(G);
  ASSERT_EQ(OpenWindow(W, 0, 0, 800, 600, u"Editor test", WindowTitleBar | WindowSizeable), W);
  ASSERT_EQ(CreateGadget(GadgetKind::CodeEditor, G, GadgetParent(W), 0, 0, 780, 580), G);
  SetupEditor();
  SetEditorKeywords();
  SetEditorText(u"IF a THEN\n  PRINT \"hi\" ' note\nEND IF\n");
  // Styled once the control has shown it.
  PumpEventsUntil([] { return SciGetStyleAt(G, 0) == StyleKeyword; }, {});
  EXPECT_EQ(SciGetStyleAt(G, 0), StyleKeyword);
  const int line1 = SciPositionFromLine(G, 1);
  EXPECT_EQ(SciGetStyleAt(G, line1 + 8), StyleString);
  EXPECT_EQ(SciGetStyleAt(G, line1 + 13), StyleComment);
  EXPECT_EQ(SciGetFoldLevel(G, 0), FoldLevelBase | FoldLevelHeaderFlag);
  EXPECT_EQ(SciGetFoldLevel(G, 1), FoldLevelBase + 1);

  // Text put in by the program is styled when the control shows it (style-needed), and
  // the edit marks its line dirty for the next tick.
  DirtyFirstLine = -1;
  SciInsertText(G, SciPositionFromLine(G, 3), "PRINT 5\r\n");
  EXPECT_EQ(DirtyFirstLine, 3);
  EXPECT_EQ(EditedLine, 3);
  PumpEventsUntil([] { return SciGetStyleAt(G, SciPositionFromLine(G, 3)) == StyleKeyword; }, {});
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 3)), StyleKeyword);
  EditorTimerTick();
  EXPECT_EQ(DirtyFirstLine, -1);

  // Read-only exactly while a program runs unpaused.
  RunState = kRunning;
  ApplyEditorReadOnly();
  EXPECT_EQ(EditorIsReadOnly(), 1);
  RunState = kStopped;
  ApplyEditorReadOnly();
  EXPECT_EQ(EditorIsReadOnly(), 0);

  ProblemList = {{2, u"Missing )"}};
  MarkProblemLines();
  EXPECT_TRUE(SciMarkerGet(G, 1) & (1u << 4));
  EXPECT_EQ(SciIndicatorValueAt(G, 8, line1 + 3), 1);
  ClearErrorMarks();
  ProblemList.clear();
  EXPECT_EQ(EditorGetAllText(), u"IF a THEN\n  PRINT \"hi\" ' note\nEND IF\nPRINT 5\n");

  // Typing: keywords become capitals as the user types them.
  SciGotoPos(G, SciGetLength(G));
  const int typed = SciLineFromPosition(G, SciGetLength(G));
  SimulateTyping(G, u"for i = 1 to 10\n");
  EXPECT_EQ(SciGetTextRange(G, SciPositionFromLine(G, typed), SciGetLineEndPosition(G, typed)),
            "FOR i = 1 TO 10");
  CloseWindow(W);
}

// A paste of several lines into the real control (one insertion of many lines, its line
// ends made the editor's) and a line split by Enter: every line they touched follows the
// DIM, the caret's line once the caret leaves it.
TEST(EditorGuiTest, CaseFollowsDimOnEveryPastedLine) {
  constexpr int W = 41;
  ASSERT_TRUE(OpenEditorWindow(W, 0, 0, 700, 400, u"Editor test", 680, 380));
  auto line = [](int n) {
    return SciGetTextRange(G, SciPositionFromLine(G, n), SciGetLineEndPosition(G, n));
  };
  SetEditorText(u"DIM Count% = 0\n\n");
  SciGotoPos(G, SciPositionFromLine(G, 1));
  EditorTimerTick();
  SetClipboardText(u"count% = 1\nprint count%\ncount% = 3");
  EditorMenuAction(MenuIdPaste);
  EXPECT_EQ(SciGetText(G), "DIM Count% = 0\r\ncount% = 1\r\nprint count%\r\ncount% = 3\r\n");
  EditorTimerTick();
  EXPECT_EQ(line(1), "Count% = 1");
  EXPECT_EQ(line(2), "PRINT Count%");
  EXPECT_EQ(line(3), "count% = 3"); // the caret is on it
  SimulateTyping(G, u": count%=4");
  SciGotoPos(G, SciGetLineEndPosition(G, 3) - 9);
  SimulateTyping(G, u"\n");
  EditorTimerTick();
  EXPECT_EQ(line(3), "Count% = 3:");
  SciGotoPos(G, 0);
  EditorTimerTick();
  EXPECT_EQ(line(4), " Count%=4");
  CloseWindow(W);
}

} // namespace
} // namespace tav
