// The parts of a single-line IF after one that waits (PAUSE, INPUT, EXECUTE's PAUSE, the
// WiFi Sim's latency) run once the wait is over, with Tavrino started on the headless
// toolkit: a tick runs during the wait, Stop during it ends the line, and stepping and
// breakpoints treat the line as one with a call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "support/events.h"

namespace tav {
namespace {

bool ConsoleHas(const Text& line) {
  for (const Text& l : ConsoleLines())
    if (l == line) return true;
  return false;
}

Text ConsoleText() {
  Text all;
  for (const Text& l : ConsoleLines()) all += l + u"\n";
  return all;
}

double Number(const char16_t* name) {
  Variable* v = FindVariable(name);
  return v ? v->number : -12345;
}

class InlineWaits : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_inline_waits_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    HeadlessResetUi();
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    StartOptions options;
    options.Headless = true;
    options.OpenNoProgram = true;
    ASSERT_EQ(StartTavrino(options), 0);
    Board = SelectedBoard;
  }
  void TearDown() override {
    StopRunningProgram();
    WifiLatencyMs = 0;
    if (SelectedBoard != Board) SelectBoardByIndex(Board);
    SetMessageDialogPolicy({});
    ShutdownFacilities();
    HeadlessResetUi();
    std::filesystem::remove_all(Folder);
  }
  // Runs program to its end; an INPUT that waits gets answer typed in the console.
  void RunAnswering(const Text& program, const Text& answer = Text()) {
    SetEditorText(program);
    ClearConsole();
    RunProgram();
    ASSERT_NE(RunState, kStopped) << TextToUtf8(StatusText());
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
          if (RunState == kWaitingInput) {
            SetGadgetText(GadgetConsoleInput, answer);
            HandleEvent(test::MenuEvent(MenuIdConsoleEnter, WindowConsole));
          }
          return RunState == kStopped;
        },
        10000, 1))
        << TextToUtf8(ConsoleText());
  }
  std::filesystem::path Folder;
  int Board = 0;
};

} // namespace

TEST_F(InlineWaits, TheRestOfASingleLineIfRunsAfterItsWait) {
  const struct {
    const char* what;
    bool web;          // on a WebMite, with 60 ms of network latency
    const char* setup; // statements before the IF
    const char* line;  // the IF: T0 = T before the wait, so T > T0 shows a tick ran during it
    const char* answer;
    const char* expected;
  } cases[] = {
      {"PAUSE", false, "", "IF N THEN T0 = T : PAUSE 60 : PRINT \"after\"; T > T0", "", "after 1"},
      {"PRINT ; before it", false, "", "IF N THEN PRINT \"a\"; : PAUSE 10 : PRINT \"b\"", "", "ab"},
      {"ELSE part", false, "",
       "IF N = 0 THEN PRINT \"no\" ELSE T0 = T : PAUSE 60 : PRINT \"after\"; T > T0", "",
       "after 1"},
      {"EXECUTE", false, "", "IF N THEN T0 = T : EXECUTE \"PAUSE 60\" : PRINT \"after\"; T > T0",
       "", "after 1"},
      {"INPUT", false, "", "IF N THEN INPUT \"v\"; V : PRINT \"after\"; V", "7", "after 7"},
      {"LINE INPUT", false, "", "IF N THEN LINE INPUT V$ : PRINT \"after \"; V$", "a, b",
       "after a, b"},
      {"two waits", false, "",
       "IF N THEN PAUSE 20 : PRINT \"one\"; : T0 = T : PAUSE 60 : PRINT \"two\"; T > T0", "",
       "onetwo 1"},
      {"WEB NTP", true, "", "IF N THEN T0 = T : WEB NTP : PRINT \"after\"; T > T0", "",
       "after 1"},
      {"WEB CONNECT", true, "", "IF N THEN T0 = T : WEB CONNECT : PRINT \"after\"; T > T0", "",
       "after 1"},
      {"WEB MQTT CONNECT", true, "",
       "IF N THEN T0 = T : WEB MQTT CONNECT \"b\" : PRINT \"after\"; T > T0", "", "after 1"},
      {"WEB OPEN TCP CLIENT", true, "",
       "IF N THEN T0 = T : WEB OPEN TCP CLIENT \"a.example.com\", 80 : PRINT \"after\"; T > T0",
       "", "after 1"},
      {"WEB TCP CLIENT REQUEST", true, "DIM r%(100) : WEB OPEN TCP CLIENT \"a.example.com\", 80\n",
       "IF N THEN T0 = T : WEB TCP CLIENT REQUEST \"GET /\", r%() : PRINT \"after\"; T > T0", "",
       "after 1"},
  };
  const int webMite = FindBoardByName(u"WebMiteRP2040");
  ASSERT_GE(webMite, 0);
  for (const auto& c : cases) {
    SelectBoardByIndex(c.web ? webMite : Board);
    WifiLatencyMs = c.web ? 60 : 0;
    RunAnswering(Utf8ToText(std::string("SETTICK 3, Tk\nN = 1\n") + c.setup + c.line +
                            "\nPRINT \"next\"\nEND\nSUB Tk\n  T = T + 1\nEND SUB\n"),
                 Utf8ToText(c.answer));
    EXPECT_EQ(StatusText(), u"Program ended (END)") << c.what;
    EXPECT_TRUE(ConsoleHas(Utf8ToText(c.expected))) << c.what << "\n" << TextToUtf8(ConsoleText());
    EXPECT_TRUE(ConsoleHas(u"next")) << c.what;
  }

  // Stop during the wait ends the line there; the next run starts afresh.
  SelectBoardByIndex(Board);
  WifiLatencyMs = 0;
  SetEditorText(u"N = 1\nIF N THEN PAUSE 60000 : PRINT \"after\"\nPRINT \"next\"\n");
  ClearConsole();
  RunProgram();
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kTimedWait; }, 5000, 1));
  HandleEvent(test::MenuEvent(MenuIdStop, WindowMain));
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(StatusText(), u"Stopped");
  EXPECT_FALSE(ConsoleHas(u"after"));
  EXPECT_EQ(ReturnedContinuations[0].line, 0);
  RunAnswering(u"N = 0\nIF N THEN PAUSE 1 : PRINT \"after\"\nPRINT \"next\"\n");
  EXPECT_FALSE(ConsoleHas(u"after"));
  EXPECT_TRUE(ConsoleHas(u"next"));
}

