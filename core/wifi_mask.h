// The one rule by which a WiFi password is found in a line of MMBasic and masked: the
// second argument of OPTION WIFI and of WEB CONNECT, wherever such a statement stands in
// the line. The deploy log masks what it shows with it, and the command history what it
// keeps in the settings file. It lives here because both sides of the host need it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tav {

// What a password is replaced by; a password typed in quotes keeps its quotes.
inline constexpr char16_t kWifiPasswordMask[] = u"********";

struct WifiPasswordSpan {
    size_t Start; // first code unit of the argument
    size_t End;   // one past its last (trailing blanks not included)
};

// Where the passwords of line stand, left to right. Keywords are matched in any case and
// also inside quotes: a log line may be cut anywhere, so the rule errs on masking more.
std::vector<WifiPasswordSpan> FindWifiPasswords(std::u16string_view line);
std::vector<WifiPasswordSpan> FindWifiPasswords(std::string_view line);

// line with each password replaced by the mask.
std::string MaskWifiPassword(const std::string &line);
Text MaskWifiPassword(const Text &line);

// line (a piece of what the board sent) with the passwords masked as they stand after
// carry, the text of the pieces just before it: a password that the board wrapped onto a
// line of its own, or cut in two, is masked too. carry becomes what the next piece is to
// be read after (start with it empty).
std::string MaskWifiPasswordWrapped(std::string &carry, const std::string &line);

// The same for a line of code typed by the user (the command box): only the statements
// themselves count, not their names inside quotes or a comment, and everything else of
// the line stays as it is.
Text MaskWifiPasswordInCode(const Text &line);

// The passwords of a line of code that are the mask itself (with or without quotes): a
// line whose password was not kept.
std::vector<WifiPasswordSpan> FindMaskedWifiPasswords(std::u16string_view line);

} // namespace tav
