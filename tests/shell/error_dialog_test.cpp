// A program stopped by an error: its dialog opens over a console and a Variables view that
// already show what the program printed and set up to that point, not after OK.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "editor/code_editor.h"
#include "interpreter/run_control.h"
#include "shell/console.h"
#include "started_fixture.h"

namespace tav {
namespace {

class ErrorDialog : public StartedTavrinoTest {
protected:
  void TearDown() override {
    SetMessageDialogShownHook({});
    StartedTavrinoTest::TearDown();
  }
};

// The value column of a global variable's row in the Variables view; "(none)" without one.
Text VariableShown(const Text& name) {
  const int list = GadgetVariablesList;
  for (int r = 0; r < CountGadgetItems(list); ++r)
    if (EqualsNoCase(GetGadgetItemText(list, r, 0), name) &&
        GetGadgetItemText(list, r, 5) == u"global")
      return GetGadgetItemText(list, r, 2);
  return u"(none)";
}

TEST_F(ErrorDialog, ErrorDialogAfterTheOutput) {
  // A dialog that waits for its answer, as a person sees it.
  SetMessageDialogPolicy(MessageDialogPolicy{});
  int dialogs = 0;
  Text message, console, j, a;
  SetMessageDialogShownHook([&](const MessageDialogView& view) {
    ++dialogs;
    message = GetGadgetText(view.TextArea);
    console = GetGadgetText(GadgetConsoleOutput);
    j = VariableShown(u"j");
    a = VariableShown(u"a()");
    SimulateGadgetClick(view.Buttons.front()); // OK
  });
  SetEditorText(u"DIM a(5) : FOR j = 1 TO 10 : a(j) = 100 / (6 - j) : PRINT j; a(j) : NEXT j\n");
  RunProgram();
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 10000, 5));
  ASSERT_EQ(dialogs, 1);
  EXPECT_NE(message.find(u"Index out of bounds"), Text::npos) << TextToUtf8(message);
  // Every line printed before the error, as the console holds them afterwards.
  EXPECT_EQ(ConsoleLineCount(), 5);
  EXPECT_EQ(ConsoleLineText(0), u" 1 20");
  EXPECT_EQ(ConsoleLineText(4), u" 5 100");
  EXPECT_EQ(console, ConsoleAllText());
  EXPECT_EQ(j, u"6");
  EXPECT_EQ(a, u"array (5)");
}

} // namespace
} // namespace tav
