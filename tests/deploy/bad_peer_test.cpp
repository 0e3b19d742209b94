// A misbehaving peer on the line must never fool or hold a deployment: floods end at
// their deadlines, Cancel is seen while bytes keep coming, a port that goes away ends
// the transfer at once, and only the board's prompt makes a transfer a success.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "deploy/deploy_test_support.h"
#include "deploy/transfers.h"

using namespace tav;
using namespace tav::test;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

FakeBoard *Board = nullptr;          // for the hooks below, which cannot capture
std::vector<int64_t> *CancelPolls;  // clock readings of each look at Cancel
bool Unplug = false;

using BadPeer = DeployFixture;

} // namespace

// '*' for ever: the wait for the header ends at its deadline, and Cancel is looked at
// every 100 ms although bytes never stop coming. The bounds on real time only tell an
// end from a hang: a busy machine may run the test slowly.
TEST_F(BadPeer, ZpadFloodEndsAtTheDeadlineAndHeedsCancel) {
    Board = board.get();
    board->OnByte = [](int, unsigned char c) {
        if (c == '\r')
            Board->SetFlood("*");
        return true;
    };
    FastClock(20); // the 15 s wait for ZRINIT passes in under a second
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendByZmodem("PRINT 1", false, ""), 0);
    EXPECT_LT(SecondsSince(start), 60.0);
    EXPECT_TRUE(LogHas("No ZRINIT from the Pico in 15 seconds"));
    EXPECT_EQ(
        Deploy.TransferFailure.rfind("ZMODEM didn't start: the Pico sent no valid answer for ", 0),
        0u)
        << Deploy.TransferFailure;
    EXPECT_NE(Deploy.TransferFailure.find(" bytes of noise)"), std::string::npos);

    // A clock that moves a millisecond at each reading: the gaps between the looks at
    // Cancel are counted in the sender's own readings, whatever the machine's load.
    static int64_t readings;
    readings = 0;
    SetClockSourceForTests([] { return ++readings; });
    BeginDeploySession(NowMs());
    std::vector<int64_t> polls;
    CancelPolls = &polls;
    DeployView.DrainEvents = [](bool &cancel) {
        CancelPolls->push_back(NowMs());
        cancel = CancelPolls->back() - CancelPolls->front() >= 500;
    };
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendByZmodem("PRINT 1", false, ""), 0);
    EXPECT_LT(SecondsSince(start), 60.0);
    int64_t widest = 0;
    for (size_t i = 1; i < polls.size(); ++i)
        widest = std::max(widest, polls[i] - polls[i - 1]);
    EXPECT_LE(widest, 150); // 100 ms, and the readings of one pass round the loop
    EXPECT_TRUE(LogHas("TX: CAN x8 (ZMODEM abandoned)"));
}

// The board unplugged in the middle of XMODEM: the transfer ends at once with its
// message, instead of waiting out ten "no answer" rounds.
TEST_F(BadPeer, APortThatClosesEndsTheTransferAtOnce) {
    Unplug = false;
    board->OnByte = [](int fd, unsigned char c) {
        if (c == '\r')
            (void)!write(fd, "\r\nC", 3); // CRC XMODEM, please
        if (c == 0x01)                      // the first block
            Unplug = true;
        return true;
    };
    Board = board.get();
    DeployView.DrainEvents = [](bool &) {
        if (Unplug)
            Board->Stop(); // the line goes away
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendByXmodem("PRINT 1\nPRINT 2", false), 0);
    EXPECT_LT(SecondsSince(start), 60.0); // ten rounds of "no answer" would take 100 s
    EXPECT_TRUE(LogHas(kPortLostMessage)) << Deploy.DeployLogText;
    EXPECT_FALSE(LogHas("no answer"));
    EXPECT_TRUE(Deploy.PortLost);
}

