#include "deploy/check_and_deploy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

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

namespace {

// The pretend boards of the table below: each starts ZMODEM properly and then fails in
// its own way.
enum class Pretend { SilentAfterData, NoiseForData, NoiseAfterZeof, KeepsAskingAgain };

struct PretendCase {
    const char *Name;
    Pretend Kind;
};
void PrintTo(const PretendCase &c, std::ostream *os) { *os << c.Name; }

// Bytes that are no ZMODEM header, sent where an answer should be.
const std::string kLineNoise = "\x7f\xfe~ line noise ~\x01\x02\r\n";

// The deploy clock of the table: real time, plus what the board moves it on by. Once a
// board misbehaves, every look at Cancel moves it a tenth of a second on, so its long
// waits pass in a blink; a board that keeps asking moves it a second on with each
// request, so the deadline comes after some sixty of them, however slow the machine.
std::atomic<int64_t> ClockJump{0};
std::atomic<bool> Misbehaving{false};

void JumpWhileMisbehaving(bool &) {
    if (Misbehaving)
        ClockJump += 100;
}

// The time stamp of the first log line holding text, in seconds (-1: none).
double LogStampOf(const std::string &text) {
    const std::string &log = Deploy.DeployLogText;
    size_t at = log.find(text);
    if (at == std::string::npos)
        return -1;
    size_t open = log.rfind('[', at);
    return open == std::string::npos ? -1 : std::atof(log.c_str() + open + 1);
}

class ZmodemFailureTest : public CheckAndDeployTest,
                          public ::testing::WithParamInterface<PretendCase> {};

} // namespace

