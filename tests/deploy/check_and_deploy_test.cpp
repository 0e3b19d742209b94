#include "deploy/check_and_deploy.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/ids.h"
#include "deploy/deploy_test_support.h"
#include "deploy/fake_board.h"
#include "deploy/monitor.h"
#include "deploy/serial_link.h"
#include "deploy/transfers.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/windows.h"
#include "support/files.h"

using namespace tav;
using namespace tav::test;

namespace {

std::string ProgramText(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += (i > 1 ? "\n" : "") + std::string("PRINT \"line ") + std::to_string(i) + "\"";
    return text;
}

class CheckAndDeployTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav-cad-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        if (!WindowExists(WindowMain))
            BuildMainWindow();
        if (!GadgetExists(GadgetCodeEditor))
            BuildMainWindowGadgets();
        if (!WindowExists(WindowConsole))
            BuildConsoleWindow();
        if (!WindowExists(WindowDeploy))
            BuildToolWindow(WindowDeploy);
        DeployView = DeployViewHooks{};
        LoadBoardList();
        ResetConsoleState();
        SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
        board = std::make_unique<FakeBoard>();
        board->Folder = folder.string();
        board->OnCommand = [this](const std::string &line, std::string &reply) {
            if (line == "PRINT MM.DEVICE$")
                reply = "PicoMite\r\n";
            else if (line == "PRINT MM.VER")
                reply = " 6.00\r\n";
            else if (line == "OPTION LIST")
                reply = "OPTION COLOURCODE ON\r\n";
            else if (line == "LIST ALL")
                reply = ReadBytes(folder / "program.bas");
            else if (line.rfind("FLASH OVERWRITE", 0) == 0 || line == "RUN")
                reply = line == "RUN" ? "running\r\n" : "";
            else
                return false;
            return true;
        };
        CurrentProgramFile.clear();
        // The board's protocol peers are separate processes: on a busy machine each wait
        // for an answer may last twenty times its length (it still ends when the answer
        // comes).
        DeployPatience = 20;
    }
    void TearDown() override {
        DeployPatience = 1;
        StopRealPicoMonitor("");
        board->Stop();
        SetMessageDialogPolicy({});
        std::filesystem::remove_all(folder);
    }
    std::string StepResult(int row) { return TextToUtf8(GetGadgetItemText(GadgetDeploySteps, row, 1)); }
    bool LogHas(const std::string &text) { return Deploy.DeployLogText.find(text) != std::string::npos; }
    std::filesystem::path folder;
    std::unique_ptr<FakeBoard> board;
};

} // namespace

TEST_F(CheckAndDeployTest, EmptyPortBoxOnlyAsks) {
    SetGadgetText(GadgetDeployPort, u"");
    Settings.Deploy.DeployPort.clear();
    Deploy.DeployLogText = "previous";
    CheckAndDeploy();
    EXPECT_EQ(Deploy.DeployLogText, "previous"); // no log, no file
}

TEST_F(CheckAndDeployTest, ZmodemDeploymentVerifiesSavesRunsAndHandsOver) {
    SetEditorText(Utf8ToText(ProgramText(30)));
    SetGadgetText(GadgetDeployPort, Utf8ToText(board->SlavePath()));
    SetGadgetState(GadgetDeployMethod, 2);
    SetGadgetState(GadgetDeployVerify, 1);
    SetGadgetState(GadgetDeployRun, 1);
    SetGadgetState(GadgetDeploySaveTo, 1);
    CheckAndDeploy();
    EXPECT_EQ(StepResult(0), "OK: PicoMite, MMBasic 6.00") << Deploy.DeployLogText;
    EXPECT_EQ(StepResult(1).rfind("OK: no problems (30 lines, ", 0), 0u) << StepResult(1) << Deploy.DeployLogText;
    EXPECT_EQ(StepResult(2), "OK");
    EXPECT_EQ(StepResult(3), "OK");
    EXPECT_EQ(StepResult(4), "OK: all 30 lines match") << Deploy.DeployLogText;
    EXPECT_EQ(StepResult(5), "started: watch it in the console (Monitor real-world device)");
    EXPECT_EQ(StepResult(6), "OK: saved in FLASH slot 1");
    EXPECT_EQ(ReadBytes(folder / "program.bas"), LinkBytesOfProgram(ProgramText(30)));
    EXPECT_TRUE(PicoTerminal.MonitoringRealPico);
    EXPECT_TRUE(LogHas("Handing " + board->SlavePath() + " to the console"));
    EXPECT_TRUE(LogHas("  OPTION COLOURCODE ON"));
    EXPECT_TRUE(std::filesystem::exists(folder / "config" / "Tavrino" / "deploy_log.txt"));
}