// A peer that answers everything with ACK: every block is "acknowledged", but no
// prompt ever comes, so the transfer is no success; the flood of bytes without a line
// end fills the log only up to its limit.
TEST_F(BadPeer, AnAckFloodIsNoSuccess) {
    Board = board.get();
    board->OnByte = [](int fd, unsigned char c) {
        if (c == '\r') {
            (void)!write(fd, "\r\nC", 3);
            Board->SetFlood("\x06");
        }
        return true;
    };
    FastClock(10);
    EXPECT_EQ(SendByXmodem("PRINT 1\nPRINT 2", false), 0);
    EXPECT_TRUE(LogHas("all ACKed"));
    EXPECT_TRUE(LogHas("No prompt from the Pico after the transfer"));
    EXPECT_TRUE(LogHas("the log is full"));
    size_t lines = 0;
    for (size_t at = 0; (at = Deploy.DeployLogText.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_LE(lines, size_t(kDeployLogMaxLines) + 20); // and Tavrino's own few lines
}

// Repeated ZRINIT, ZRPOS, ZACK and ZFIN headers carry the sender through the whole
// ZMODEM exchange, but without the board's prompt afterwards it is no success.
TEST_F(BadPeer, AHeaderFloodIsNoSuccess) {
    static std::string headers;
    headers = HexHeader(ZRINIT, 0) + HexHeader(ZRPOS, 0) + HexHeader(ZACK, 0) + HexHeader(ZFIN, 0);
    Board = board.get();
    board->OnByte = [](int, unsigned char c) {
        if (c == '\r')
            Board->SetFlood(headers);
        return true;
    };
    FastClock(20);
    EXPECT_EQ(SendByZmodem("PRINT 1", false, ""), 0);
    EXPECT_TRUE(LogHas("TX: ZFIN, OO")) << Deploy.DeployLogText.substr(0, 4000);
    EXPECT_TRUE(LogHas("No prompt from the Pico after the transfer"));
    EXPECT_EQ(Deploy.TransferFailure.rfind("No prompt from the Pico after the transfer: the Pico "
                                           "sent no valid answer for ",
                                           0),
              0u)
        << Deploy.TransferFailure;
}

// A board that acknowledges each block and then asks for the start again would carry a
// program over one block round for ever (each ZACK clears the retries): the data phase
// has its own deadline, and its failure says so.
TEST_F(BadPeer, ZrposZeroAfterEveryZackEndsAtTheDataDeadline) {
    static std::string headers;
    headers = HexHeader(ZRINIT, 0) + HexHeader(ZRPOS, 0) + HexHeader(ZACK, 0);
    Board = board.get();
    board->OnByte = [](int, unsigned char c) {
        if (c == '\r')
            Board->SetFlood(headers);
        return true;
    };
    std::string program;
    for (int i = 0; i < 300; ++i)
        program += "PRINT " + std::to_string(1000 + i) + "\n";
    program.pop_back();
    const uint32_t bytes = uint32_t(LinkBytesOfProgram(program).size());
    ASSERT_GT(bytes, 2048u);
    // The deadline of a minute and more passes in about three seconds. The clock runs no
    // faster: the flood comes from a thread of its own, and a loaded machine may leave it
    // unscheduled for a while, which a clock 200 times too fast read as the Pico's silence
    // of 12 seconds.
    FastClock(20);
    const int64_t start = NowMs();
    EXPECT_EQ(SendByZmodem(program, false, ""), 0);
    const int64_t limit = ZmodemDataPhaseLimitMs(bytes);
    EXPECT_GE(NowMs() - start, limit);
    EXPECT_EQ(Deploy.TransferFailure, "ZMODEM didn't finish in " + std::to_string(limit / 1000) +
                                          " seconds (the Pico kept asking for the data again)");
    EXPECT_TRUE(LogHas(Deploy.TransferFailure));
    EXPECT_TRUE(LogHas("TX: CAN x8 (ZMODEM abandoned)"));
}

// A board that echoes the command and then says nothing has not started ZMODEM: the
// reason is the silence after the echo, not the echo.
TEST_F(BadPeer, SilenceAfterTheEchoedCommandIsReportedAsSilence) {
    static bool echoed;
    echoed = false;
    board->OnByte = [](int, unsigned char c) {
        if (echoed)
            return true; // nothing more, ever
        echoed = c == '\r';
        return false; // the console echoes the command and shows its prompt
    };
    FastClock(20);
    BeginDeploySession(NowMs());
    EXPECT_EQ(SendByZmodem("PRINT 1", false, ""), 0);
    EXPECT_TRUE(LogHas("No ZRINIT from the Pico in 15 seconds"));
    const std::string prefix =
        "ZMODEM didn't start: the Pico stopped answering (nothing came back for ";
    ASSERT_EQ(Deploy.TransferFailure.rfind(prefix, 0), 0u) << Deploy.DeployLogText;
    const std::string rest = Deploy.TransferFailure.substr(prefix.size());
    EXPECT_GE(std::atoi(rest.c_str()), 10) << rest; // a whole header wait and more
    EXPECT_EQ(rest.substr(rest.find(' ')), " seconds)") << rest;
    EXPECT_TRUE(LogHas(Deploy.TransferFailure));
}
