// TRACE and its ring, SYNC, the watchdog and the simulated reset, with a test clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/main_loop.h"
#include "core/clock.h"
#include "core/console_state.h"
#include "core/run_state.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

class TraceSync : public ::testing::Test {
protected:
  int64_t now = 1000;
  void SetUp() override {
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    SetClockSourceForTests([this] { return now; });
    TraceWritten = 0;
  }
  void TearDown() override {
    StopRunningProgram();
    WatchdogDeadline = 0;
    PendingAction = kActionNone;
    Settings.Board.AutorunSetting = u"Off";
    SetMessageDialogPolicy({});
    SetClockSourceForTests({});
  }
  // Runs slices at the current clock until the program stops or waits.
  void Run(const char16_t* program) {
    EditorTextStandIn = program;
    RunProgram();
    for (int i = 0; i < 50 && RunState == kRunning; ++i) RunSlice();
  }
};

} // namespace

TEST_F(TraceSync, RingRecordsOneEntryPerVisitOfALine) {
  // Three statements run straight through: one entry; a loop on one line: one per pass.
  Run(u"A = 1 : B = 2 : C = 3\nDO : X = X + 1 : LOOP UNTIL X = 3\nTRACE LIST 10");
  EXPECT_EQ(StatusText(), u"Program finished");
  EXPECT_EQ(ConsoleLines().back(), u"[1][2][2][2][3]");
}

TEST_F(TraceSync, TraceListLimitsAndWrap) {
  Run(u"TRACE LIST 5");
  EXPECT_EQ(ConsoleLines().back(), u"[1]");
  Run(u"TRACE LIST 300");
  EXPECT_EQ(StatusText(), u"Error in line 1: TRACE LIST: 1 to 256 lines");
  Run(u"TRACE LIST 0");
  EXPECT_EQ(StatusText(), u"Error in line 1: TRACE LIST: 1 to 256 lines");
  Run(u"TRACE");
  EXPECT_EQ(StatusText(), u"Error in line 1: Expected TRACE ON, TRACE OFF or TRACE LIST n");
  // 300 lines run, then the listing's own: the ring keeps the 256 most recent.
  Text program;
  for (int line = 1; line <= 300; ++line) program += u"A = 1\n";
  program += u"TRACE LIST 256";
  Run(program.c_str());
  EXPECT_EQ(TraceEntries(), 256);
  // Wider than a console line: it comes in two pieces, as a terminal wraps it.
  const std::vector<Text> lines = ConsoleLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].size(), size_t(kConsoleLineWidth));
  const Text list = lines[lines.size() - 2] + lines.back();
  EXPECT_EQ(list.substr(0, 10), u"[46][47][4");
  EXPECT_EQ(list.substr(list.size() - 10), u"[300][301]");
}

TEST_F(TraceSync, LibraryLinesAreNotRecorded) {
  // The library SUB's lines leave no entry, so the rest of line 1 continues its visit.
  LibraryText = u"SUB LIB\nX = 1 : Y = 2\nEND SUB";
  Run(u"LIB : Z = 3\nTRACE LIST 5");
  LibraryText.clear();
  EXPECT_EQ(StatusText(), u"Program finished");
  EXPECT_EQ(ConsoleLines().back(), u"[1][2]");
}

TEST_F(TraceSync, NothingRecordedListsAnEmptyLine) {
  CmdTrace(u"LIST 5");
  ASSERT_FALSE(ConsoleLines().empty());
  EXPECT_EQ(ConsoleLines().back(), u"");
}

TEST_F(TraceSync, SyncWaitsForTheNextBoundary) {
  now = 0;
  Run(u"SYNC 500, M\nPAUSE 100\nSYNC\nA = 1\nSYNC\nB = 1\nPAUSE 10");
  // PAUSE 100 then SYNC: waits until the 500 ms boundary.
  now = 100;
  RunSlice();
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 500);
  // Reached 1.2 periods late: no wait, and the boundary after that is the next one.
  now = 1100;
  RunSlice();
  for (int i = 0; i < 5 && RunState == kRunning; ++i) RunSlice();
  EXPECT_EQ(WakeTime, 1110); // the PAUSE after B = 1: SYNC did not wait
  EXPECT_EQ(SyncNextUs, 1500000);
}