// Each way of failing gives its own reason, in the log and on step 4, and none outlasts
// the data deadline: nothing at all, bytes that are no answer, or requests for the data
// again.
TEST_P(ZmodemFailureTest, GivesItsOwnReasonWithinTheDeadline) {
    struct ClockBack {
        ~ClockBack() { SetClockSourceForTests(nullptr); }
    } clockBack;
    const Pretend kind = GetParam().Kind;
    ClockJump = 0;
    Misbehaving = false;
    const int64_t base = NowMs();
    const auto from = std::chrono::steady_clock::now();
    SetClockSourceForTests([base, from] {
        return base + ClockJump +
               std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - from)
                   .count();
    });
    DeployPatience = 1; // the board answers from this process, at once
    DeployView.DrainEvents = JumpWhileMisbehaving;

    const std::string program = ProgramText(100);
    const uint32_t n = uint32_t(LinkBytesOfProgram(program).size());
    ASSERT_GT(n, 1024u); // two blocks
    const int64_t limitMs = ZmodemDataPhaseLimitMs(n);

    // The board reads the sender's headers: hex ones are ZRQINIT, binary ones carry a type
    // and a position; a raw XON ends a header or subpacket, and is where it answers.
    std::atomic<bool> inZmodem{false};
    int state = 0, lastType = -1;
    std::string header;
    uint32_t position = 0;
    bool escaped = false;
    board->OnByte = [&](int, unsigned char c) {
        if (!inZmodem)
            return false;
        if (c == 3) { // the break after the abandoned transfer
            inZmodem = false;
            return false;
        }
        if (c == 0x08) // the backspaces after the CANs: the waits for the prompt pass quickly
            Misbehaving = true;
        if (state == 3) { // the five bytes of a binary header, escapes undone
            if (c == 0x18 && !escaped) {
                escaped = true;
                return true;
            }
            header.push_back(char(escaped ? c ^ 0x40 : c));
            escaped = false;
            if (header.size() == 5) {
                state = 0;
                lastType = header[0];
                position = uint8_t(header[1]) | uint8_t(header[2]) << 8;
                if (lastType == ZEOF && kind != Pretend::NoiseForData) {
                    Misbehaving = true;
                    if (kind == Pretend::NoiseAfterZeof)
                        board->Write(kLineNoise);
                }
            }
            return true;
        }
        if (c == '*')
            state = 1;
        else if (state == 1 && c == 0x18)
            state = 2;
        else if (state == 2 && (c == 'A' || c == 'B')) {
            state = c == 'A' ? 3 : 0;
            header.clear();
            if (c == 'B')
                lastType = ZRQINIT;
        } else
            state = 0;
        if (c != 0x11)
            return true;
        if (lastType == ZRQINIT) {
            board->Write(HexHeader(ZRINIT, 0));
        } else if (lastType == ZFILE) {
            board->Write(HexHeader(ZRPOS, 0));
        } else if (lastType == ZDATA) {
            const uint32_t acked = std::min(position + 1024, n);
            if (kind == Pretend::NoiseForData) {
                Misbehaving = true;
                board->Write(kLineNoise);
            } else if (kind == Pretend::KeepsAskingAgain) {
                ClockJump += 1000;
                board->Write(position == 0 ? HexHeader(ZACK, acked) : HexHeader(ZRPOS, 0));
            } else {
                board->Write(HexHeader(ZACK, acked));
            }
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
    SetEditorText(Utf8ToText(program));
    SetGadgetText(GadgetDeployPort, Utf8ToText(board->SlavePath()));
    SetGadgetState(GadgetDeployMethod, 2);
    SetGadgetState(GadgetDeployVerify, 1);
    SetGadgetState(GadgetDeploySaveTo, 0);
    CheckAndDeploy();

    const std::string step = StepResult(3);
    ASSERT_EQ(step.rfind("FAILED: ", 0), 0u) << step << "\n" << Deploy.DeployLogText;
    const std::string reason = step.substr(8);
    EXPECT_TRUE(LogHas(reason)) << Deploy.DeployLogText;
    EXPECT_TRUE(LogHas("TX: CAN x8 (ZMODEM abandoned)"));
    // From the file's offer to the reason, the transfer keeps to the data deadline.
    const double offered = LogStampOf("TX: ZFILE"), ended = LogStampOf(reason);
    ASSERT_GE(offered, 0) << Deploy.DeployLogText;
    EXPECT_LE(ended - offered, limitMs / 1000.0 + 2) << Deploy.DeployLogText;

    const std::string silence =
        "ZMODEM stopped: the Pico stopped answering (nothing came back for ";
    const std::string noise = "ZMODEM stopped: the Pico sent no valid answer for ";
    const bool afterZeof = kind == Pretend::SilentAfterData || kind == Pretend::NoiseAfterZeof;
    EXPECT_EQ(LogHas("No ZRINIT after ZEOF"), afterZeof) << Deploy.DeployLogText;
    if (kind == Pretend::KeepsAskingAgain) {
        EXPECT_EQ(reason, "ZMODEM didn't finish in " + std::to_string(limitMs / 1000) +
                              " seconds (the Pico kept asking for the data again)");
        return;
    }
    EXPECT_FALSE(LogHas("kept asking")) << Deploy.DeployLogText;
    const std::string &prefix = kind == Pretend::SilentAfterData ? silence : noise;
    ASSERT_EQ(reason.rfind(prefix, 0), 0u) << reason << "\n" << Deploy.DeployLogText;
    const std::string rest = reason.substr(prefix.size()); // "N seconds)" or "N seconds (only ..."
    EXPECT_GE(std::atoi(rest.c_str()), 30) << reason;      // three unanswered waits at least
    if (kind == Pretend::SilentAfterData) {
        EXPECT_EQ(rest.substr(rest.find(' ')), " seconds)") << reason;
    } else {
        const std::string tail = " bytes of noise)";
        EXPECT_NE(rest.find(" seconds (only "), std::string::npos) << reason;
        EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail) << reason;
        EXPECT_FALSE(LogHas("stopped answering")) << Deploy.DeployLogText;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PretendBoards, ZmodemFailureTest,
    ::testing::Values(PretendCase{"SilentAfterTheData", Pretend::SilentAfterData},
                      PretendCase{"NoiseInPlaceOfAnswersDuringTheData", Pretend::NoiseForData},
                      PretendCase{"NoiseAfterZeof", Pretend::NoiseAfterZeof},
                      PretendCase{"KeepsAskingForTheDataAgain", Pretend::KeepsAskingAgain}),
    [](const ::testing::TestParamInfo<PretendCase> &info) { return info.param.Name; });
