// Words the windows give while a program runs: the console's input label, Esc in Code
// Appearance, and the Web Browser's hint once the program serves.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "core/settings_record.h"
#include "editor/code_appearance.h"
#include "editor/code_editor.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/run_control.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "started_fixture.h"
#include "wifi/web_server.h"

namespace tav {
namespace {

class RunWords : public StartedTavrinoTest {};

bool SameStyles(const StyleTableArray& a, const StyleTableArray& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Fore != b[i].Fore || a[i].Back != b[i].Back || a[i].Bold != b[i].Bold ||
        a[i].Italic != b[i].Italic || a[i].Case != b[i].Case || a[i].FontName != b[i].FontName)
      return false;
  return true;
}

TEST_F(RunWords, ConsoleInputLabelReadsInputWhileAProgramRuns) {
  EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
  SetEditorText(u"INPUT \"Name\"; n$\nDO : LOOP\n");
  RunProgram();
  ASSERT_NE(RunState, kStopped);
  EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:"); // keys for the program
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kWaitingInput; }, 5000, 5));
  EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
  SetGadgetText(GadgetConsoleInput, u"Ann");
  Menu(MenuIdConsoleEnter, WindowConsole);
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kRunning; }, 5000, 5));
  EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
  EXPECT_FALSE(IsGadgetDisabled(GadgetConsoleInput));
  StopRunningProgram();
  EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
  EXPECT_TRUE(IsGadgetDisabled(GadgetConsoleInput));
}

TEST_F(RunWords, EscClosesCodeAppearanceAsCancel) {
  const auto before = Settings.Editor.StyleTable;
  Menu(MenuIdCodeAppearance);
  ASSERT_TRUE(IsWindowVisible(WindowCodeAppearance));
  Click(GadgetAppearanceDark);
  ASSERT_TRUE(SimulateKeyPress(WindowCodeAppearance, KeyEscape));
  Pump();
  EXPECT_FALSE(IsWindowVisible(WindowCodeAppearance));
  EXPECT_TRUE(SameStyles(Settings.Editor.StyleTable, before)); // nothing applied
  // Opened again, it starts from the styles in use.
  Menu(MenuIdCodeAppearance);
  EXPECT_TRUE(IsWindowVisible(WindowCodeAppearance));
  EXPECT_TRUE(SameStyles(AppearanceWorkStyles, before));
}

TEST_F(RunWords, WebBrowserHintFollowsTheProgramsServer) {
  const int board = FindBoardByName(u"WebMiteRP2040");
  ASSERT_GE(board, 0);
  SelectBoardByIndex(board);
  ShowWebBrowserWindow(1);
  EXPECT_EQ(GetGadgetText(GadgetBrowserHint), kBrowserStartHint);
  // Go with nothing running says what is missing.
  SimulateGadgetClick(GadgetBrowserGo);
  Pump();
  const Text nothing = GetGadgetText(GadgetBrowserHint);
  EXPECT_NE(nothing.find(u"run a program that sets WEB TCP INTERRUPT"), Text::npos);

  SetEditorText(u"WEB TCP INTERRUPT Serve\nDO : LOOP\nSUB Serve\nEND SUB\n");
  RunProgram();
  ASSERT_TRUE(RunMainLoopUntil([] { return !TcpInterruptSub.empty(); }, 5000, 5));
  EXPECT_EQ(GetGadgetText(GadgetBrowserHint), kBrowserReadyHint);
  ShowWebBrowserWindow(0);
  ShowWebBrowserWindow(1);
  EXPECT_EQ(GetGadgetText(GadgetBrowserHint), kBrowserReadyHint);

  // The run's end takes the server away again.
  StopRunningProgram();
  EXPECT_EQ(GetGadgetText(GadgetBrowserHint), kBrowserStartHint);
  // A program without a server leaves the start hint.
  SetEditorText(u"DO : LOOP\n");
  RunProgram();
  RunMainLoopUntil([] { return false; }, 100, 5);
  EXPECT_EQ(GetGadgetText(GadgetBrowserHint), kBrowserStartHint);
  StopRunningProgram();
}

} // namespace
} // namespace tav