TEST_F(CheckAndDeployTest, XmodemNakStormFailsAndSuggestsAutosave) {
    SetEditorText(Utf8ToText(ProgramText(3)));
    SetGadgetText(GadgetDeployPort, Utf8ToText(board->SlavePath()));
    SetGadgetState(GadgetDeployMethod, 0);
    bool inXmodem = false;
    board->OnByte = [&](int fd, unsigned char c) {
        if (!inXmodem)
            return false;
        if (c == 0x01 || c == 0x18) {
            const char nak = 0x15;
            (void)!write(fd, &nak, 1);
        }
        if (c == 3)
            inXmodem = false; // the break afterwards
        return c != 3;
    };
    auto previous = board->OnCommand;
    board->OnCommand = [&](const std::string &line, std::string &reply) {
        if (line == "XMODEM RECEIVE") {
            reply = "\x15";
            inXmodem = true;
            return true;
        }
        return previous(line, reply);
    };
    SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
    CheckAndDeploy();
    EXPECT_EQ(StepResult(3), "FAILED (see the log)") << Deploy.DeployLogText;
    EXPECT_TRUE(LogHas("Block 1: NAK, sending it again (9)"));
    EXPECT_TRUE(LogHas("TX: <18><18><18> (CAN: XMODEM abandoned)"));
    EXPECT_TRUE(LogHas("Write failed"));
    EXPECT_FALSE(PicoTerminal.MonitoringRealPico);
}

namespace {

// The board of the test below: it takes the file and the first block, then sends nothing.
std::atomic<bool> BoardQuiet{false};
std::atomic<bool> FastClockOn{false};

// Once the board has gone quiet, the deploy clock runs five hundred times faster from
// where it stands, so its half a minute of silence passes in a blink.
void SpeedUpWhenQuiet(bool &) {
    if (!BoardQuiet || FastClockOn.exchange(true))
        return;
    DeployPatience = 1;
    const int64_t base = NowMs();
    const auto from = std::chrono::steady_clock::now();
    SetClockSourceForTests([base, from] {
        return base + 500 * std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - from)
                                .count();
    });
}

} // namespace

// A board that stops answering in the middle of a ZMODEM transfer: the log and step 4
// say so, and after how long, instead of blaming requests for the data it never made.
TEST_F(CheckAndDeployTest, SilentBoardDuringZmodemSaysItStoppedAnswering) {
    struct ClockBack {
        ~ClockBack() { SetClockSourceForTests(nullptr); }
    } clockBack;
    BoardQuiet = false;
    FastClockOn = false;
    const std::string zrinit = HexHeader(ZRINIT, 0), zrpos = HexHeader(ZRPOS, 0),
                      zack = HexHeader(ZACK, 1024);
    std::atomic<bool> inZmodem{false};
    int xons = 0; // the raw XONs end the ZRQINIT header and each subpacket
    board->OnByte = [&](int, unsigned char c) {
        if (!inZmodem)
            return false;
        if (c == 3) { // the break after the abandoned transfer
            inZmodem = false;
            return false;
        }
        if (c == 0x11 && !BoardQuiet) {
            // Quiet from the ZACK on, and known to be before it goes out: the sender's
            // clock is fast by the time it waits for the answer to the second block.
            BoardQuiet = ++xons == 3;
            board->Write(xons == 1 ? zrinit : xons == 2 ? zrpos : zack);
        }
        return true;
    };
    auto previous = board->OnCommand;
    board->OnCommand = [&](const std::string &line, std::string &reply) {
        if (line == "ZMODEM RECEIVE") {
            inZmodem = true;
            return true;
        }
        return previous(line, reply);
    };
    DeployView.DrainEvents = SpeedUpWhenQuiet;
    SetEditorText(Utf8ToText(ProgramText(100)));
    SetGadgetText(GadgetDeployPort, Utf8ToText(board->SlavePath()));
    SetGadgetState(GadgetDeployMethod, 2);
    SetGadgetState(GadgetDeployVerify, 1);
    SetGadgetState(GadgetDeploySaveTo, 0);
    CheckAndDeploy();

    ASSERT_TRUE(BoardQuiet) << Deploy.DeployLogText;
    EXPECT_TRUE(LogHas("RX: ZACK (1024)")) << Deploy.DeployLogText;
    const std::string prefix = "ZMODEM stopped: the Pico stopped answering (nothing came back for ";
    const std::string step = StepResult(3);
    ASSERT_EQ(step.rfind("FAILED: " + prefix, 0), 0u) << step << "\n" << Deploy.DeployLogText;
    const std::string seconds = step.substr(8 + prefix.size());
    EXPECT_GE(std::atoi(seconds.c_str()), 30) << step;
    EXPECT_LT(std::atoi(seconds.c_str()), 60) << step; // long before the data deadline
    EXPECT_EQ(seconds.substr(seconds.find(' ')), " seconds)") << step;
    EXPECT_TRUE(LogHas(step.substr(8))) << Deploy.DeployLogText;
    EXPECT_FALSE(LogHas("kept asking for the data again")) << Deploy.DeployLogText;
    EXPECT_TRUE(LogHas("TX: CAN x8 (ZMODEM abandoned)"));
}
