/*
 * Sends small generated programs to a simulated board by XMODEM, ZMODEM and AUTOSAVE, then
 * compares the return code, the log text and the bytes that arrived. The plain cases call the
 * framing helpers directly and read what they leave in the shared Deploy.TxBuffer, so that buffer
 * is cleared between checks. The fixture cases either let the board store a file in a temporary
 * folder or replace its byte and command hooks with a peer that misbehaves.
 */
#include <filesystem>

#include "deploy/crc16.h"
#include "deploy/deploy_test_support.h"
#include "deploy/transfers.h"
#include "shell/settings.h"
#include "support/files.h"

using namespace tav;
using namespace tav::test;

namespace {

// Newlines go between lines with none after the last, so the text has exactly the asked number of
// lines and 0 gives an empty string. The two-byte UTF-8 character and the raw 0x18, which is CAN
// in XMODEM and the escape byte in ZMODEM, make a transfer that alters either fail the comparison.
std::string ProgramOfLines(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        if (i > 1)
            text += "\n";
        // The space after \x18 also ends the hex escape: the c of "comment" is a hex digit and
        // would otherwise be read into it.
        text += "PRINT \"line " + std::to_string(i) + " caf\xc3\xa9\" ' \x18 comment";
    }
    return text;
}

class TransferFixture : public DeployFixture {
protected:
    void SetUp() override {
        DeployFixture::SetUp();
        // Process id and test name together keep test processes that run at the same time out of
        // each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("tav-deploy-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        board->Folder = folder.string();
    }
    void TearDown() override {
        DeployFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

} // namespace

TEST(TransferPieces, CrcAndLinkBytes) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16Xmodem(check, 9), 0x31C3); // the standard check value
    // Each newline becomes CR LF and the unfinished last line gets one too, so 3 characters become
    // 6 bytes.
    EXPECT_EQ(LinkBytesOfProgram("a\nb"), "a\r\nb\r\n");
    EXPECT_TRUE(IsSafeBoardFileName("demo-1.bas"));
    EXPECT_FALSE(IsSafeBoardFileName("a\"b.bas"));
    EXPECT_FALSE(IsSafeBoardFileName("caf\xc3\xa9.bas"));
    EXPECT_FALSE(IsSafeBoardFileName("a\rb.bas"));
}

TEST(TransferPieces, ZmodemHeaderForms) {
    Deploy.TxBuffer.clear();
    // A hex header is two pad bytes, 0x18, B, then 14 hex digits: 2 for the type, 8 for the
    // position and 4 for the CRC. Type 0 at position 0 has CRC 0, so all of them are zero here.
    ZmodemPutHeader(ZRQINIT, 0, true);
    std::string hex(Deploy.TxBuffer.begin(), Deploy.TxBuffer.end());
    // The literal is split before B because B is a hex digit and would be taken as part of \x18.
    EXPECT_EQ(hex, std::string("**\x18" "B00000000000000\r\x8a\x11"));
    Deploy.TxBuffer.clear();
    ZmodemPutHeader(ZFIN, 0, true);
    EXPECT_EQ(Deploy.TxBuffer.back(), 0x8a); // no XON after ZFIN
    Deploy.TxBuffer.clear();
    const uint8_t data[] = {0x0D, 0x11, 0x18, 'A'};
    ZmodemPutSubpacket(data, 4);
    // Control bytes go out as 0x18 followed by the byte XOR 0x40, so 0x0D becomes 0x18 0x4D, while
    // A passes unchanged. The closing 0x18 k marks the end of a subpacket that waits for an
    // answer; the CRC and an XON follow it.
    std::vector<uint8_t> expectStart = {0x18, 0x4D, 0x18, 0x51, 0x18, 0x58, 'A', 0x18, 'k'};
    // This has to stop the test on failure, as std::equal would read past the end of a shorter
    // buffer.
    ASSERT_GE(Deploy.TxBuffer.size(), expectStart.size());
    EXPECT_TRUE(std::equal(expectStart.begin(), expectStart.end(), Deploy.TxBuffer.begin()));
    EXPECT_EQ(Deploy.TxBuffer.back(), 0x11);
    Deploy.TxBuffer.clear();
    EXPECT_EQ(ZmodemFrameName(9), "ZRPOS");
    EXPECT_EQ(ZmodemFrameName(42), "type 42");
}

TEST_F(TransferFixture, XmodemDeliversTheProgramToRealReceiverInBothForms) {
    WaitForRealPeers();
    for (bool crc : {true, false}) {
        board->XmodemCrc = crc;
        // Without this the checksum pass could succeed on the file left by the CRC pass.
        std::filesystem::remove(folder / "received.bas");
        std::string text = ProgramOfLines(30);
        ASSERT_EQ(SendByXmodem(text, false), 1) << Deploy.DeployLogText;
        std::string got = ReadBytes((folder / "received.bas").string());
        std::string want = LinkBytesOfProgram(text);
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(got.substr(0, want.size()), want);
        // XMODEM sends whole blocks and no file length, so the received file may be longer than
        // the text, but nothing except 0x1A filler may follow it.
        EXPECT_EQ(got.find_first_not_of('\x1a', want.size()), std::string::npos);
        EXPECT_TRUE(LogHas(crc ? "RX: C - CRC mode, " : "RX: <15> NAK - checksum mode, "));
        EXPECT_TRUE(LogHas("all ACKed"));
        EXPECT_TRUE(LogHas("RX: <06> ACK"));
    }
}

