#include "deploy/monitor.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    PicoTerminalFilter("\n");
    // ESC [ 2 J clears the console.
    PicoTerminalFilter("old\n\x1b[2Jnew");
    EXPECT_EQ(Lines(), std::vector<Text>{T("new")});
}

// Each byte the board sends is one character of that code, each character typed one byte:
// the board's degree sign (CHR$(176)) shows as one, and one typed goes out as that byte.
TEST_F(MonitorTest, MonitorCarriesBytesNotUtf8) {
    // Every byte that is no control: 32 to 126 and 128 to 255, each its own character; a
    // pair that would be UTF-8 is two characters, read in one piece or in two.
    std::string all;
    Text shown;
    for (int b = 32; b <= 255; ++b) {
        if (b == 127)
            continue;
        all.push_back(static_cast<char>(b));
        shown.push_back(char16_t(b));
    }
    PicoTerminalFilter(all.substr(0, 80) + "\n" + all.substr(80, 80) + "\n" + all.substr(160) +
                       "\n\xc3");
    PicoTerminalFilter("\xa9\n");
    EXPECT_EQ(Lines(), (std::vector<Text>{shown.substr(0, 80), shown.substr(80, 80),
                                           shown.substr(160), u"\u00c3\u00a9"}));

    FakeBoard board;
    board.OnCommand = [](const std::string &line, std::string &reply) {
        if (line != "PRINT CHR$(176); \"C\"")
            return false;
        reply = "\xb0" "C\r\n";
        return true;
    };
    Settings.Deploy.DeployPort = Utf8ToText(board.SlavePath());
    ASSERT_EQ(StartRealPicoMonitor(SerialPort{}), 1);
    SetConsoleInputText(u"PRINT CHR$(176); \"C\"");
    EXPECT_TRUE(MonitorHandleMenu(MenuIdConsoleEnter));
    for (int i = 0; i < 500 && Lines().back() != u"> "; ++i) {
        SleepMs(10);
        PollRealPicoMonitor();
    }
    ASSERT_GE(Lines().size(), 2u);
    EXPECT_EQ(Lines()[Lines().size() - 2], u"\u00b0C");
    EXPECT_EQ(Lines().back(), u"> ");

    // Typed characters go out a byte each (the box sends what is typed as it changes); one
    // that no byte holds goes as "?".
    const size_t before = board.Typed().size();
    SetConsoleInputText(u"t\u00b0\u00e9");
    MonitorInputChanged();
    SetConsoleInputText(u"\u20ac");
    EXPECT_TRUE(MonitorHandleMenu(MenuIdConsoleEnter));
    const std::string typed = "t\xb0\xe9?\r";
    for (int i = 0; i < 500 && board.Typed().size() < before + typed.size(); ++i)
        SleepMs(10);
    const std::string got = board.Typed();
    ASSERT_GE(got.size(), typed.size());
    EXPECT_EQ(got.substr(got.size() - typed.size()), typed);
    // The board's echo shows the same characters.
    for (int i = 0; i < 500 && Lines().back() != u"> "; ++i) {
        SleepMs(10);
        PollRealPicoMonitor();
    }
    EXPECT_NE(std::find(Lines().begin(), Lines().end(), Text(u"> t\u00b0\u00e9?")), Lines().end());
    StopRealPicoMonitor("");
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