TEST_F(TraceSync, ShortSyncPeriodsRoundWaitsUpToWholeMs) {
  now = 10;
  Run(u"SYNC 100\nSYNC\nPAUSE 5");
  EXPECT_EQ(SyncPeriodUs, 100);
  EXPECT_EQ(WakeTime, 11); // 10.1 ms rounded up
}

TEST_F(TraceSync, SyncErrors) {
  const char16_t* cases[][2] = {
      {u"SYNC", u"SYNC: set the period first with SYNC time [, U | M | S]"},
      {u"SYNC 5, H", u"SYNC: the period is U (microseconds), M (milliseconds) or S (seconds)"},
      {u"SYNC 0, S", u"SYNC: the time must be more than 0"},
      {u"WATCHDOG 0", u"WATCHDOG: the timeout must be 1 ms or more"},
      {u"WATCHDOG HW 9000", u"WATCHDOG HW: the timeout must be 1 to 8300 ms"},
      {u"WATCHDOG HW 0", u"WATCHDOG HW: the timeout must be 1 to 8300 ms"},
      {u"WATCHDOG OFF 5", u"Syntax error near '5'"},
  };
  for (auto& c : cases) {
    Run(c[0]);
    EXPECT_EQ(StatusText(), Text(u"Error in line 1: ") + c[1]) << TextToUtf8(c[0]);
  }
}

TEST_F(TraceSync, WatchdogArmsAndDisarms) {
  Run(u"WATCHDOG 9000\nA = 1");
  EXPECT_EQ(WatchdogDeadline, 10000);
  EXPECT_EQ(WatchdogIsHardware, 0);
  now = 5000;
  Run(u"WATCHDOG HW 500\nWATCHDOG hw off");
  EXPECT_EQ(WatchdogDeadline, 0);
  Run(u"WATCHDOG HW 500");
  EXPECT_EQ(WatchdogIsHardware, 1);
  EXPECT_EQ(WatchdogDeadline, 5500); // keeps counting after the program ended
  Run(u"WATCHDOG OFF");
  EXPECT_EQ(WatchdogDeadline, 0);
}

// WATCHDOG 2000 and END: two seconds later the board restarts and MM.WATCHDOG reads 1.
TEST_F(TraceSync, WatchdogFiresAfterTheProgramEndedAndResetsTheBoard) {
  Run(u"PRINT \"before\"\nWATCHDOG 2000\nEND");
  EXPECT_EQ(StatusText(), u"Program ended (END)");
  now = 2999;
  CheckWatchdog();
  EXPECT_EQ(PendingAction, kActionNone);
  now = 3000;
  CheckWatchdog();
  EXPECT_EQ(PendingAction, kActionSimulatedReset);
  EXPECT_EQ(WatchdogDeadline, 0);
  RunPendingAction();
  const std::vector<Text> lines = ConsoleLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Settings.Board.FirmwareBanner + u"  (simulated by Tavrino)");
  EXPECT_EQ(lines[1], u"Watchdog timeout: the Pico restarted (MM.WATCHDOG = 1)");
  EXPECT_EQ(ResetCause, u"S/W Watchdog");
  EXPECT_EQ(EvaluateNumberText(u"MM.WATCHDOG"), 1);
  EXPECT_EQ(StatusText(), u"Reset");
  // A reset by the user is a power-on reset.
  SimulatedPicoReset();
  EXPECT_EQ(ResetCause, u"Power On");
  EXPECT_EQ(EvaluateNumberText(u"MM.WATCHDOG"), 0);
  EXPECT_EQ(ConsoleLines().size(), 1u);
}

