// The Network Messages window's saved log and its replay, with the replay's timing on a
// test clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/clock.h"
#include "core/ids.h"
#include "core/text_file.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "support/events.h"
#include "wifi/network_messages.h"

using namespace tav;

// Checks the network log as text and its replay: SavedNetworkLogBytes makes the bytes to save,
// ParseReplayFile turns such a file into lines with relative times, and the window's buttons tie
// both to files on disk. In the window tests the answer to the file requester is queued first,
// then HandleEvent runs the button press, and each Tick sends the timer event that plays the lines
// now due. Time moves just where a test adds to FakeNow. ReplayLines and ReplayActive are globals,
// cleared before and after each window test.
TEST(ReplayFile, CommentsAndEmptyLinesAreSkippedAndTimesCountFromTheFirstLine) {
    const Text file = Text(kNetworkLogHeader) +
                      u"\n"
                      u"  1500 MQTT home/temp | 21.5  \r\n"
                      u"\n"
                      u"1600 # PUBLISH a | b\n"
                      u"   # a comment\n"
                      u"2500.9 udp 10.0.0.2 | ping\n"
                      u"x GET /index.html\n"
                      u"-20\n";
    // The first kept time, 1500, is taken from each line: 1600 gives 100, 2500.9 gives 1000, and
    // -20 gives -1520. The "x" reads as 0 and so gives -1500. Times may thus be negative and need
    // not rise.
    const std::deque<Text> lines = ParseReplayFile(file);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], u"0 MQTT home/temp | 21.5");
    EXPECT_EQ(lines[1], u"100 # PUBLISH a | b"); // "#" only counts at the start of a line
    EXPECT_EQ(lines[2], u"1000 udp 10.0.0.2 | ping"); // the fraction is cut
    EXPECT_EQ(lines[3], u"-1500 GET /index.html");    // no number: 0
    EXPECT_EQ(lines[4], u"-1520");
    EXPECT_TRUE(ParseReplayFile(u"# only\n\n  # comments\n").empty());
    // Both figures are too big for 64 bits. Comparing them with each other checks that they end at
    // one value without saying which.
    EXPECT_EQ(ReplayLineTime(u"99999999999999999999999 MQTT a"), ReplayLineTime(u"999999999999999999999999999"));
}

TEST(SavedLog, HeaderCrlfThenTheLogWithLfLineEnds) {
    // The input mixes CR LF and LF. The CR inside the log is dropped, the header alone ends in CR
    // LF, nothing is added after the last line, and the accented letter becomes two UTF-8 bytes.
    const std::string bytes = SavedNetworkLogBytes(u"0 # MQTT CONNECT b\r\n12 MQTT t | caf\u00e9\n40 UDP x | y");
    EXPECT_EQ(bytes, "# Tavrino network log: ms KIND topic-or-address | message. Lines with # "
                     "(what the program sent) are skipped by Replay.\r\n"
                     "0 # MQTT CONNECT b\n12 MQTT t | caf\xc3\xa9\n40 UDP x | y");
    // The header is a comment; the program's own lines (kind "#") are read and dropped
    // when their time comes.
    const std::deque<Text> lines = ParseReplayFile(Utf8ToText(bytes));
    // The first kept line is at 0, so the times come back unchanged from the saved file.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"0 # MQTT CONNECT b");
    EXPECT_EQ(lines[1], u"12 MQTT t | caf\u00e9");
    EXPECT_EQ(lines[2], u"40 UDP x | y");
}

namespace {

// SetUp does not put this back, so a test must add to it and not count on the starting value.
int64_t FakeNow = 100000;

// The browser window is built as well because a replayed GET shows its path in the address box,
// which is how the tests see that a line was played.
class MessagesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockSourceForTests([] { return FakeNow; });
        HeadlessResetUi();
        ResetEventDispatch();
        ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
        BuildToolWindow(WindowNetworkMessages);
        BuildToolWindow(WindowWebBrowser);
        // The process number keeps test programs that run side by side out of each other's folder;
        // remove_all clears what an earlier run with the same number left.
        Folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav_netlog_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        ReplayLines.clear();
        ReplayActive = 0;
    }
    void TearDown() override {
        ReplayLines.clear();
        ReplayActive = 0;
        HeadlessResetUi();
        ResetEventDispatch();
        SetClockSourceForTests(nullptr);
        std::filesystem::remove_all(Folder);
    }
    static void Click(int gadget) { HandleEvent(test::GadgetEvent(gadget)); }
    // Call this before the click: the button's handler asks for a file while HandleEvent runs, and
    // by then the answer must be waiting.
    static void Answer(RequesterKind kind, const std::filesystem::path& path) {
        RequesterAnswer a;
        a.Kind = kind;
        a.Value = Utf8ToText(path.string());
        QueueRequesterAnswer(a);
    }
    // Sends one fast timer event to the main window. It does not move the clock, so lines are due
    // by whatever FakeNow holds.
    static void Tick() {
        WindowEvent e;
        e.Kind = EventKind::Timer;
        e.Window = WindowMain;
        e.Timer = TimerFast;
        HandleEvent(e);
    }
    static Text Address() { return GetGadgetText(GadgetBrowserAddress); }
    // A log with no line feed is a single line and is given back whole.
    static Text LastLogLine() {
        const Text log = GetGadgetText(GadgetNetworkLog);
        const size_t lf = log.rfind(u'\n');
        return lf == Text::npos ? log : log.substr(lf + 1);
    }
    std::filesystem::path Folder;
};

} // namespace

