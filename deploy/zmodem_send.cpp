#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/text.h"
#include "deploy/crc16.h"
#include "deploy/serial_link.h"
#include "deploy/transfers.h"

namespace tav {

namespace {
constexpr uint8_t ZPAD = '*', ZDLE = 0x18, XON = 0x11, ZCRCW = 'k';
constexpr int64_t kHeaderWaitMs = 10000; // for the board's answer to a data subpacket

void PutHex(uint8_t byte) {
    static const char digits[] = "0123456789abcdef";
    TxBufferPutByte(static_cast<uint8_t>(digits[byte >> 4]));
    TxBufferPutByte(static_cast<uint8_t>(digits[byte & 15]));
}

// Why the transfer ended when the board went quiet, with how long it was quiet.
std::string ZmodemSilenceMessage(int64_t quietMs) {
    return "ZMODEM stopped: the Pico stopped answering (nothing came back for " +
           std::to_string(quietMs / 1000) + " seconds)";
}

std::string FileNameOnly(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string ZmodemFrameName(int type) {
    static const char *names[] = {"ZRQINIT", "ZRINIT", "ZSINIT", "ZACK", "ZFILE", "ZSKIP", "ZNAK",
                                  "ZABORT", "ZFIN", "ZRPOS", "ZDATA", "ZEOF", "ZFERR", "ZCRC",
                                  "ZCHALLENGE", "ZCOMPL", "ZCAN", "ZFREECNT", "ZCOMMAND", "ZSTDERR"};
    if (type >= 0 && type <= 19)
        return names[type];
    return "type " + std::to_string(type);
}

void ZmodemPutEscaped(uint8_t byte) {
    switch (byte) {
    case 0x0D: case 0x10: case 0x11: case 0x13: case 0x18:
    case 0x8D: case 0x90: case 0x91: case 0x93:
        TxBufferPutByte(ZDLE);
        TxBufferPutByte(byte ^ 0x40);
        break;
    default:
        TxBufferPutByte(byte);
    }
}

void ZmodemPutHeader(int type, uint32_t position, bool hex) {
    uint8_t h[5] = {static_cast<uint8_t>(type), static_cast<uint8_t>(position & 0xFF),
                    static_cast<uint8_t>((position >> 8) & 0xFF),
                    static_cast<uint8_t>((position >> 16) & 0xFF),
                    static_cast<uint8_t>((position >> 24) & 0xFF)};
    uint16_t crc = Crc16Xmodem(h, 5);
    if (hex) {
        TxBufferPutByte(ZPAD);
        TxBufferPutByte(ZPAD);
        TxBufferPutByte(ZDLE);
        TxBufferPutByte('B');
        for (uint8_t b : h)
            PutHex(b);
        PutHex(static_cast<uint8_t>(crc >> 8));
        PutHex(static_cast<uint8_t>(crc & 0xFF));
        TxBufferPutByte(0x0D);
        TxBufferPutByte(0x8A);
        if (type != ZFIN && type != ZACK)
            TxBufferPutByte(XON);
    } else {
        TxBufferPutByte(ZPAD);
        TxBufferPutByte(ZDLE);
        TxBufferPutByte('A');
        for (uint8_t b : h)
            ZmodemPutEscaped(b);
        ZmodemPutEscaped(static_cast<uint8_t>(crc >> 8));
        ZmodemPutEscaped(static_cast<uint8_t>(crc & 0xFF));
    }
}

void ZmodemPutSubpacket(const uint8_t *data, size_t count) {
    for (size_t i = 0; i < count; ++i)
        ZmodemPutEscaped(data[i]);
    uint16_t crc = Crc16Xmodem(data, count);
    const uint8_t end = ZCRCW;
    crc = Crc16Xmodem(&end, 1, crc);
    TxBufferPutByte(ZDLE);
    TxBufferPutByte(ZCRCW);
    ZmodemPutEscaped(static_cast<uint8_t>(crc >> 8));
    ZmodemPutEscaped(static_cast<uint8_t>(crc & 0xFF));
    TxBufferPutByte(XON);
}

int ZmodemReadEscaped(int timeoutMs) {
    int b = ReadDeployByte(timeoutMs);
    if (b != ZDLE)
        return b;
    b = ReadDeployByte(timeoutMs);
    if (b < 0)
        return -1;
    if (b == 'l')
        return 0x7F;
    if (b == 'm')
        return 0xFF;
    return b ^ 0x40;
}

int ZmodemReadHexByte(int timeoutMs) {
    int hi = ReadDeployByte(timeoutMs);
    if (hi < 0)
        return -1;
    int lo = ReadDeployByte(timeoutMs);
    if (lo < 0)
        return -1;
    int h = HexDigitValue(hi), l = HexDigitValue(lo);
    if (h < 0 || l < 0)
        return -2; // not a hexadecimal digit: the header is broken
    return h * 16 + l;
}

int ZmodemReadHeader(int timeoutMs) {
    int64_t start = NowMs();
    std::string stray;
    int cans = 0;
    auto logStray = [&] {
        if (!stray.empty()) {
            DeployLogLine("RX: " + stray);
            stray.clear();
        }
    };
    // Every read is bounded by the header's deadline, so a peer that keeps sending (ZPAD
    // for ever) cannot hold the sender past it; ReadDeployByte looks at Cancel meanwhile.
    auto left = [&] { return int(std::clamp<int64_t>(timeoutMs - (NowMs() - start), 0, 1000)); };
    for (;;) {
        if (NowMs() - start > timeoutMs || DeployStopped()) {
            logStray();
            return -1;
        }
        int b = ReadDeployByte(std::min(100, left()));
        if (b < 0)
            continue;
        if (b == ZPAD) {
            cans = 0;
            do {
                b = ReadDeployByte(left());
            } while (b == ZPAD && left() > 0);
            if (b != ZDLE)
                continue;
            int form = ReadDeployByte(left());
            int count = form == 'C' ? 9 : 7;
            if (form != 'A' && form != 'B' && form != 'C')
                continue;
            uint8_t h[9];
            bool complete = true;
            for (int i = 0; i < count; ++i) {
                int v = form == 'B' ? ZmodemReadHexByte(left()) : ZmodemReadEscaped(left());
                if (v < 0) {
                    complete = false;
                    break;
                }
                h[i] = static_cast<uint8_t>(v);
            }
            if (!complete)
                continue;
            // A header whose check does not match is dropped like a broken one, so a
            // corrupted reply can never pass for the board's agreement.
            if (form == 'C') {
                uint32_t crc = 0xFFFFFFFFu;
                for (int i = 0; i < 5; ++i) {
                    crc ^= h[i];
                    for (int bit = 0; bit < 8; ++bit)
                        crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
                }
                crc = ~crc;
                uint32_t got = h[5] | (h[6] << 8) | (h[7] << 16) | (static_cast<uint32_t>(h[8]) << 24);
                if (crc != got)
                    continue;
            } else {
                uint16_t crc = Crc16Xmodem(h, 5);
                if (crc != ((h[5] << 8) | h[6]))
                    continue;
            }
            logStray();
            Deploy.ZmodemRxPosition = h[1] | (h[2] << 8) | (h[3] << 16) | (static_cast<uint32_t>(h[4]) << 24);
            DeployLogLine("RX: " + ZmodemFrameName(h[0]) + " (" + std::to_string(Deploy.ZmodemRxPosition) + ")");
            return h[0];
        }
        if (b == 0x18) {
            if (++cans >= 5) {
                DeployLogLine("RX: <18> x5 (the Pico cancelled the ZMODEM transfer)");
                return -3;
            }
            continue;
        }
        cans = 0;
        if (b >= 32 && b <= 126) {
            stray.push_back(static_cast<char>(b));
        } else if (b == '\n') {
            logStray();
        }
    }
}

int64_t ZmodemDataPhaseLimitMs(uint32_t bytes) { return 60000 + int64_t(bytes); }

int SendByZmodem(const std::string &text, bool crunch, const std::string &programPath) {
    Deploy.TransferFailure.clear();
    std::string name = programPath.empty() ? "program.bas" : FileNameOnly(programPath);
    if (!IsSafeBoardFileName(name)) {
        DeployLogLine("The file name " + name +
                      " can't be sent to the board: use only plain ASCII letters, digits and "
                      "punctuation, without double quotes");
        return 0;
    }
    std::string bytes = LinkBytesOfProgram(text);
    uint32_t n = static_cast<uint32_t>(bytes.size());

    ResetDeployLogBudget();
    Deploy.PicoReceivedText.clear();
    SendDeployText(crunch ? "ZMODEM CRUNCH\r" : "ZMODEM RECEIVE\r", "");
    DeployLogLine("Waiting for the Pico's ZRINIT (it is ready to receive) ...");

    bool wentOver = false;
    int r = -1;
    int64_t start = NowMs();
    do {
        TxBufferPutByte('r');
        TxBufferPutByte('z');
        TxBufferPutByte('\r');
        ZmodemPutHeader(ZRQINIT, 0, true);
        FlushTxBuffer();
        r = ZmodemReadHeader(int(PatientMs(3000)));
    } while (r != ZRINIT && r != -3 && NowMs() - start <= PatientMs(15000) && !DeployStopped());

    if (r != ZRINIT) {
        if (!Deploy.PortLost)
            DeployLogLine("No ZRINIT from the Pico in 15 seconds: ZMODEM didn't start (does this firmware have ZMODEM?)");
    } else {
        std::vector<uint8_t> info(name.begin(), name.end());
        info.push_back(0);
        std::string len = std::to_string(n);
        info.insert(info.end(), len.begin(), len.end());
        info.push_back(0);
        for (int attempt = 0; attempt < 5; ++attempt) {
            ZmodemPutHeader(ZFILE, 1u << 24, false); // ZF0 (P3) = 1: a binary file
            ZmodemPutSubpacket(info.data(), info.size());
            FlushTxBuffer();
            DeployLogLine("TX: ZFILE " + name + ", " + len + " bytes");
            r = ZmodemReadHeader(int(PatientMs(10000)));
            if (r == ZRPOS || r == ZSKIP || r == -3 || DeployStopped())
                break;
        }
        if (r == ZSKIP) {
            DeployLogLine("The Pico skipped the file (ZSKIP)");
        } else if (r != ZRPOS) {
            DeployLogLine("The Pico didn't ask for the data (no ZRPOS)");
        } else {
            uint32_t position = Deploy.ZmodemRxPosition;
            int retries = 0;
            // ZACKs reset the retries, so a board that keeps asking for the start again
            // could hold the transfer for ever: the whole data phase has a deadline.
            const int64_t dataLimitMs = ZmodemDataPhaseLimitMs(n);
            const int64_t dataStart = NowMs();
            while (position < n) {
                // A board that sends nothing at all has stopped answering: that, not the
                // deadline, is the reason to give, with how long the line has been quiet.
                const int64_t quietMs = NowMs() - Deploy.PicoLastByteTime;
                if (quietMs >= PatientMs(kZmodemSilenceLimitMs) ||
                    (NowMs() - dataStart > dataLimitMs && quietMs >= PatientMs(kHeaderWaitMs))) {
                    Deploy.TransferFailure = ZmodemSilenceMessage(quietMs);
                    DeployLogLine(Deploy.TransferFailure);
                    break;
                }
                if (NowMs() - dataStart > dataLimitMs) {
                    Deploy.TransferFailure = "ZMODEM didn't finish in " +
                                             std::to_string(dataLimitMs / 1000) +
                                             " seconds (the Pico kept asking for the data again)";
                    DeployLogLine(Deploy.TransferFailure);
                    break;
                }
                uint32_t size = n - position < 1024 ? n - position : 1024;
                ZmodemPutHeader(ZDATA, position, false);
                ZmodemPutSubpacket(reinterpret_cast<const uint8_t *>(bytes.data()) + position, size);
                FlushTxBuffer();
                r = ZmodemReadHeader(int(PatientMs(kHeaderWaitMs)));
                if (r == ZACK) {
                    position += size;
                    retries = 0;
                    SetDeployStep(3, "ZMODEM " + std::to_string(position) + " of " + std::to_string(n) + " bytes");
                } else if (r == ZRPOS) {
                    // The board asks from where it stands; never beyond the end.
                    position = Deploy.ZmodemRxPosition <= n ? Deploy.ZmodemRxPosition : n;
                    ++retries;
                } else {
                    ++retries;
                }
                if (r == -3 || DeployStopped() || retries >= 10)
                    break;
            }
            if (position >= n) {
                for (int attempt = 0; attempt < 5; ++attempt) {
                    ZmodemPutHeader(ZEOF, n, false);
                    FlushTxBuffer();
                    DeployLogLine("TX: ZEOF (" + std::to_string(n) + " bytes sent)");
                    r = ZmodemReadHeader(int(PatientMs(10000)));
                    if (r == ZRINIT || r == -3 || DeployStopped())
                        break;
                }
                if (r == ZRINIT) {
                    ZmodemPutHeader(ZFIN, 0, true);
                    FlushTxBuffer();
                    // Wait for the board's own ZFIN; a stale header still queued from
                    // earlier (a repeated ZRINIT) must not make "OO" go out too soon,
                    // or a receiver that clears its input after its ZFIN never sees it.
                    int64_t finStart = NowMs();
                    for (int h = 0; h != ZFIN && h >= 0;) {
                        int left = int(PatientMs(5000) - (NowMs() - finStart));
                        h = left > 0 ? ZmodemReadHeader(left) : -1;
                    }
                    TxBufferPutByte('O');
                    TxBufferPutByte('O');
                    FlushTxBuffer();
                    DeployLogLine("TX: ZFIN, OO");
                    wentOver = true;
                } else {
                    DeployLogLine("No ZRINIT after ZEOF");
                }
            }
        }
    }
    if (!wentOver && !Deploy.PortLost) {
        for (int i = 0; i < 8; ++i)
            TxBufferPutByte(0x18);
        for (int i = 0; i < 8; ++i)
            TxBufferPutByte(0x08);
        FlushTxBuffer();
        DeployLogLine("TX: CAN x8 (ZMODEM abandoned)");
    }
    // Success needs the board back at its prompt: headers alone (a peer repeating ZRPOS,
    // ZACK, ZRINIT and ZFIN) prove nothing.
    Deploy.PicoReceivedText.clear();
    const bool prompt = !DeployStopped() && WaitForPicoPrompt(5000);
    if (wentOver && !prompt && !Deploy.PortLost)
        DeployLogLine("No prompt from the Pico after the transfer");
    bool boardError = UpperString(CleanPicoText(Deploy.PicoReceivedText)).find("ERROR") != std::string::npos;
    return (wentOver && prompt && !boardError) ? 1 : 0;
}

} // namespace tav
