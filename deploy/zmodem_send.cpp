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
constexpr int64_t kHeaderWaitMs = 10000; // for the board's answer to ZFILE, ZDATA or ZEOF

void PutHex(uint8_t byte) {
    static const char digits[] = "0123456789abcdef";
    TxBufferPutByte(static_cast<uint8_t>(digits[byte >> 4]));
    TxBufferPutByte(static_cast<uint8_t>(digits[byte & 15]));
}

// Bytes read by the header reader, and of those in its last call, the ones that made no
// header it returned: what a failed wait saw.
int64_t BytesRead = 0;
int64_t LastReadNoise = 0;
// A hex header ends with CR, LF (0x8A) and XON, which the next call meets: these belong
// to it and are no noise.
int HexTrailerLeft = 0;

int ReadByte(int timeoutMs) {
    int b = ReadDeployByte(timeoutMs);
    if (b >= 0)
        ++BytesRead;
    return b;
}

// What came back in one phase of the transfer, so that its failure can say what was seen:
// nothing at all, bytes that made no answer, or the board asking for something again.
struct ZmodemWatch {
    int64_t LastAnswer = 0; // ms, the last header that answered (or the phase's start)
    int64_t LastHeard = 0;  // ms, the last byte since then that made no answer (0: none)
    int64_t NoiseBytes = 0; // since then: bytes that made no header
    int StrayHeaders = 0;   // since then: headers that answer nothing in this phase
    int Asks = 0;           // headers that asked again, in the whole phase
    int AsksInARow = 0;     // of those, since the data last moved on
};

ZmodemWatch StartWatch() {
    ZmodemWatch w;
    w.LastAnswer = NowMs();
    return w;
}

// Bytes that answer nothing, read up to the line's last byte.
void HeardNoise(ZmodemWatch &w, int64_t bytes) {
    if (bytes <= 0)
        return;
    w.NoiseBytes += bytes;
    w.LastHeard = Deploy.PicoLastByteTime;
}

// After a header wait: r is what it gave; an answer or a request to send again both show
// the board is there.
void Heard(ZmodemWatch &w, int r, bool answer, bool ask) {
    HeardNoise(w, LastReadNoise);
    if (r < 0)
        return;
    if (!answer && !ask) {
        ++w.StrayHeaders;
        w.LastHeard = Deploy.PicoLastByteTime;
        return;
    }
    w.LastAnswer = NowMs();
    w.LastHeard = 0;
    w.NoiseBytes = 0;
    w.StrayHeaders = 0;
    if (ask) {
        ++w.Asks;
        ++w.AsksInARow;
    } else {
        w.AsksInARow = 0;
    }
}

// How long nothing at all has come in the phase (the trailer of a header is part of it).
int64_t QuietMs(const ZmodemWatch &w) { return NowMs() - std::max(w.LastAnswer, w.LastHeard); }