TEST_F(MessagesWindow, SaveLogAddsTxtAndWritesTheLogAsItStands) {
    SetGadgetText(GadgetNetworkLog, u"0 # MQTT CONNECT b\n12 MQTT t | m");
    Answer(RequesterKind::SaveFile, Folder / "log");
    Click(GadgetNetworkSaveLog);
    std::ifstream in(Folder / "log.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), SavedNetworkLogBytes(u"0 # MQTT CONNECT b\n12 MQTT t | m"));
    EXPECT_EQ(StatusText(), u"Saved log.txt");

    // A folder that cannot be written: the status says so.
    const std::filesystem::path bad = Folder / "missing" / "x.txt";
    Answer(RequesterKind::SaveFile, bad);
    Click(GadgetNetworkSaveLog);
    EXPECT_EQ(StatusText(), u"Cannot write " + Utf8ToText(bad.string()));
}

TEST_F(MessagesWindow, ReplayKeepsTheRecordedSpacingOnTheTimerTicks) {
    {
        // The inner block closes the stream, so the file is complete on disk before the click
        // reads it. Its times become 0, 1000, 1100 and 1500.
        std::ofstream out(Folder / "walk.txt");
        out << "# a walk through the pages\n1500 GET /a\n2500 get /b | ignored\n2600 BOGUS x\n"
               "3000 GET /c\n";
    }
    Answer(RequesterKind::OpenFile, Folder / "walk.txt");
    Click(GadgetNetworkReplay);
    EXPECT_EQ(ReplayActive, 1);
    // The figure before the first space is cut off. The count of 4 includes the BOGUS line, but
    // not the comment.
    EXPECT_EQ(LastLogLine().substr(LastLogLine().find(u' ') + 1),
              u"# replaying walk.txt (4 messages)");

    Tick(); // the first line at the first tick
    EXPECT_EQ(Address(), u"/a");
    // One millisecond short of the second line's 1000, so the address must stay as it is.
    FakeNow += 999;
    Tick();
    EXPECT_EQ(Address(), u"/a");
    FakeNow += 1;
    Tick();
    // The kind is read without regard to case, and the text after the bar is left out of the
    // address.
    EXPECT_EQ(Address(), u"/b");
    EXPECT_EQ(ReplayLines.size(), 2u); // the unknown kind waits for its time, then goes

    // Stop Replay ends it with a note; a second press does nothing.
    Click(GadgetNetworkStopReplay);
    EXPECT_EQ(ReplayActive, 0);
    EXPECT_TRUE(ReplayLines.empty());
    EXPECT_NE(LastLogLine().find(u"# replay stopped"), Text::npos);
    const Text log = GetGadgetText(GadgetNetworkLog);
    Click(GadgetNetworkStopReplay);
    EXPECT_EQ(GetGadgetText(GadgetNetworkLog), log);
}

TEST_F(MessagesWindow, ReplayFinishesAfterItsLastLineAndAFailedOpenKeepsItGoing) {
    {
        std::ofstream out(Folder / "one.txt");
        out << "10 GET /only\n";
    }
    {
        std::ofstream out(Folder / "none.txt");
        out << "# nothing\n";
    }
    // A file without messages leaves the replay inactive at once, so no tick is needed to end it.
    Answer(RequesterKind::OpenFile, Folder / "none.txt");
    Click(GadgetNetworkReplay);
    EXPECT_EQ(ReplayActive, 0);
    EXPECT_NE(LastLogLine().find(u"# replaying none.txt (0 messages)"), Text::npos);

    Answer(RequesterKind::OpenFile, Folder / "one.txt");
    Click(GadgetNetworkReplay);
    // The second open fails while one.txt is still waiting to play, and its line must survive
    // that.
    Answer(RequesterKind::OpenFile, Folder / "absent.txt");
    Click(GadgetNetworkReplay);
    EXPECT_EQ(StatusText(), u"Cannot open " + Utf8ToText((Folder / "absent.txt").string()));
    EXPECT_EQ(ReplayActive, 1);
    // The single line's time 10 becomes 0, so it plays with the clock standing still, and the same
    // tick ends the replay.
    Tick();
    EXPECT_EQ(Address(), u"/only");
    EXPECT_EQ(ReplayActive, 0);
    EXPECT_NE(LastLogLine().find(u"# replay finished"), Text::npos);
}
