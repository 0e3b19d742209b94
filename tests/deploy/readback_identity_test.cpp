/*
 * Checks how a program read back from the board is compared with the local one, and how the
 * board's own description is matched to a board name. The plain tests call the text functions
 * directly. The fixture tests script the fake board's answer to LIST ALL, run CompareWithPico over
 * the line, and then look at its result, the matched count and the deploy log. The last one also
 * follows the log lines handed to the view.
 */
#include "deploy/board_identity.h"
#include "deploy/deploy_test_support.h"
#include "deploy/readback.h"

#include <string>
#include <vector>

using namespace tav;
using namespace tav::test;

// Two lines count as equal when their normalised forms are: spaces go, even inside quotes, letters
// become capitals and ? becomes PRINT. An apostrophe starts a comment outside quotes, and REM does
// so as a whole word, which is why REMARK stays.
TEST(Readback, NormalisedFormsAndComments) {
    EXPECT_EQ(NormaliseListedLine("  print  a"), "PRINTA");
    EXPECT_EQ(NormaliseListedLine("? a"), "PRINTA");
    EXPECT_EQ(NormaliseListedLine("PRINT \"A B\""), NormaliseListedLine("print \"AB\""));
    EXPECT_EQ(StripLineComment("x = 1 ' set"), "x = 1 ");
    EXPECT_EQ(StripLineComment("PRINT \"it's\" ' c"), "PRINT \"it's\" ");
    EXPECT_EQ(StripLineComment("REM note"), "");
    EXPECT_EQ(StripLineComment("  rem"), "");
    EXPECT_EQ(StripLineComment("REMARK = 1"), "REMARK = 1");
}

TEST_F(DeployFixture, ReadbackJoinsWrappedLinesAndCountsDifferences) {
    // Static, so the captureless hook on the board's thread can read it. The test changes it
    // between comparisons, when no LIST ALL is being answered.
    static std::string listing;
    board->OnCommand = [](const std::string &line, std::string &reply) {
        if (line != "LIST ALL")
            return false;
        reply = listing;
        return true;
    };
    int matched = 0;
    // The four listed rows are three program lines, the last one wrapped inside its string. The
    // local text has a blank line and a comment that must not count, so 3 match and 0 differ.
    listing = "PRINT A\r\nX=1\r\nPRINT \"a long\r\n line\"\r\n";
    EXPECT_EQ(CompareWithPico("print  a\nx = 1 ' c\n\nprint \"a long line\"", matched, true), 0)
        << Deploy.DeployLogText;
    EXPECT_EQ(matched, 3);

    matched = 0;
    std::string local;
    // Twelve local lines against twelve different ones: the result counts all 12, while the log
    // details stop after the eighth pair.
    for (int i = 1; i <= 12; ++i)
        local += (i > 1 ? "\n" : "") + std::string("A") + std::to_string(i);
    listing = "";
    for (int i = 1; i <= 12; ++i)
        listing += "B" + std::to_string(i) + "\r\n";
    EXPECT_EQ(CompareWithPico(local, matched, false), 12);
    EXPECT_TRUE(LogHas("Compare: Tavrino has 12 line(s), the Pico listed 12"));
    EXPECT_TRUE(LogHas("  Tavrino 8: A8"));
    EXPECT_FALSE(LogHas("  Tavrino 9: A9"));

    // Local lines past the end of the listing are differences: A1 matches, A2 and A3 make 2, and
    // the log shows the absent third row as (nothing).
    listing = "A1\r\n";
    matched = 0;
    EXPECT_EQ(CompareWithPico("A1\nA2\nA3", matched, false), 2);
    EXPECT_TRUE(LogHas("  Pico    3: (nothing)"));
}

// An error reply is no listing, so the result is -1 and can't be confused with a count of
// differing lines.
TEST_F(DeployFixture, ReadbackWithoutListingIsMinusOne) {
    board->OnCommand = [](const std::string &, std::string &reply) {
        reply = "Error : nothing\r\n";
        return true;
    };
    int matched = 0;
    EXPECT_EQ(CompareWithPico("PRINT 1", matched, false), -1);
}

