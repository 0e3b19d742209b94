// A scripted board on the far side of a pseudo-terminal: it echoes what is typed, answers
// commands with canned replies and a "> " prompt, and hands the line to lrzsz's rx/rz for
// XMODEM and ZMODEM, so the transfers meet a real protocol peer.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tav::test {

class FakeBoard {
public:
    FakeBoard();
    ~FakeBoard();
    const std::string &SlavePath() const { return slavePath_; }

    // Reply for a command line (without CR); return false to fall back to the default
    // (echo, then the prompt). The reply is written after the echo, before the prompt.
    std::function<bool(const std::string &line, std::string &reply)> OnCommand;
    // When set, "XMODEM RECEIVE" runs rx (CRC form when XmodemCrc), "ZMODEM RECEIVE" runs rz,
    // receiving into Folder.
    std::string Folder;
    bool XmodemCrc = true;
    // Raw hook: every byte the board receives when no protocol peer runs; return true to
    // take it over completely.
    std::function<bool(int fd, unsigned char byte)> OnByte;

    void Write(const std::string &bytes);
    // A flooding peer: while set (not empty), these bytes are written again and again as
    // fast as the line takes them, besides everything else the board does.
    void SetFlood(const std::string &bytes);
    std::string Typed(); // everything typed at the console so far (protocol bytes excluded)
    void Stop();

private:
    void Run();
    void RunPeer(const char *program, bool crc);
    int master_ = -1;
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string typed_;
    std::string flood_;
};

} // namespace tav::test
