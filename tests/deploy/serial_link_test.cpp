#include "deploy/deploy_test_support.h"
#include "core/wifi_mask.h"

using namespace tav;
using namespace tav::test;

TEST(SerialLinkText, CleanPicoTextDropsEscapesAndControls) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\x1b[2JHello\r\n> ", "Hello\n> "},
        {"A\x1b" "7B", "AB"},
        {"tail\x1b", "tail"},
        {"a\rb\r\nc\n", "a\nb\nc\n"},
        {"x\x01y\x7f\xc3\xa9z\tq", "xyz\tq"},
        {"\x1b[31", ""}, // an unterminated sequence runs to the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanPicoText(c.in), c.out) << c.in;
}

TEST(SerialLinkText, LogStampAndReceivedLines) {
    EXPECT_EQ(DeployLogStamp(1234), "   1.234");
    EXPECT_EQ(DeployLogStamp(123456789), "123456.7");
    BeginDeploySession(NowMs());
    LogReceivedText("one\r\ntwo\nthree\r\rbell\x07");
    FlushRxLogLine();
    std::string log = Deploy.DeployLogText;
    EXPECT_NE(log.find("] RX: one\r\n"), std::string::npos);
    EXPECT_NE(log.find("] RX: two\r\n"), std::string::npos);
    EXPECT_NE(log.find("] RX: three\r\n"), std::string::npos);
    EXPECT_NE(log.find("] RX: \r\n"), std::string::npos); // CR CR gives an empty line
    EXPECT_NE(log.find("] RX: bell<07>\r\n"), std::string::npos);
}

TEST(SerialLinkText, WifiPasswordIsMaskedInTheLog) {
    EXPECT_EQ(MaskWifiPassword("TX: OPTION WIFI \"home\", \"secret pw\"<CR>"),
              "TX: OPTION WIFI \"home\", \"********\"<CR>");
    EXPECT_EQ(MaskWifiPassword("option wifi net$, pw$, 1"), "option wifi net$, ********, 1");
    EXPECT_EQ(MaskWifiPassword("PRINT \"no wifi here\""), "PRINT \"no wifi here\"");
    BeginDeploySession(NowMs());
    LogReceivedText("OPTION WIFI \"a\", \"hunter2\"\r\n");
    EXPECT_EQ(Deploy.DeployLogText.find("hunter2"), std::string::npos);
}

TEST_F(DeployFixture, CommandReplyDropsEchoAndPrompt) {
    board->OnCommand = [](const std::string &line, std::string &reply) {
        if (line == "PRINT MM.DEVICE$")
            reply = "PicoMite RP2040\r\n";
        else if (line == "TWO")
            reply = "a\r\nb\r\n";
        else
            return false;
        return true;
    };
    EXPECT_EQ(SendPicoCommand("PRINT MM.DEVICE$", 3000), "PicoMite RP2040");
    EXPECT_FALSE(Deploy.PicoCommandTimedOut);
    EXPECT_TRUE(LogHas("TX: PRINT MM.DEVICE$<CR>"));
    EXPECT_EQ(SendPicoCommand("TWO", 3000), "a\nb");
    EXPECT_EQ(SendPicoCommand("NOTHING", 3000), "");
}

TEST_F(DeployFixture, PromptNeedsQuietAndEndsWithTheAngle) {
    board->Write("> ");
    int64_t start = NowMs();
    EXPECT_TRUE(WaitForPicoPrompt(2000));
    EXPECT_GE(NowMs() - start, 300); // even a prompt already there waits for 300 ms of quiet
    Deploy.PicoReceivedText.clear();
    board->Write("> \r\n");
    EXPECT_FALSE(WaitForPicoPrompt(600)); // the text must end in ">"
}

TEST_F(DeployFixture, CancelEndsAWaitAtOnce) {
    DeployView.DrainEvents = [](bool &cancel) { cancel = true; };
    int64_t start = NowMs();
    EXPECT_FALSE(WaitForPicoPrompt(2500));
    EXPECT_LT(NowMs() - start, 1000); // one pass, not the 2500 ms time-out
}

TEST_F(DeployFixture, BreakInSendsTwoCtrlCAndFindsThePrompt) {
    EXPECT_TRUE(BreakRealPico());
    EXPECT_EQ(board->Typed(), "\x03\x03\r");
    EXPECT_TRUE(LogHas("TX: <03>"));
    EXPECT_TRUE(LogHas("TX: <CR>"));
}

TEST(SerialLinkText, DeployLogIsSavedInTheSettingsFolder) {
    std::string folder = ::testing::TempDir() + "tav-deploy-log";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    BeginDeploySession(NowMs());
    DeployLogLine("hello");
    SaveDeployLog();
    FILE *f = fopen((folder + "/Tavrino/deploy_log.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    std::string got(buf, n);
    EXPECT_EQ(got.substr(0, 4), "[   ");
    EXPECT_EQ(got.substr(9), "] hello\r\n");
}

// One part of the log (a transfer, a command and its reply) keeps at most 2,000 lines
// from the board, says when it is full, and counts what it dropped when the next part
// starts; Tavrino's own lines are always kept.
TEST(SerialLinkText, TheLogKeepsAtMost2000BoardLinesAPart) {
    BeginDeploySession(NowMs());
    for (int i = 0; i < 2500; ++i)
        DeployLogLine("RX: line " + std::to_string(i));
    DeployLogLine("No prompt from the Pico after the transfer");
    EXPECT_EQ(Deploy.LogLines, kDeployLogMaxLines);
    EXPECT_NE(Deploy.DeployLogText.find("RX: line 1998\r\n"), std::string::npos);
    EXPECT_EQ(Deploy.DeployLogText.find("RX: line 1999\r\n"), std::string::npos);
    EXPECT_NE(Deploy.DeployLogText.find("the log is full (2000 lines from the Pico)"),
              std::string::npos);
    EXPECT_NE(Deploy.DeployLogText.find("No prompt from the Pico"), std::string::npos);
    ResetDeployLogBudget();
    EXPECT_NE(Deploy.DeployLogText.find("501 more line(s) from the Pico were not kept"),
              std::string::npos);
    DeployLogLine("RX: next part");
    EXPECT_NE(Deploy.DeployLogText.find("RX: next part"), std::string::npos);

    // A line that never ends is logged in pieces, which the limit then holds.
    BeginDeploySession(NowMs());
    LogReceivedText(std::string(kDeployRxLogPiece * 3, 'x'));
    EXPECT_EQ(Deploy.LogLines, 3);
}

// Bytes outside printable ASCII are shown by their code, whatever their value, and no
// log line grows past its limit, however long the text given.
TEST(SerialLinkText, ControlAndHighBytesAreShownByCodeAndLinesAreCapped) {
    BeginDeploySession(NowMs());
    LogReceivedText(std::string("a\x80\xc3\xa9\xff\x7f\x1f~z\r\n"));
    EXPECT_NE(Deploy.DeployLogText.find("] RX: a<80><C3><A9><FF><7F><1F>~z\r\n"),
              std::string::npos)
        << Deploy.DeployLogText;

    BeginDeploySession(NowMs());
    DeployLogLine("RX: " + std::string(4500000, 'x'));
    DeployLogLine(std::string(5000, 'y'));
    EXPECT_LT(Deploy.DeployLogText.size(), 2 * (kDeployLogLineMax + 100));
    EXPECT_NE(Deploy.DeployLogText.find(" more bytes not kept)"), std::string::npos);
}
