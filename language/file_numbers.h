// BASIC file numbers 1 to 10: the files on drives A: and B: and the simulated COM ports
// a program opens, and the statements and functions that manage them (OPEN, CLOSE,
// FLUSH, SEEK, EOF, LOC, LOF, INPUT$). PRINT #, INPUT #, LINE INPUT #, STRUCT SAVE and
// LOAD and the listing commands reach the open entries through the operations below.
//
// Data files are byte-transparent Latin-1: a byte is the character with its code (0 to
// 255) and a character above 255 is written as "?". Reads, LOF, LOC and EOF always see
// every byte written before them; a RANDOM file switches between reading and writing
// at its one position.
#pragma once
#include "core/text.h"
#include "core/value.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tav {

constexpr int kFileNumberCount = 10;

// FileNumberEntry kinds and modes.
constexpr int kFileFree = 0;
constexpr int kFileDisk = 1;
constexpr int kFileCom = 2;
constexpr int kModeInput = 1;
constexpr int kModeOutput = 2;
constexpr int kModeAppend = 3;
constexpr int kModeRandom = 4;

struct FileNumberEntry {
    int kind = kFileFree;
    std::FILE* file = nullptr; // kind kFileDisk
    Text path;                 // its PC path (KILL and RENAME refuse an open file)
    int port = 0;              // kind kFileCom: 1 or 2
    int mode = 0;              // kind kFileDisk: kModeInput ... kModeRandom
    bool lastWasWrite = false; // the stream's direction; a switch repositions it
    int drive = 0;             // kind kFileDisk: 0 A:, 1 B:
    int64_t room = 0;          // the length the file may reach before the drive is asked again
};

// Entries 1 to 10 (0 unused); they live for the whole run of Tavrino.
extern FileNumberEntry FileTable[kFileNumberCount + 1];

// ---- Statements (the text after the keyword) ----
// OPEN f$ FOR INPUT|OUTPUT|APPEND|RANDOM AS [#]n | OPEN "COMn[:...]" AS [#]n
// | OPEN "COMn[:...]" AS GPS [, timezone [, x]]
void CmdOpen(std::u16string_view rest);
// CLOSE [#]n [, [#]n ...] | CLOSE GPS
void CmdClose(std::u16string_view rest);
// FLUSH [#]n
void CmdFlush(std::u16string_view rest);
// SEEK [#]n, position
void CmdSeek(std::u16string_view rest);

// EOF([#]n), LOC([#]n), LOF([#]n), INPUT$(count, [#]n): name upper case, the cursor
// after it.
void FileFunctions(std::u16string_view name, Value& result);

// ---- Parsing ----
// An optional "#", then a number rounded half away from zero: 1 to 10, else 0 with
// "File number must be 1 to 10" raised.
int ParseFileNumber();
// ParseFileNumber, and the entry must be open: else 0 with an error raised.
int CheckFileOpen();

// ---- Operations on an open entry (n is 1 to 10 and open unless said otherwise) ----
int FileKind(int n); // kFileFree for a number outside 1 to 10
int FileMode(int n);
// The next line of file n without its line end (CR, LF or CR LF). For a COM port
// without a complete line yet noLine is 1 and the result "". Errors are raised for a
// file open for OUTPUT or APPEND and at the end of the file.
Text ReadFileLine(int n, int& noLine);
// Writes text to file n: a disk file gets its Latin-1 bytes at the file's position
// (an INPUT file raises "File #n is open for INPUT"); a COM port its output.
void WriteFileText(int n, std::u16string_view text);
// Raw bytes at a disk file's position (STRUCT SAVE and the like); the same refusal of
// an INPUT file. False after an error was raised.
bool WriteFileBytes(int n, std::string_view bytes);
// Up to count bytes from a disk file's position (fewer at its end); for a COM port up
// to count waiting characters, taken away, as bytes (above 255 as "?"). A file open for
// OUTPUT or APPEND raises "File #n is open for OUTPUT". False after an error.
bool ReadFileBytes(int n, int64_t count, std::string& bytes);
bool FileAtEnd(int n);       // EOF( ): a COM port is at its end when nothing waits
int64_t FilePosition(int n); // bytes before the position (LOC( ) - 1); COM: waiting
int64_t FileLength(int n);   // LOF( ); 256 for a COM port

// Closes file number n whatever its kind (a COM port logs its unfinished line and
// "closed"); a free entry stays free.
void CloseFileSlot(int n);
// Every number closed and both COM ports emptied: the state between runs.
void CloseAllFiles();
// The file number that has the PC file path open, 0 when none.
int FileNumberHolding(const Text& pcPath);

// ---- Room on the drives ----
// A drive holds what its size says: its files together never grow past it. A file open
// for writing is handed its room in steps (so a run of PRINT # does not count the
// drive's files each time); a write that needs the room handed out and not yet written
// takes it back, so every write that fits in the drive's free bytes is made.
// MM.INFO(FREE SPACE): the drive's size less what its files take (the bytes open files
// still buffer written out first); never below 0.
int64_t DriveFreeSpace(int drive);
// True when a file of newSize bytes may take the place of the file at pcPath (or be made
// there): its growth fits the room of the drive that holds it. Else false with
// "Not enough room on drive A: for " + name + ... raised.
bool CheckRoomForFile(const Text& pcPath, int64_t newSize, std::u16string_view name);

} // namespace tav
