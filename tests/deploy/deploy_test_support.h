#pragma once
#include <gtest/gtest.h>

#include "core/clock.h"
#include "deploy/fake_board.h"
#include "deploy/serial_link.h"
#include "deploy/transfers.h"

namespace tav::test {

// The hex form of a ZMODEM header, as a peer sends it.
inline std::string HexHeader(int type, uint32_t position) {
    Deploy.TxBuffer.clear();
    ZmodemPutHeader(type, position, true);
    std::string bytes(Deploy.TxBuffer.begin(), Deploy.TxBuffer.end());
    Deploy.TxBuffer.clear();
    return bytes;
}

// Opens the deploy port on a fake board and starts a session; closes it afterwards.
class DeployFixture : public ::testing::Test {
protected:
    void SetUp() override {
        board = std::make_unique<FakeBoard>();
        ASSERT_EQ(OpenSerialPort(board->SlavePath(), Deploy.DeployPort).Status, SerialOpenStatus::Ok);
        DeployView = DeployViewHooks{};
        BeginDeploySession(NowMs());
    }
    void TearDown() override {
        CloseSerialPort(Deploy.DeployPort);
        board->Stop();
        SetClockSourceForTests(nullptr);
        DeployView = DeployViewHooks{};
        DeployPatience = 1;
    }
    // For tests whose board answers through a real protocol peer (a separate process):
    // every wait for an answer may last twenty times its length, so a busy machine that
    // starts the peer late fails nothing, while an answer that comes ends the wait at once.
    static void WaitForRealPeers() { DeployPatience = 20; }
    // Runs the deploy clock `factor` times faster than real time, so long protocol
    // time-outs pass in a test's blink.
    static void FastClock(int factor) {
        auto start = std::chrono::steady_clock::now();
        SetClockSourceForTests([start, factor] {
            return factor * std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        });
    }
    bool LogHas(const std::string &text) const {
        return Deploy.DeployLogText.find(text) != std::string::npos;
    }
    std::unique_ptr<FakeBoard> board;
};

} // namespace tav::test