TEST_F(TraceSync, WatchdogWaitsWhilePausedAndStopsARunningProgram) {
  EditorTextStandIn = u"WATCHDOG HW 100\nDO : LOOP";
  RunProgram();
  RunSlice();
  PauseProgram();
  now = 5000;
  CheckWatchdog();
  EXPECT_EQ(PendingAction, kActionNone);
  RunProgram(); // continue
  CheckWatchdog();
  EXPECT_EQ(StatusText(), u"Watchdog timeout");
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(PendingResetCause, u"H/W Watchdog");
  RunPendingAction();
  EXPECT_EQ(ResetCause, u"H/W Watchdog");
}

TEST_F(TraceSync, AutorunOnRunsTheProgramAfterAReset) {
  Settings.Board.AutorunSetting = u"On";
  EditorTextStandIn = u"\n  \n";
  SimulatedPicoReset();
  EXPECT_EQ(ConsoleLines().size(), 1u); // the banner only
  EXPECT_EQ(PendingAction, kActionNone);
  EditorTextStandIn = u"A = 42";
  SimulatedPicoReset();
  EXPECT_EQ(ConsoleLines().back(), u"OPTION AUTORUN ON: running the program in program memory");
  ASSERT_EQ(PendingAction, kActionRestartRun);
  RunPendingAction();
  for (int i = 0; i < 5 && RunState == kRunning; ++i) RunSlice();
  Variable* a = FindVariable(u"A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->number, 42);
}

// The network latency delays the next statement of a running program, never a
// command-box line.
TEST_F(TraceSync, NetworkLatencyDelaysTheNextStatement) {
  EditorTextStandIn = u"A = 1\nB = 2";
  RunProgram();
  WifiLatencyMs = 40;
  CommandBoxActive = 1;
  DelayNextStatement();
  EXPECT_EQ(RunState, kRunning);
  CommandBoxActive = 0;
  DelayNextStatement();
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, now + 40);
  WifiLatencyMs = 0;
}

// OPTION AUTORUN 1 to 3 loads and runs a flash slot; slot 3 is skipped while the
// library occupies it, and a missing slot file runs nothing and says nothing.
TEST_F(TraceSync, AutorunSlotRunsTheSlotsProgram) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "tav-autorun-slots";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const Text savedFlash = FlashFolder;
  FlashFolder = Utf8ToText(folder.string() + "/");
  for (int slot : {2, 3})
    std::ofstream(folder / ("slot" + std::to_string(slot) + ".bas")) << "A = " << slot * 10 << "\r\n";

  Settings.Board.AutorunSetting = u"1"; // no slot1.bas
  SimulatedPicoReset();
  EXPECT_EQ(ConsoleLines().size(), 1u);
  EXPECT_EQ(PendingAction, kActionNone);

  Settings.Board.AutorunSetting = u"3";
  LibraryText = u"B = 1";
  SimulatedPicoReset();
  LibraryText.clear();
  EXPECT_EQ(ConsoleLines().size(), 1u);
  EXPECT_EQ(PendingAction, kActionNone);

  Settings.Board.AutorunSetting = u"2";
  ProgramModified = 0; // an earlier test may have left an edited program behind
  SimulatedPicoReset();
  EXPECT_EQ(ConsoleLines().back(), u"OPTION AUTORUN 2: running flash slot 2");
  ASSERT_EQ(PendingAction, kActionRestartRun);
  RunPendingAction();
  for (int i = 0; i < 5 && RunState == kRunning; ++i) RunSlice();
  Variable* a = FindVariable(u"A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->number, 20);

  FlashFolder = savedFlash;
  fs::remove_all(folder, ec);
}

// The main loop checks the watchdog on every pass and performs the reset it leaves.
TEST_F(TraceSync, MainLoopPassFiresTheWatchdog) {
  ResetCause.clear();
  WatchdogIsHardware = 0;
  WatchdogDeadline = now;
  MainLoopPass(0);
  EXPECT_EQ(WatchdogDeadline, 0);
  EXPECT_EQ(PendingAction, kActionNone);
  EXPECT_EQ(ResetCause, u"S/W Watchdog");
}