// ON ERROR SKIP counts such a line once, as it counts the same line without the wait:
// the parts run after each wait or call are the rest of that statement and use up no
// count, and an error in them is ignored when its beginning was. A SUB or GOSUB the line
// calls has statements of its own (its END SUB or RETURN), which count as they do when
// a statement of its own calls it.
TEST_F(InlineWaits, OnErrorSkipCountsALineThatWaitsOnce) {
  const struct {
    const char* what;
    const char* setup; // line 1
    const char* wait;  // a part of the IF on line 3
    int own;           // statements a call runs of its own
    const char* answer;
  } kinds[] = {
      {"PAUSE", "Z = 0", "PAUSE 3", 0, ""},
      {"EXECUTE", "Z = 0", "EXECUTE \"PAUSE 2\"", 0, ""},
      {"SYNC", "SYNC 4, M", "SYNC", 0, ""},
      {"INPUT", "Z = 0", "INPUT V", 0, "5"},
      {"LINE INPUT", "Z = 0", "LINE INPUT V$", 0, "x, y"},
      {"two waits", "Z = 0", "PAUSE 2 : PAUSE 3", 0, ""},
      {"a SUB", "Z = 0", "S", 1, ""},
      {"a GOSUB", "Z = 0", "GOSUB L", 1, ""},
  };
  const struct {
    const char* what;
    int skip; // the count, before what the call runs of its own
    const char* line; // line 3: W stands for the wait
    const char* next; // lines 4 and on
    const char* console;
    const char16_t* status;
  } uses[] = {
      {"the error after the wait", 1, "IF 1 THEN W : PRINT \"a\"; : Y = 1 / 0 : PRINT \"never\"", "",
       "aafter 16", u"Program ended (END)"},
      {"the error before the wait", 1, "IF 1 THEN Y = 1 / 0 : W : PRINT \"never\"", "",
       "after 16", u"Program ended (END)"},
      {"the error on the next line, SKIP 2", 2, "IF 1 THEN W : PRINT \"a\";",
       "Y = 1 / 0\n", "aafter 16", u"Program ended (END)"},
      {"the error on the next line, SKIP 1", 1, "IF 1 THEN W : PRINT \"a\";",
       "Y = 1 / 0\n", "a", u"Error in line 4: Divide by zero"},
      {"the error two lines on, SKIP 3", 3, "IF 1 THEN W : PRINT \"a\";",
       "B = 1\nY = 1 / 0\n", "aafter 16", u"Program ended (END)"},
      {"the error two lines on, SKIP 2", 2, "IF 1 THEN W : PRINT \"a\";",
       "B = 1\nY = 1 / 0\n", "a", u"Error in line 5: Divide by zero"},
  };
  for (const auto& k : kinds) {
    for (const auto& u : uses) {
      std::string line = u.line;
      line.replace(line.find('W'), 1, k.wait);
      const std::string program =
          std::string(k.setup) + "\nON ERROR SKIP " + std::to_string(u.skip + k.own) + "\n" +
          line + "\n" + u.next + "PRINT \"after\"; MM.ERRNO\nEND\nSUB S\nEND SUB\nL: RETURN\n";
      RunAnswering(Utf8ToText(program), Utf8ToText(k.answer));
      const std::string what = std::string(k.what) + ", " + u.what;
      EXPECT_EQ(StatusText(), u.status) << what;
      EXPECT_TRUE(ConsoleHas(Utf8ToText(u.console))) << what << "\n" << TextToUtf8(ConsoleText());
      EXPECT_FALSE(ConsoleHas(u"never")) << what;
    }
  }
}

