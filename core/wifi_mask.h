// The one rule by which a WiFi password is found in a line of MMBasic and masked: the
// second argument of OPTION WIFI and of WEB CONNECT, wherever such a statement stands in
// the line. What is secret in it is its literal texts (the characters inside its quotes):
// a variable or a function call names no secret and stays. The deploy log masks what it
// shows with it, and the command history what it keeps in the settings file. It lives
// here because both sides of the host need it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tav {

// What the characters of a password's literal text are replaced by (its quotes stay).
inline constexpr char16_t kWifiPasswordMask[] = u"********";

struct WifiPasswordSpan {
    size_t Start; // first code unit
    size_t End;   // one past the last
};

// The secret texts of line, left to right: the inside of each literal text of a password
// (an empty literal gives nothing). Keywords count as the board reads them: outside
// quotes and comments.
std::vector<WifiPasswordSpan> FindWifiPasswords(std::u16string_view line);
std::vector<WifiPasswordSpan> FindWifiPasswords(std::string_view line);

// line with each secret text replaced by the mask.
std::string MaskWifiPassword(const std::string &line);
Text MaskWifiPassword(const Text &line);

// One way of reading the text before a piece of a wrapped line: where a statement and its
// quotes stand at its end. Private to the masking; kept here only so that a carry can be
// held by value.
struct WifiMaskReading {
    uint8_t Lex = 0;          // 0 code, 1 inside quotes, 2 comment
    uint8_t Stage = 0;        // 0 no statement, 1 its network name, 2 its password
    uint8_t Pending = 0;      // 1 after the word OPTION, 2 after the word WEB
    bool BlankSincePending = false;
    bool ExpectOperand = false; // the argument being read wants an operand next
    bool Started = false;       // this reading began before the current piece
    int Depth = 0;              // brackets open in the argument
    std::string Word;           // the word being read (upper case, at most 9 characters)
    size_t LineLength = 0;      // characters of the board's line so far
};

// What a piece of the board's output is read after: every way the text before it may
// end that could still hold a password. Start with it empty (a new session).
struct WifiMaskCarry {
    std::vector<WifiMaskReading> Readings;
    void Clear() { Readings.clear(); }
};

// line (a piece of what the board sent: the board wraps long lines anywhere, and cuts a
// long line into pieces) with the secret texts masked as they stand after the pieces
// before it. A piece is read both as the start of a new line and as the continuation of
// every open reading of those before it; a password cut by a wrap is masked on both
// sides, and a statement that is plainly whole does not reach into the next line.
std::string MaskWifiPasswordWrapped(WifiMaskCarry &carry, const std::string &line);

// The same for a line of code typed by the user (the command box).
Text MaskWifiPasswordInCode(const Text &line);

// The secret texts of a line of code that are the mask itself: a line whose password was
// not kept. A password that an older Tavrino masked whole (a bare mask) counts too.
std::vector<WifiPasswordSpan> FindMaskedWifiPasswords(std::u16string_view line);

} // namespace tav
