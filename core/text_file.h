// Whole text files: how Tavrino reads and writes every text file it owns.
//
// Reading honours a byte-order mark; without one, valid UTF-8 is read as UTF-8 and
// anything else as Windows-1252 (this platform's stand-in for the PC's ANSI code page),
// so every file Tavrino writes reads back unchanged. Line ends become LF in memory.
// Writing is UTF-8 without a mark, every LF written as CR LF, through a temporary file
// that replaces the old one only once it is complete.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

// Reads the whole file at path (UTF-8 on this platform). Returns true and fills text
// when the file was read; returns false and leaves text empty when path is empty,
// names no regular file, cannot be read, or holds more than maxBytes bytes (then
// *tooLarge, when given, is set; the file is measured before it is read, so a huge file
// costs nothing). Reports nothing itself: each caller passes the most its use can take
// and words its own message.
bool ReadTextFile(const std::string &path, Text &text, int64_t maxBytes,
                  bool *tooLarge = nullptr);
bool ReadTextFile(std::u16string_view path, Text &text, int64_t maxBytes,
                  bool *tooLarge = nullptr);
// The bytes of the whole regular file at path, undecoded; false (bytes empty) as above.
bool ReadWholeFile(const std::string &path, std::string &bytes, int64_t maxBytes,
                   bool *tooLarge = nullptr);

// Writes text as UTF-8 without a byte-order mark, every LF as CR LF. Returns false when
// the file cannot be written; the previous file is then left as it was.
bool WriteTextFileCrlf(const std::string &path, std::u16string_view text);
bool WriteTextFileCrlf(std::u16string_view path, std::u16string_view text);

// The decoding step of ReadTextFile on bytes already in memory (mark, encoding, and
// CR LF / lone CR made LF).
Text DecodeTextFileBytes(std::string_view bytes);
// CR LF and lone CR made LF.
Text LineEndsToLf(const Text &text);
// The encoding step of WriteTextFileCrlf.
std::string EncodeTextFileCrlf(std::u16string_view text);

// Windows-1252. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// map to the code points of the same value, both ways. Code units with no byte in
// the code page are written as "?".
Text DecodeCp1252(std::string_view bytes);
std::string EncodeCp1252(std::u16string_view text);

// Byte-transparent Latin-1 for BASIC data files: units 0 to 255 are the bytes, units
// above 255 are written as "?". (Reading is Latin1ToText of core/text.h.)
std::string EncodeLatin1(std::u16string_view text);

// Replaces the file at path with bytes: they go to a temporary file in the same
// folder, which is flushed to disk and then renamed over path, so a failed write
// never destroys the previous file. mode is the permission of a new file (the umask
// applies); a replaced file keeps its own permission unless forceMode is set.
bool WriteFileAtomically(const std::string &path, std::string_view bytes, unsigned mode = 0666,
                         bool forceMode = false);

// Writes bytes as a new file at path, complete or not at all (through a temporary file
// as WriteFileAtomically), and never over a file, link or folder already there:
// NameTaken then, and that file is as it was.
enum class NewFileResult { Written, NameTaken, Failed };
NewFileResult WriteNewFile(const std::string &path, std::string_view bytes);

// Replaces the file at to with a copy of the regular file at from, read and written a
// piece at a time (never whole in memory), through the same temporary file and rename as
// WriteFileAtomically. false when from is no regular file or cannot be read, or to
// cannot be written; to is then as it was.
bool CopyFileAtomically(const std::string &from, const std::string &to);

// Tests make the final rename of WriteFileAtomically fail, to show that the old file
// survives and no temporary file is left behind.
void SetAtomicRenameFailsForTests(bool fails);

} // namespace tav
