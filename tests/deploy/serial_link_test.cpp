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
    EXPECT_EQ(MaskWifiPassword("option wifi net$, pw$, 1"), "option wifi net$, pw$, 1");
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

namespace {

// The pieces of text a board sends when it wraps line at width columns (0: no wrap).
std::vector<std::string> Wrapped(const std::string &line, size_t width) {
    if (width == 0 || line.size() <= width)
        return {line};
    std::vector<std::string> pieces;
    for (size_t at = 0; at < line.size(); at += width)
        pieces.push_back(line.substr(at, width));
    return pieces;
}

// Where a wrap cut a masked text in two, the two masks read as one.
std::string JoinMasks(std::string text) {
    const std::string two = "****************";
    for (size_t at; (at = text.find(two)) != std::string::npos;)
        text.erase(at, 8);
    return text;
}

} // namespace

// The deploy log masks the literal texts of a WiFi password and nothing else, whether the
// board's line reaches it whole or wrapped at any width: quoted keywords, comments, a
// password that is an expression, or a variable, change nothing around them.
TEST(SerialLinkText, DeployLogMasksPasswordsAndNothingElse) {
    struct Line {
        const char *sent, *shown;
    };
    const std::vector<std::vector<Line>> transcripts = {
        // A quoted keyword before the statement is only text.
        {{"PRINT \"WEB CONNECT\"", "PRINT \"WEB CONNECT\""},
         {"WEB CONNECT \"HomeNet12345678\", \"SuperSecret99\"",
          "WEB CONNECT \"HomeNet12345678\", \"********\""},
         {"PRINT \"after\", 2", "PRINT \"after\", 2"},
         {"OPTION WIFI \"Home\", \"Another1Secret\", \"pico\"",
          "OPTION WIFI \"Home\", \"********\", \"pico\""},
         {"a$ = \"option wifi x, y\" : PRINT a$, \"z\"", "a$ = \"option wifi x, y\" : PRINT a$, \"z\""}},
        // A password that is an expression: its literal texts only; the board's prompt and
        // error after it stay.
        {{"WEB CONNECT \"HomeNet\", \"Pass\" + \"word1\"",
          "WEB CONNECT \"HomeNet\", \"********\" + \"********\""},
         {"> ", "> "},
         {"Error : Line is too long", "Error : Line is too long"},
         {"OPTION WIFI \"Home\", LEFT$(\"abcdefghij\", 8) + CHR$(33), \"pico\"",
          "OPTION WIFI \"Home\", LEFT$(\"********\", 8) + CHR$(33), \"pico\""},
         {"PRINT \"x\", \"y\"", "PRINT \"x\", \"y\""}},
        // Variables name no secret; a bare WEB CONNECT takes nothing from the next line.
        {{"WEB CONNECT n$, p$", "WEB CONNECT n$, p$"},
         {"PRINT \"after\", 2", "PRINT \"after\", 2"},
         {"  WEB CONNECT", "  WEB CONNECT"},
         {"  PRINT \"connected to\", \"home\"", "  PRINT \"connected to\", \"home\""},
         {"option wifi n$, p$ + \"!x\", \"pico\"", "option wifi n$, p$ + \"********\", \"pico\""}},
        // Comments and quotes around and between statements.
        {{"PRINT 1 ' web connect \"n\", \"p\"", "PRINT 1 ' web connect \"n\", \"p\""},
         {"REM option wifi \"n\", \"p\"", "REM option wifi \"n\", \"p\""},
         {"PRINT \"it's\", \"WEB CONNECT a, b\"", "PRINT \"it's\", \"WEB CONNECT a, b\""},
         {"IF ok THEN WEB CONNECT \"n\", \"pw1\" ELSE PRINT \"no\", \"x\"",
          "IF ok THEN WEB CONNECT \"n\", \"********\" ELSE PRINT \"no\", \"x\""},
         {"WEB CONNECT \"a\", \"one\": OPTION WIFI \"b\", \"two\" ' set",
          "WEB CONNECT \"a\", \"********\": OPTION WIFI \"b\", \"********\" ' set"},
         {"X = 1 : WEB CONNECT a$(1), \"p,w:x\" : PRINT \"done\"",
          "X = 1 : WEB CONNECT a$(1), \"********\" : PRINT \"done\""},
         {"PRINT \"open", "PRINT \"open"},
         {"WEB CONNECT \"net\", \"s3cr3tAfterAnOpenQuote\"",
          "WEB CONNECT \"net\", \"********\""},
         {"PRINT \"x\", \"y\"", "PRINT \"x\", \"y\""}},
    };
    for (size_t width : {0, 7, 13, 20, 31, 40, 80}) {
        for (const std::vector<Line> &transcript : transcripts) {
            WifiMaskCarry carry;
            for (const Line &line : transcript) {
                std::string got;
                for (const std::string &piece : Wrapped(line.sent, width))
                    got += MaskWifiPasswordWrapped(carry, piece);
                EXPECT_EQ(JoinMasks(got), line.shown) << "width " << width;
                // A whole line (a TX: line) is masked alike.
                if (width == 0) {
                    EXPECT_EQ(MaskWifiPassword(std::string(line.sent)), line.shown);
                }
            }
        }
    }
    // What Tavrino sends keeps its line end marker.
    EXPECT_EQ(MaskWifiPassword("TX: WEB CONNECT \"HomeNet\", \"Pass\" + \"word1\"<CR>"),
              "TX: WEB CONNECT \"HomeNet\", \"********\" + \"********\"<CR>");
    // A line recalled from the settings file with its password masked, now or by an older
    // Tavrino that masked a whole password: the mask is found, inside its quotes.
    const struct {
        const char16_t *line;
        size_t start;
    } recalled[] = {{u"WEB CONNECT \"n\", \"********\"", 18},
                    {u"option wifi n$, \"********\" + p$", 17},
                    {u"web connect n$, ********", 16}};
    for (const auto &r : recalled) {
        const auto spans = FindMaskedWifiPasswords(r.line);
        ASSERT_EQ(spans.size(), 1u) << TextToUtf8(r.line);
        EXPECT_EQ(spans[0].Start, r.start);
        EXPECT_EQ(spans[0].End, r.start + 8);
    }
    EXPECT_TRUE(FindMaskedWifiPasswords(u"web connect n$, p$").empty());
}
