// The three ways of sending a program to a real board at its prompt: XMODEM (checked
// blocks), AUTOSAVE (types the text in) and ZMODEM (exact length, checked). Each takes
// the program with LF line ends and no trailing line end, and returns 1 on success.
#pragma once
#include <cstdint>
#include <string>

namespace tav {

int SendByXmodem(const std::string &text, bool crunch);
int SendByAutosave(const std::string &text, bool crunch);
int SendByZmodem(const std::string &text, bool crunch, const std::string &programPath);

// ZMODEM pieces, exposed for tests.
enum ZmodemFrame {
    ZRQINIT = 0, ZRINIT = 1, ZSINIT = 2, ZACK = 3, ZFILE = 4, ZSKIP = 5, ZNAK = 6, ZABORT = 7,
    ZFIN = 8, ZRPOS = 9, ZDATA = 10, ZEOF = 11, ZFERR = 12, ZCRC = 13, ZCHALLENGE = 14,
    ZCOMPL = 15, ZCAN = 16, ZFREECNT = 17, ZCOMMAND = 18, ZSTDERR = 19
};
void ZmodemPutHeader(int type, uint32_t position, bool hex);
void ZmodemPutSubpacket(const uint8_t *data, size_t count);
void ZmodemPutEscaped(uint8_t byte);
int ZmodemReadHeader(int timeoutMs);
int ZmodemReadEscaped(int timeoutMs);
int ZmodemReadHexByte(int timeoutMs);
std::string ZmodemFrameName(int type);
// How long the data phase of a ZMODEM transfer of that many bytes may take in all: a
// minute, and a millisecond a byte (a tenth of the line's speed).
int64_t ZmodemDataPhaseLimitMs(uint32_t bytes);
// A board that gives no answer for this long while data goes out (nothing at all, or
// nothing valid) has stopped taking it: the transfer ends there (three unanswered resends).
constexpr int64_t kZmodemSilenceLimitMs = 30000;

// Program text as it goes over the link: UTF-8, every LF made CR LF, one CR LF added.
std::string LinkBytesOfProgram(const std::string &text);

// A file name that may stand on a board command line: no double quote, no control
// character, nothing outside printable ASCII.
bool IsSafeBoardFileName(const std::string &name);

} // namespace tav