TEST_F(TransferFixture, ZmodemDeliversExactBytesToRealReceiver) {
    WaitForRealPeers();
    std::string text = ProgramOfLines(60); // over 1024 bytes: several subpackets
    ASSERT_EQ(SendByZmodem(text, false, "/home/user/My Demo.bas"), 1) << Deploy.DeployLogText;
    // ZMODEM must give an exact match with no filler, and the file is named after the last part of
    // the path alone.
    EXPECT_EQ(ReadBytes((folder / "My Demo.bas").string()), LinkBytesOfProgram(text));
    EXPECT_TRUE(LogHas("TX: ZFILE My Demo.bas, "));
    EXPECT_TRUE(LogHas("TX: ZFIN, OO"));
}

TEST_F(TransferFixture, ZmodemRefusesAFileNameTheBoardCannotTake) {
    EXPECT_EQ(SendByZmodem("PRINT 1", false, "/tmp/we\"ird.bas"), 0);
    EXPECT_EQ(board->Typed(), ""); // nothing reached the board
}

TEST_F(TransferFixture, XmodemNakStormIsAbandonedWithCan) {
    FastClock(20);
    bool started = false;
    // The board's callback counts while the test body reads, hence the atomic; started is used by
    // the callback alone.
    std::atomic<int> cans{0};
    // Silent until the CR that ends the typed command, the peer then sends a NAK, which asks for
    // checksum mode. From there each 0x01, the byte that starts a block, draws another NAK, so no
    // block is ever accepted.
    board->OnByte = [&](int fd, unsigned char c) {
        if (!started) {
            if (c == '\r') {
                started = true;
                const char reply[] = "\r\n\x15";
                (void)!write(fd, reply, 3);
            }
            return false;
        }
        if (c == 0x18)
            ++cans;
        if (c == 0x01) {
            const char nak = 0x15;
            (void)!write(fd, &nak, 1);
        }
        return true;
    };
    board->Folder.clear();
    EXPECT_EQ(SendByXmodem("PRINT 1", false), 0);
    // Ten repeats are the limit: number 10 is logged, 11 must not be.
    EXPECT_TRUE(LogHas("Block 1: NAK, sending it again (10)"));
    EXPECT_FALSE(LogHas("(11)"));
    EXPECT_TRUE(LogHas("TX: <18><18><18> (CAN: XMODEM abandoned)"));
    // The sender may return before the board has read its last bytes, so the count gets up to 100
    // x 10 ms to reach 3.
    for (int i = 0; i < 100 && cans < 3; ++i)
        SleepMs(10);
    EXPECT_GE(cans.load(), 3);
}

TEST_F(TransferFixture, CancelBeforeTheFirstRequestSendsNothingMore) {
    board->Folder.clear();
    int polls = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through a static
    // pointer.
    static int *pollsPtr;
    pollsPtr = &polls;
    // Cancel turns true at the 21st poll, well into the wait for the receiver.
    DeployView.DrainEvents = [](bool &cancel) { cancel = ++*pollsPtr > 20; };
    board->OnCommand = [](const std::string &, std::string &) { return true; }; // no prompt either
    EXPECT_EQ(SendByXmodem("PRINT 1", false), 0);
    EXPECT_TRUE(LogHas("No NAK or C from the Pico in 15 seconds: XMODEM didn't start"));
    // Just the command was sent: no block and no CAN bytes after it.
    EXPECT_EQ(board->Typed(), "XMODEM RECEIVE\r");
}

TEST_F(TransferFixture, ZmodemIgnoresAHeaderWithABadCheck) {
    FastClock(50);
    board->Folder.clear();
    // The board answers every ZRQINIT with a ZRINIT whose check is wrong.
    board->OnByte = [](int fd, unsigned char c) {
        // Waiting for the XON means the whole header has gone out before the answer is written.
        if (c == 0x11) { // the XON that ends our hex header
            const std::string bad = std::string("**\x18" "B0100000000ffff\r\x8a\x11");
            (void)!write(fd, bad.data(), bad.size());
        }
        return false;
    };
    EXPECT_EQ(SendByZmodem("PRINT 1", false, ""), 0);
    EXPECT_TRUE(LogHas("No ZRINIT from the Pico in 15 seconds"));
    EXPECT_FALSE(LogHas("RX: ZRINIT"));
}

TEST_F(TransferFixture, AutosaveTypesEveryLineThenCtrlZ) {
    WaitForRealPeers();
    board->Folder.clear();
    std::string typed;
    // A short delay keeps the 25 typed lines quick.
    Settings.Deploy.DeployLineDelay = 1;
    std::vector<std::string> steps;
    static std::vector<std::string> *stepsPtr;
    stepsPtr = &steps;
    DeployView.SetStepResult = [](int, const std::string &t) { stepsPtr->push_back(t); };
    std::string text = ProgramOfLines(25);
    EXPECT_EQ(SendByAutosave(text, false), 1) << Deploy.DeployLogText;
    std::string all = board->Typed();
    // Searching backwards from position 0 can match at the start alone, which makes this a "starts
    // with" check.
    EXPECT_EQ(all.rfind("AUTOSAVE\r", 0), 0u);
    EXPECT_NE(all.find("line 25"), std::string::npos);
    EXPECT_EQ(all.back(), '\x1a');
    // Progress is shown at each tenth line, so 25 lines give two steps and none for the end.
    EXPECT_EQ(steps, (std::vector<std::string>{"AUTOSAVE line 10 of 25", "AUTOSAVE line 20 of 25"}));
    EXPECT_TRUE(LogHas("TX: <1A> (Ctrl+Z: end of AUTOSAVE)"));
    // The setting is shared with other tests; the checks above are EXPECT, not ASSERT, so a
    // failure still gets here.
    Settings.Deploy.DeployLineDelay = 15;
}