// Step on such a line stops on it again once the wait is over, and the next step runs the
// parts after the wait, not the IF's condition again (N is 2 by then); Step Over runs the
// whole line. A breakpoint on the line does not fire again when those parts run.
TEST_F(InlineWaits, SteppingAndBreakpointsTreatTheWaitLikeACall) {
  const Text program = u"N = 0\nIF N = 0 THEN N = N + 1 : PAUSE 20 : N = N + 1 : R = 1\nE = 1\n";
  const auto pausedAt = [] {
    EXPECT_TRUE(RunMainLoopUntil([] { return Paused != 0 || RunState == kStopped; }, 5000, 1));
    return CurrentLine >= 1 && CurrentLine <= ProgramLineCount
               ? ProgramLines[size_t(CurrentLine)].sourceLine
               : 0;
  };
  // Step, Step: on the IF after the wait, R not set yet; Step: the rest of it.
  SetEditorText(program);
  HandleEvent(test::MenuEvent(MenuIdStep, WindowMain)); // paused before line 1
  HandleEvent(test::MenuEvent(MenuIdStep, WindowMain));
  EXPECT_EQ(pausedAt(), 2);
  HandleEvent(test::MenuEvent(MenuIdStep, WindowMain));
  EXPECT_EQ(pausedAt(), 2);
  EXPECT_EQ(Number(u"N"), 1);
  EXPECT_EQ(FindVariable(u"R"), nullptr);
  HandleEvent(test::MenuEvent(MenuIdStep, WindowMain));
  EXPECT_EQ(pausedAt(), 3);
  EXPECT_EQ(Number(u"N"), 2);
  EXPECT_EQ(Number(u"R"), 1);
  StopRunningProgram();

  // Step Over from the IF's line runs all of it.
  SetEditorText(program);
  HandleEvent(test::MenuEvent(MenuIdStep, WindowMain));
  HandleEvent(test::MenuEvent(MenuIdStep, WindowMain));
  EXPECT_EQ(pausedAt(), 2);
  HandleEvent(test::MenuEvent(MenuIdStepOver, WindowMain));
  EXPECT_EQ(pausedAt(), 3);
  EXPECT_EQ(Number(u"N"), 2);
  EXPECT_EQ(Number(u"R"), 1);
  StopRunningProgram();

  // A breakpoint on the IF's line: Run stops there once, Continue runs to the end.
  SetEditorText(program);
  SciMarkerAdd(GadgetCodeEditor, 1, 0); // line 2
  HandleEvent(test::MenuEvent(MenuIdRun, WindowMain));
  EXPECT_EQ(pausedAt(), 2);
  EXPECT_EQ(StatusText(), u"Breakpoint at line 2 - Run to continue, or step");
  HandleEvent(test::MenuEvent(MenuIdRun, WindowMain));
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 5000, 1));
  EXPECT_EQ(Number(u"N"), 2);
  EXPECT_EQ(Number(u"E"), 1);
}

} // namespace tav