TEST(BoardIdentity, FindsTheBoardOfADeviceText) {
    std::vector<std::string> names = {"PicoMiteRP2040", "PicoMiteRP2350", "WebMiteRP2040",
                                      "WebMiteRP2350", "PicoMiteHDMIUSB", "PicoMiteRP2040VGA",
                                      "NoFiles"};
    // Runs parallel to names: entry i tells whether board i has files.
    std::vector<bool> files = {true, true, true, true, true, true, false};
    BoardListView view{&names, &files, "PicoMiteRP2040"};
    // The index is a position in names, -1 for no match. Spaces in the device text don't matter,
    // and the chip may come from the text ("Pico2") or from the separate argument. "PicoMite USB"
    // must not settle for the HDMI USB board.
    struct Case {
        const char *device, *chip;
        int index;
    } cases[] = {
        {"PicoMite", "", 0},          {"Pico2 PicoMite", "", 1},     {"Web Mite", "", 2},
        {"WebMite VGA", "RP2350", 3}, {"PicoMite HDMI USB", "", 4},  {"PicoMiteVGA", "", 5},
        {"PicoMite USB", "", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindBoardForDevice(c.device, c.chip, view), c.index) << c.device;
    // Here the sole entry has no files, so there is nothing to choose.
    std::vector<std::string> only = {"nofiles"};
    std::vector<bool> none = {false};
    EXPECT_EQ(FindBoardForDevice("NoFiles", "", BoardListView{&only, &none, ""}), -1);
}

// An empty result means that the board fits. A device text that names no chip counts as an RP2040,
// and two complaints are joined with a semicolon.
TEST(BoardIdentity, DescribesTheMismatch) {
    EXPECT_EQ(DescribeBoardMismatch("PicoMite", "PicoMiteRP2040"), "");
    EXPECT_EQ(DescribeBoardMismatch("", "PicoMiteRP2040"),
              "the Pico didn't say what it is (PRINT MM.DEVICE$ gave nothing)");
    EXPECT_EQ(DescribeBoardMismatch("PicoMite", "PicoMiteRP2350"),
              "the Pico is an RP2040 but Tavrino is set to RP2350");
    EXPECT_EQ(DescribeBoardMismatch("WebMite RP2350", "PicoMiteRP2040"),
              "the Pico runs a different firmware (WebMite RP2350); the Pico is an RP2350 but "
              "Tavrino is set to RP2040");
    EXPECT_EQ(DescribeBoardMismatch("PicoMite USB", "WebMiteRP2040"),
              "Tavrino is set to a WebMite; the Pico has the USB keyboard firmware");
    EXPECT_EQ(DescribeBoardMismatch("PicoMite", "PicoMiteRP2040USB"), "");
}

// The board's listing (and its echo) wraps long lines: a WEB CONNECT or OPTION WIFI line
// may bring its password on the next line, or cut it in two. The log, as shown, saved and
// copied (Copy Log), masks it there too, and leaves the lines after it whole.
TEST_F(DeployFixture, DeployLogMasksAPasswordOnAWrappedLine) {
    static std::string listing;
    board->OnCommand = [](const std::string &line, std::string &reply) {
        if (line != "LIST ALL")
            return false;
        reply = listing;
        return true;
    };
    // Static for the hook's sake, as it captures nothing, and cleared because it would keep its
    // lines if the test ran again in the same process.
    static std::vector<std::string> shown;
    shown.clear();
    DeployView.AppendLogLine = [](const std::string &line) { shown.push_back(line); };
    const std::string name = "\"AVeryLongNetworkNameThatFillsTheBoardsLine_0123456789\"";
    // Four cases in order: the password whole on the next row, the password cut in two, the
    // keyword itself cut, and a statement with variables, followed by a PRINT that must stay
    // readable.
    listing = "WEB CONNECT " + name + ",\r\n \"SUPERSECRET99\"\r\n" +
              "OPTION WIFI \"home\", \"HALFWAY\r\nTHROUGH\", \"pico\"\r\n" +
              "X = 1 : WEB CONNE\r\nCT \"n\", \"KEYWORDCUT\"\r\n" +
              "WEB CONNECT n$, p$\r\nPRINT \"after\", 2\r\n";
    // The same program unwrapped, so 0 differences shows that the rows were joined again
    // correctly.
    const std::string local = "WEB CONNECT " + name + ", \"SUPERSECRET99\"\n" +
                              "OPTION WIFI \"home\", \"HALFWAYTHROUGH\", \"pico\"\n" +
                              "X = 1 : WEB CONNECT \"n\", \"KEYWORDCUT\"\n" +
                              "WEB CONNECT n$, p$\nPRINT \"after\", 2";
    int matched = 0;
    EXPECT_EQ(CompareWithPico(local, matched, false), 0) << Deploy.DeployLogText;
    std::string all;
    for (const std::string &line : shown)
        all += line + "\n";
    // The cut password is searched for by its halves, since the joined word would not be found
    // even in a log that showed both.
    for (const std::string &log : {Deploy.DeployLogText, all})
        for (const char *secret : {"SUPERSECRET99", "HALFWAY", "THROUGH", "KEYWORDCUT"})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    EXPECT_TRUE(LogHas("RX:  \"********\"\r\n")) << Deploy.DeployLogText;
    // The opening quote was on the row before, so this row starts with the mask itself and keeps
    // the closing quote and the host name.
    EXPECT_TRUE(LogHas("RX: ********\", \"pico\"\r\n")) << Deploy.DeployLogText;
    EXPECT_TRUE(LogHas("RX: CT \"n\", \"********\"\r\n")) << Deploy.DeployLogText;
    // What follows a whole statement is not taken for its password.
    EXPECT_TRUE(LogHas("RX: PRINT \"after\", 2\r\n")) << Deploy.DeployLogText;
}