std::string Counted(int64_t n, const std::string &what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Why the transfer ended when the board went quiet, with how long it was quiet.
std::string SilenceReason(int64_t quietMs) {
    return "the Pico stopped answering (nothing came back for " + std::to_string(quietMs / 1000) +
           " seconds)";
}

std::string NoiseReason(const ZmodemWatch &w) {
    std::string seen;
    if (w.NoiseBytes > 0)
        seen = Counted(w.NoiseBytes, "byte") + " of noise";
    if (w.StrayHeaders > 0)
        seen += (seen.empty() ? "" : " and ") + Counted(w.StrayHeaders, "header") + " out of place";
    const int64_t seconds = (NowMs() - w.LastAnswer) / 1000;
    return "the Pico sent no valid answer" +
           (seconds > 0 ? " for " + std::to_string(seconds) + " seconds" : std::string()) +
           " (only " + seen + ")";
}

enum class Seen { Nothing, Noise, Asks, Answers };

// What the phase saw lately. A whole header wait without an answer is silence or noise,
// whatever came before it, unless asksOverNoise: then a board that asked again at all is
// taken at that. echoFirst: the phase's first bytes may be only the echo of the command,
// so a whole header wait with nothing after them is silence too.
Seen WhatWasSeen(const ZmodemWatch &w, bool echoFirst = false, bool asksOverNoise = false) {
    const bool bytes = w.NoiseBytes > 0 || w.StrayHeaders > 0;
    const int64_t wait = PatientMs(kHeaderWaitMs);
    const bool unanswered = NowMs() - w.LastAnswer >= wait;
    if (unanswered && (!bytes || (echoFirst && QuietMs(w) >= wait)))
        return Seen::Nothing;
    if (unanswered && !asksOverNoise)
        return Seen::Noise;
    if (w.Asks > 0)
        return Seen::Asks;
    return bytes ? Seen::Noise : Seen::Answers;
}

// The reason for a phase that got no answer: silence or noise.
std::string UnansweredReason(const ZmodemWatch &w, bool echoFirst = false) {
    return WhatWasSeen(w, echoFirst) == Seen::Noise ? NoiseReason(w) : SilenceReason(QuietMs(w));
}

// The board answered, but only to ask for what it asks for again.
std::string AskedAgainReason(const std::string &what, const ZmodemWatch &w) {
    return "the Pico kept asking for " + what + " again (" + Counted(w.AsksInARow, "time") + ")";
}

const std::string kZmodemStopped = "ZMODEM stopped: ";

void FailTransfer(const std::string &reason) {
    Deploy.TransferFailure = reason;
    DeployLogLine(reason);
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
    int b = ReadByte(timeoutMs);
    if (b != ZDLE)
        return b;
    b = ReadByte(timeoutMs);
    if (b < 0)
        return -1;
    if (b == 'l')
        return 0x7F;
    if (b == 'm')
        return 0xFF;
    return b ^ 0x40;
}

int ZmodemReadHexByte(int timeoutMs) {
    int hi = ReadByte(timeoutMs);
    if (hi < 0)
        return -1;
    int lo = ReadByte(timeoutMs);
    if (lo < 0)
        return -1;
    int h = HexDigitValue(hi), l = HexDigitValue(lo);
    if (h < 0 || l < 0)
        return -2; // not a hexadecimal digit: the header is broken
    return h * 16 + l;
}

int ZmodemReadHeader(int timeoutMs) {
    int64_t start = NowMs();
    int64_t first = BytesRead;  // trailer bytes of a hex header move it on
    int64_t headerFrom = first; // where the header being read began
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
            LastReadNoise = BytesRead - first;
            return -1;
        }
        int b = ReadByte(std::min(100, left()));
        if (b < 0)
            continue;
        if (HexTrailerLeft > 0 && (b == 0x0D || b == 0x0A || b == 0x8A || b == XON)) {
            --HexTrailerLeft;
            ++first;
            continue;
        }
        HexTrailerLeft = 0;
        if (b == ZPAD) {
            cans = 0;
            headerFrom = BytesRead - 1;
            do {
                b = ReadByte(left());
            } while (b == ZPAD && left() > 0);
            if (b != ZDLE)
                continue;
            int form = ReadByte(left());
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
            LastReadNoise = headerFrom - first;
            HexTrailerLeft = form == 'B' ? 3 : 0;
            Deploy.ZmodemRxPosition = h[1] | (h[2] << 8) | (h[3] << 16) | (static_cast<uint32_t>(h[4]) << 24);
            DeployLogLine("RX: " + ZmodemFrameName(h[0]) + " (" + std::to_string(Deploy.ZmodemRxPosition) + ")");
            return h[0];
        }
        if (b == 0x18) {
            if (++cans >= 5) {
                DeployLogLine("RX: <18> x5 (the Pico cancelled the ZMODEM transfer)");
                LastReadNoise = BytesRead - first;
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
    HexTrailerLeft = 0;
    ZmodemWatch watch = StartWatch();
    do {
        TxBufferPutByte('r');
        TxBufferPutByte('z');
        TxBufferPutByte('\r');
        ZmodemPutHeader(ZRQINIT, 0, true);
        FlushTxBuffer();
        r = ZmodemReadHeader(int(PatientMs(3000)));
        Heard(watch, r, r == ZRINIT, false);
    } while (r != ZRINIT && r != -3 && NowMs() - start <= PatientMs(15000) && !DeployStopped());

    if (r != ZRINIT) {
        if (!Deploy.PortLost)
            DeployLogLine("No ZRINIT from the Pico in 15 seconds: ZMODEM didn't start (does this firmware have ZMODEM?)");
        // The echo of the command comes first: after it, a whole header wait with nothing
        // on the line is silence.
        if (r != -3 && !DeployStopped())
            FailTransfer("ZMODEM didn't start: " + UnansweredReason(watch, true));
    } else {
        std::vector<uint8_t> info(name.begin(), name.end());
        info.push_back(0);
        std::string len = std::to_string(n);
        info.insert(info.end(), len.begin(), len.end());
        info.push_back(0);
        watch = StartWatch();
        for (int attempt = 0; attempt < 5; ++attempt) {
            ZmodemPutHeader(ZFILE, 1u << 24, false); // ZF0 (P3) = 1: a binary file
            ZmodemPutSubpacket(info.data(), info.size());
            FlushTxBuffer();
            DeployLogLine("TX: ZFILE " + name + ", " + len + " bytes");
            r = ZmodemReadHeader(int(PatientMs(kHeaderWaitMs)));
            // A repeated ZRINIT or a ZNAK asks for the file information again.
            Heard(watch, r, r == ZRPOS || r == ZSKIP, r == ZRINIT || r == ZNAK);
            if (r == ZRPOS || r == ZSKIP || r == -3 || DeployStopped())
                break;
        }
        if (r == ZSKIP) {
            DeployLogLine("The Pico skipped the file (ZSKIP)");
        } else if (r != ZRPOS) {
            DeployLogLine("The Pico didn't ask for the data (no ZRPOS)");
            if (r != -3 && !DeployStopped())
                FailTransfer(kZmodemStopped + (WhatWasSeen(watch) == Seen::Asks
                                                   ? AskedAgainReason("the file information", watch)
                                                   : UnansweredReason(watch)));
        } else {
            uint32_t position = Deploy.ZmodemRxPosition;
            int retries = 0;
            // ZACKs reset the retries, so a board that keeps asking for the start again
            // could hold the transfer for ever: the whole data phase has a deadline, which
            // no wait outlasts.
            const int64_t dataLimitMs = ZmodemDataPhaseLimitMs(n);
            const int64_t dataStart = NowMs();
            watch = StartWatch();
            while (position < n) {
                // Three re-sends without an answer (nothing at all, or nothing valid) end
                // it; so does the deadline. The reason names what was seen.
                const int64_t now = NowMs();
                const bool unanswered = now - watch.LastAnswer >= PatientMs(kZmodemSilenceLimitMs);
                if (unanswered || now - dataStart >= dataLimitMs) {
                    // At the deadline, a board that asked again at all is told so, unless
                    // it has said nothing at all for a whole wait.
                    const Seen seen = WhatWasSeen(watch, false, !unanswered);
                    const std::string deadline = "ZMODEM didn't finish in " +
                                                 std::to_string(dataLimitMs / 1000) + " seconds";
                    if (seen == Seen::Nothing || seen == Seen::Noise)
                        FailTransfer(kZmodemStopped + UnansweredReason(watch));
                    else if (seen == Seen::Asks)
                        FailTransfer(deadline + " (the Pico kept asking for the data again)");
                    else
                        FailTransfer(deadline + " (the Pico took the data too slowly: " +
                                     std::to_string(position) + " of " + std::to_string(n) +
                                     " bytes went over)");
                    break;
                }
                uint32_t size = n - position < 1024 ? n - position : 1024;
                ZmodemPutHeader(ZDATA, position, false);
                ZmodemPutSubpacket(reinterpret_cast<const uint8_t *>(bytes.data()) + position, size);
                FlushTxBuffer();
                const int64_t left = dataLimitMs - (NowMs() - dataStart);
                r = ZmodemReadHeader(int(std::clamp<int64_t>(left, 0, PatientMs(kHeaderWaitMs))));
                Heard(watch, r, r == ZACK, r == ZRPOS || r == ZNAK);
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
                if (r == -3 || DeployStopped())
                    break;
                if (retries >= 10) {
                    const bool asked = WhatWasSeen(watch) == Seen::Asks && watch.AsksInARow > 0;
                    FailTransfer(kZmodemStopped + (asked ? AskedAgainReason("the data", watch)
                                                         : UnansweredReason(watch)));
                    break;
                }
            }
            if (position >= n) {
                watch = StartWatch();
                for (int attempt = 0; attempt < 5; ++attempt) {
                    ZmodemPutHeader(ZEOF, n, false);
                    FlushTxBuffer();
                    DeployLogLine("TX: ZEOF (" + std::to_string(n) + " bytes sent)");
                    r = ZmodemReadHeader(int(PatientMs(kHeaderWaitMs)));
                    Heard(watch, r, r == ZRINIT, r == ZRPOS || r == ZNAK);
                    if (r == ZRINIT || r == -3 || DeployStopped())
                        break;
                }
                if (r == ZRINIT) {
                    ZmodemPutHeader(ZFIN, 0, true);
                    FlushTxBuffer();
                    // Wait for the board's own ZFIN; a stale header still queued from
                    // earlier (a repeated ZRINIT) must not make "OO" go out too soon,
                    // or a receiver that clears its input after its ZFIN never sees it.
                    watch = StartWatch();
                    int64_t finStart = NowMs();
                    for (int h = 0; h != ZFIN && h >= 0;) {
                        int left = int(PatientMs(5000) - (NowMs() - finStart));
                        h = left > 0 ? ZmodemReadHeader(left) : -1;
                        if (left > 0)
                            Heard(watch, h, h == ZFIN, false);
                    }
                    TxBufferPutByte('O');
                    TxBufferPutByte('O');
                    FlushTxBuffer();
                    DeployLogLine("TX: ZFIN, OO");
                    wentOver = true;
                } else {
                    DeployLogLine("No ZRINIT after ZEOF");
                    if (r != -3 && !DeployStopped())
                        FailTransfer(kZmodemStopped + (WhatWasSeen(watch) == Seen::Asks
                                                           ? AskedAgainReason("the data", watch)
                                                           : UnansweredReason(watch)));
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
    if (wentOver && !prompt && !Deploy.PortLost) {
        // After the board's ZFIN only its prompt answers: all else it sent is noise.
        HeardNoise(watch, int64_t(Deploy.PicoReceivedText.size()));
        if (Deploy.DeployCancel)
            DeployLogLine("No prompt from the Pico after the transfer");
        else
            FailTransfer("No prompt from the Pico after the transfer: " + UnansweredReason(watch));
    }
    bool boardError = UpperString(CleanPicoText(Deploy.PicoReceivedText)).find("ERROR") != std::string::npos;
    return (wentOver && prompt && !boardError) ? 1 : 0;
}

} // namespace tav
