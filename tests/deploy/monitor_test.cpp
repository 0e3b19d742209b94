#include "deploy/monitor.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "deploy/fake_board.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/settings.h"

using namespace tav;
using namespace tav::test;

namespace {

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConsoleState();
        PicoTerminal = PicoTerminalState{};
        SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
        // The console's window and input row, as start-up builds them.
        if (!WindowExists(WindowConsole)) {
            OpenWindow(WindowConsole, 0, 0, 600, 400, u"Tavrino - Console", WindowInvisible, -1);
            CreateGadget(GadgetKind::Label, GadgetConsoleInputLabel, WindowConsole, 0, 0, 50, 20, u"Input:");
            CreateGadget(GadgetKind::TextField, GadgetConsoleInput, WindowConsole, 50, 0, 200, 20);
            CreateGadget(GadgetKind::CheckBox, GadgetConsoleMonitor, WindowConsole, 250, 0, 200, 20,
                         u"Monitor real-world device");
        }
    }
    void TearDown() override {
        StopRealPicoMonitor("");
        RunState = kStopped;
        SetMessageDialogPolicy({});
        Settings.Deploy.DeployPort.clear();
    }
    static std::vector<Text> Lines() { return ConsoleLines(); }
};

Text T(const char *s) { return Utf8ToText(s); }

} // namespace

TEST_F(MonitorTest, FilterKeepsTheOpenLineOnScreenAndObeysControls) {
    struct Case {
        const char *input;
        std::vector<const char *> rows;
    } cases[] = {
        {"> ", {"> "}},
        {"abc\rxy\n", {"xy"}},
        {"ab\bc\n", {"ac"}},
        {"\b\n", {""}},
        {"abc\tX\n", {"abc     X"}},
        {"12345678\tX\n", {"12345678        X"}},
        {"a\x1b[K\x1b[1;1Hb\x07\n", {"ab"}},
        {"caf\xc3\xa9\n", {"caf\xc3\xa9"}},
    };
    for (const auto &c : cases) {
        ResetConsoleState();
        PicoTerminal = PicoTerminalState{};
        PicoTerminalFilter(c.input);
        std::vector<Text> want;
        for (const char *r : c.rows)
            want.push_back(T(r));
        EXPECT_EQ(Lines(), want) << c.input;
    }
    // The prompt shows at once and later characters extend the same row.
    ResetConsoleState();
    PicoTerminal = PicoTerminalState{};
    PicoTerminalFilter("> ");
    PicoTerminalFilter("RU");
    PicoTerminalFilter("N");
    EXPECT_EQ(Lines(), std::vector<Text>{T("> RUN")});
    // A UTF-8 character cut between two reads comes out whole.
    PicoTerminalFilter("\xc3");
    PicoTerminalFilter("\xa9\n");
    EXPECT_EQ(Lines(), std::vector<Text>{T("> RUN\xc3\xa9")});
    // ESC [ 2 J clears the console.
    PicoTerminalFilter("old\n\x1b[2Jnew");
    EXPECT_EQ(Lines(), std::vector<Text>{T("new")});
}

TEST_F(MonitorTest, RefusedWhileTheSimulationRuns) {
    RunState = kRunning;
    EXPECT_EQ(StartRealPicoMonitor(SerialPort{}), 0);
    EXPECT_FALSE(PicoTerminal.MonitoringRealPico);
}

TEST_F(MonitorTest, AnEmptyPortAnswerOrAMissingPortDoesNotStart) {
    RequesterAnswer cancel;
    cancel.Kind = RequesterKind::Input;
    cancel.Cancel = true;
    QueueRequesterAnswer(cancel);
    EXPECT_EQ(StartRealPicoMonitor(SerialPort{}), 0);
    Settings.Deploy.DeployPort = u"/dev/nonexistent-tavrino-port";
    EXPECT_EQ(StartRealPicoMonitor(SerialPort{}), 0);
    EXPECT_FALSE(PicoTerminal.MonitoringRealPico);
}

TEST_F(MonitorTest, TalksToTheBoardAndReportsStartAndStop) {
    FakeBoard board;
    Settings.Deploy.DeployPort = Utf8ToText(board.SlavePath());
    ASSERT_EQ(StartRealPicoMonitor(SerialPort{}), 1);
    EXPECT_EQ(Lines().back(), T(("--- Monitoring the real Pico on " + board.SlavePath() +
                                 ". Type in the box below; Ctrl+C breaks. ---")
                                    .c_str()));
    EXPECT_EQ(GetWindowTitle(WindowConsole),
              T(("Tavrino - Console  (monitoring the real Pico on " + board.SlavePath() + ")").c_str()));
    SetConsoleInputText(u"PRINT 1");
    EXPECT_TRUE(MonitorHandleMenu(MenuIdConsoleEnter));
    EXPECT_TRUE(MonitorHandleMenu(MenuIdMonitorUp));
    for (int i = 0; i < 100 && board.Typed().size() < 11; ++i)
        SleepMs(10);
    EXPECT_EQ(board.Typed(), "PRINT 1\r\x1b[A");
    // The board's echo and prompt come back through the poll.
    for (int i = 0; i < 100 && Lines().back() != T("> "); ++i) {
        SleepMs(10);
        PollRealPicoMonitor();
    }
    EXPECT_EQ(Lines().back(), T("> "));
    StopRealPicoMonitor("");
    EXPECT_EQ(Lines().back(), T(("--- Stopped monitoring " + board.SlavePath() + " (port released) ---").c_str()));
    EXPECT_FALSE(SerialPortIsOpen(PicoTerminal.MonitorPort));
    EXPECT_EQ(GetWindowTitle(WindowConsole), Text(u"Tavrino - Console"));
}
