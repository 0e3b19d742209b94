#include "language/file_numbers.h"

#include "core/host.h"
#include "core/text.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/text_file.h"
#include "hardware/com_ports.h"
#include "interpreter/expression.h"
#include "language/drives.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace tav {

FileNumberEntry FileTable[kFileNumberCount + 1];

namespace {

namespace fs = std::filesystem;

// INPUT$ refuses longer reads, as SPACE$ refuses longer strings.
constexpr int64_t kMaxInputCount = 1000000;
// A file that grows is handed at least this much room at a time (less when the drive
// has less).
constexpr int64_t kRoomStep = 16384;


FileNumberEntry& Entry(int n) { return FileTable[n]; }

bool IsDisk(int n) { return n >= 1 && n <= kFileNumberCount && Entry(n).kind == kFileDisk; }

// Readies the stream of a disk entry for a read or a write: a C stream must be
// repositioned between a write and a read in either order.
void TurnTo(FileNumberEntry& e, bool write) {
    if (e.lastWasWrite != write) {
        fseeko(e.file, 0, SEEK_CUR);
        e.lastWasWrite = write;
    }
    if (!write)
        clearerr(e.file);
}

// The reads of a file open for OUTPUT or APPEND are refused.
bool CheckReadable(int n) {
    if (Entry(n).mode == kModeOutput || Entry(n).mode == kModeAppend) {
        RaiseError(u"File #" + DecimalText(n) + u" is open for OUTPUT");
        return false;
    }
    return true;
}

bool CheckWritable(int n) {
    if (Entry(n).mode == kModeInput) {
        RaiseError(u"File #" + DecimalText(n) + u" is open for INPUT");
        return false;
    }
    return true;
}

// "COM1", "com2:" and "COM1:9600,8N1" name ports (anything after the colon ignored);
// "COM3" and "COM12" are file names. 0 for a file name.
int ComPortOfName(std::u16string_view name) {
    const Text u = UpperText(TrimSpaces(name));
    if (u.size() < 4 || u.compare(0, 3, u"COM") != 0 || (u[3] != u'1' && u[3] != u'2'))
        return 0;
    if (u.size() > 4 && u[4] != u':')
        return 0;
    return u[3] - u'0';
}

// The C stream for a file of the given mode; nullptr when it cannot be opened. Only
// plain files are opened: a folder, a device or a pipe in the drive is refused.
std::FILE* OpenStream(const Text& path, int mode) {
    std::error_code ec;
    const fs::path p(TextToUtf8(path));
    const fs::file_status st = fs::status(p, ec);
    const bool exists = fs::exists(st);
    if (exists && !fs::is_regular_file(st))
        return nullptr;
    const std::string name = p.string();
    switch (mode) {
    case kModeInput: return exists ? std::fopen(name.c_str(), "rb") : nullptr;
    case kModeOutput: return std::fopen(name.c_str(), "wb");
    default: {
        std::FILE* f = exists ? std::fopen(name.c_str(), "r+b") : std::fopen(name.c_str(), "w+b");
        if (f && mode == kModeAppend)
            fseeko(f, 0, SEEK_END);
        return f;
    }
    }
}

// OPEN "COMn" AS GPS [, timezone [, x]]: the cursor after GPS.
void OpenGps(int port) {
    double zone = 0;
    if (AcceptToken(",")) {
        if (PeekNextCode() != u',')
            zone = EvaluateNumber();
        if (!ErrorPending && AcceptToken(","))
            EvaluateNumber(); // a setting of the real board's GPS module
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (zone < -12 || zone > 14) {
        RaiseError(u"OPEN ... AS GPS: the time zone is -12 to 14");
        return;
    }
    if (ComOwnerFile[port] || GpsComPort) {
        RaiseError(u"COM" + DecimalText(port) + u" is already open");
        return;
    }
    GpsComPort = port;
    GpsTimeZone = zone;
    Host.LogActivity(u"OPEN COM" + DecimalText(port) + u" AS GPS: the GPS window is the receiver");
    RefreshGpsStatus();
}

void OpenComPort(int port, int n, std::u16string_view name) {
    if (ComOwnerFile[port] || GpsComPort == port) {
        RaiseError(u"COM" + DecimalText(port) + u" is already open");
        return;
    }
    ComOwnerFile[port] = n;
    ComReceiveText[port].clear();
    ComTransmitText[port].clear();
    FileNumberEntry& e = Entry(n);
    e = FileNumberEntry();
    e.kind = kFileCom;
    e.port = port;
    SerialTerminalLog(port, u"*", u"opened as #" + DecimalText(n) + u"   (" + Text(TrimSpaces(name)) + u")");
    Host.ShowSerialTerminalWindow(1);
}

void OpenDiskFile(const Text& name, int mode, int n) {
    const Text path = PicoPathToPcPath(name);
    if (ErrorPending)
        return;
    std::FILE* f = OpenStream(path, mode);
    if (!f) {
        RaiseError(mode == kModeInput ? u"File not found: " + name : u"Cannot open " + name);
        return;
    }
    FileNumberEntry& e = Entry(n);
    e = FileNumberEntry();
    e.kind = kFileDisk;
    e.file = f;
    e.path = path;
    e.mode = mode;
    e.drive = PathDrive(name);
    e.room = FileLength(n);
}

Text RoomMessage(int drive, const Text& what, int64_t growth, int64_t left) {
    return u"Not enough room on drive " + DriveName(drive) + u" for " + what + u" (" +
           DecimalText(growth) + u" more bytes, " + DecimalText(left) + u" free)";
}

// The bytes the open files of a drive still hold in their buffers are written out, so
// the drive's folder shows every file at its length.
void FlushDriveFiles(int drive) {
    for (int n = 1; n <= kFileNumberCount; ++n)
        if (IsDisk(n) && Entry(n).drive == drive && Entry(n).lastWasWrite)
            std::fflush(Entry(n).file);
}

// The room the other open files of a drive hold and have not written yet.
int64_t RoomHeldByOpenFiles(int drive, int except) {
    int64_t held = 0;
    for (int n = 1; n <= kFileNumberCount; ++n)
        if (n != except && IsDisk(n) && Entry(n).mode != kModeInput && Entry(n).drive == drive)
            held += std::max<int64_t>(0, Entry(n).room - FileLength(n));
    return held;
}

// The drive's size less what its files take and the room the open files other than
// except hold and have not written yet; never below 0.
int64_t RoomLeft(int drive, int except) {
    FlushDriveFiles(drive);
    return std::max<int64_t>(
        0, DriveSizeBytes(drive) - DriveUsedBytes(drive) - RoomHeldByOpenFiles(drive, except));
}

// The room for growth more bytes on a drive, as RoomLeft gives it. The room handed to
// the other open files ahead of their writes only spares them a count of the drive's
// files: when growth does not fit beside it, they give it back (each to its length), so
// a write that fits in the drive's free bytes is never refused and a refusal names those
// free bytes.
int64_t RoomFor(int drive, int except, int64_t growth) {
    const int64_t left = RoomLeft(drive, except);
    if (growth <= left || RoomHeldByOpenFiles(drive, except) == 0)
        return left;
    for (int n = 1; n <= kFileNumberCount; ++n)
        if (n != except && IsDisk(n) && Entry(n).mode != kModeInput && Entry(n).drive == drive)
            Entry(n).room = FileLength(n);
    return RoomLeft(drive, except);
}

// Makes room for disk file n to reach end bytes; false with an error raised when the
// drive lacks it. what names the file in the message.
bool GrowRoom(int n, int64_t end, const Text& what) {
    FileNumberEntry& e = Entry(n);
    // Within the room handed out (the common case) the drive is not asked at all.
    if (end <= e.room)
        return true;
    const int64_t length = FileLength(n);
    if (end <= length) {
        e.room = length;
        return true;
    }
    const int64_t growth = end - length;
    const int64_t left = RoomFor(e.drive, n, growth);
    if (growth > left) {
        RaiseError(RoomMessage(e.drive, what, growth, left));
        return false;
    }
    e.room = end + std::min(left - growth, kRoomStep);
    return true;
}

// The first count characters waiting on a port (fewer when fewer wait), taken away.
Text TakeComCharacters(int port, int64_t count) {
    Text& waiting = ComReceiveText[port];
    const size_t take = count < 1 ? 0 : std::min(size_t(count), waiting.size());
    Text taken = waiting.substr(0, take);
    waiting.erase(0, take);
    return taken;
}

// "(" [count ","] file number ")" of the file functions; 0 after an error.
int ReadFunctionArguments(bool withCount, int64_t& count) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return 0;
    }
    if (withCount) {
        count = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return 0;
        if (!AcceptToken(",")) {
            RaiseError(u"Expected , and the file number");
            return 0;
        }
    }
    const int n = CheckFileOpen();
    if (ErrorPending)
        return 0;
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return 0;
    }
    return n;
}

} // namespace

// ---- Parsing ----

int ParseFileNumber() {
    AcceptToken("#");
    const double x = EvaluateNumber();
    if (ErrorPending)
        return 0;
    const int64_t n = RoundToInt64(x);
    if (n < 1 || n > kFileNumberCount) {
        RaiseError(u"File number must be 1 to 10");
        return 0;
    }
    return int(n);
}

int CheckFileOpen() {
    const int n = ParseFileNumber();
    if (!n)
        return 0;
    if (Entry(n).kind == kFileFree) {
        RaiseError(u"File number #" + DecimalText(n) + u" is not open");
        return 0;
    }
    return n;
}

// ---- Statements ----

// OPEN f$ FOR INPUT|OUTPUT|APPEND|RANDOM AS [#]n | OPEN port$ AS [#]n | OPEN port$ AS GPS ...
void CmdOpen(std::u16string_view rest) {
    SetStatementText(rest);
    const Text name = EvaluateString();
    if (ErrorPending)
        return;
    const int port = ComPortOfName(name);
    int mode = 0;
    if (!port) {
        if (!MatchKeyword("FOR")) {
            RaiseError(u"Expected FOR INPUT, OUTPUT, APPEND or RANDOM");
            return;
        }
        if (MatchKeyword("INPUT"))
            mode = kModeInput;
        else if (MatchKeyword("OUTPUT"))
            mode = kModeOutput;
        else if (MatchKeyword("APPEND"))
            mode = kModeAppend;
        else if (MatchKeyword("RANDOM"))
            mode = kModeRandom;
        else {
            RaiseError(u"Expected INPUT, OUTPUT, APPEND or RANDOM");
            return;
        }
    }
    if (!MatchKeyword("AS")) {
        RaiseError(u"Expected AS #n");
        return;
    }
    if (port && MatchKeyword("GPS")) {
        OpenGps(port);
        return;
    }
    const int n = ParseFileNumber();
    if (!n)
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Entry(n).kind != kFileFree) {
        RaiseError(u"File number #" + DecimalText(n) + u" is already open");
        return;
    }
    if (port)
        OpenComPort(port, n, name);
    else
        OpenDiskFile(name, mode, n);
}

// CLOSE [#]n [, [#]n ...] | CLOSE GPS
void CmdClose(std::u16string_view rest) {
    SetStatementText(rest);
    if (MatchKeyword("GPS")) {
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (!GpsComPort) {
            RaiseError(u"GPS not activated");
            return;
        }
        GpsComPort = 0;
        GpsTimeZone = 0;
        RefreshGpsStatus();
        return;
    }
    if (AtEndOfStatement()) {
        RaiseError(u"CLOSE needs a file number, e.g. CLOSE #1");
        return;
    }
    do {
        const int n = CheckFileOpen();
        if (!n)
            return;
        // The last buffered bytes are written now: a failure must not pass unseen.
        const bool written = !IsDisk(n) || std::fflush(Entry(n).file) == 0;
        CloseFileSlot(n);
        if (!written) {
            RaiseError(u"Cannot write to file #" + DecimalText(n));
            return;
        }
    } while (AcceptToken(","));
    ExpectEndOfStatement();
}

// FLUSH [#]n
void CmdFlush(std::u16string_view rest) {
    SetStatementText(rest);
    const int n = CheckFileOpen();
    if (!n)
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Entry(n).kind == kFileCom)
        FlushComOutput(Entry(n).port);
    else if (std::fflush(Entry(n).file) != 0)
        RaiseError(u"Cannot write to file #" + DecimalText(n));
}

// SEEK [#]n, position
void CmdSeek(std::u16string_view rest) {
    SetStatementText(rest);
    const int n = CheckFileOpen();
    if (!n)
        return;
    if (!AcceptToken(",")) {
        RaiseError(u"Expected ,");
        return;
    }
    int64_t position = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (Entry(n).kind == kFileCom) {
        RaiseError(u"SEEK only works on files");
        return;
    }
    if (position < 1)
        position = 1;
    FileNumberEntry& e = Entry(n);
    // A position past the end of a file open for writing is where the next write makes
    // the file reach: it must lie within the drive's room. (An INPUT file only reads
    // the end of the file there.)
    if (e.mode != kModeInput && position - 1 > e.room && position - 1 > FileLength(n)) {
        const int64_t length = FileLength(n);
        const int64_t left = RoomFor(e.drive, n, position - 1 - length);
        if (position - 1 - length > left) {
            RaiseError(u"SEEK #" + DecimalText(n) + u", " + DecimalText(position) +
                       u" is past the room on drive " + DriveName(e.drive) + u" (" +
                       DecimalText(left) + u" bytes free)");
            return;
        }
    }
    if (fseeko(e.file, off_t(position - 1), SEEK_SET) != 0) {
        RaiseError(u"Cannot seek to " + DecimalText(position) + u" in file #" + DecimalText(n));
        return;
    }
    clearerr(e.file);
}

// ---- Functions ----

void FileFunctions(std::u16string_view name, Value& result) {
    InitValue(result, 0);
    const bool isInput = name == u"INPUT$";
    int64_t count = 0;
    const int n = ReadFunctionArguments(isInput, count);
    if (!n)
        return;
    if (isInput) {
        if (count > kMaxInputCount) {
            RaiseError(u"INPUT$: the count must not exceed 1000000 characters");
            return;
        }
        if (Entry(n).kind == kFileCom) {
            // The characters come back as the terminal sent them.
            MoveStringValue(result, TakeComCharacters(Entry(n).port, count));
            return;
        }
        std::string bytes;
        if (ReadFileBytes(n, count, bytes))
            MoveStringValue(result, Latin1ToText(bytes));
        return;
    }
    if (name == u"EOF")
        InitValue(result, FileAtEnd(n) ? 1 : 0);
    else if (name == u"LOC")
        InitValue(result, double(FilePosition(n) + (Entry(n).kind == kFileDisk ? 1 : 0)));
    else
        InitValue(result, double(FileLength(n)));
}

// ---- Operations on an open entry ----

int FileKind(int n) { return n >= 1 && n <= kFileNumberCount ? Entry(n).kind : kFileFree; }

int FileMode(int n) { return IsDisk(n) ? Entry(n).mode : 0; }

Text ReadFileLine(int n, int& noLine) {
    noLine = 0;
    FileNumberEntry& e = Entry(n);
    if (e.kind == kFileCom) {
        Text& waiting = ComReceiveText[e.port];
        const size_t cr = waiting.find(u'\r');
        const size_t lf = waiting.find(u'\n');
        const size_t end = std::min(cr, lf);
        if (end == Text::npos) {
            noLine = 1;
            return Text();
        }
        Text line = waiting.substr(0, end);
        waiting.erase(0, end + (end == cr && lf == cr + 1 ? 2 : 1));
        return line;
    }
    if (!CheckReadable(n))
        return Text();
    TurnTo(e, false);
    int c = getc_unlocked(e.file);
    if (c == EOF) {
        RaiseError(u"Reading past the end of file #" + DecimalText(n));
        return Text();
    }
    std::string bytes;
    while (c != EOF && c != '\r' && c != '\n') {
        bytes.push_back(char(c));
        c = getc_unlocked(e.file);
    }
    if (c == '\r') {
        const int next = getc_unlocked(e.file);
        if (next != '\n' && next != EOF)
            ungetc(next, e.file);
    }
    return Latin1ToText(bytes);
}

void WriteFileText(int n, std::u16string_view text) {
    const FileNumberEntry& e = Entry(n);
    if (e.kind == kFileCom)
        ComPortWrite(e.port, text);
    else if (e.kind == kFileDisk)
        WriteFileBytes(n, EncodeLatin1(text));
}

bool WriteFileBytes(int n, std::string_view bytes) {
    if (!IsDisk(n) || !CheckWritable(n))
        return false;
    FileNumberEntry& e = Entry(n);
    if (!bytes.empty() &&
        !GrowRoom(n, FilePosition(n) + int64_t(bytes.size()), u"file #" + DecimalText(n)))
        return false;
    TurnTo(e, true);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), e.file) != bytes.size()) {
        RaiseError(u"Cannot write to file #" + DecimalText(n));
        return false;
    }
    return true;
}

bool ReadFileBytes(int n, int64_t count, std::string& bytes) {
    bytes.clear();
    FileNumberEntry& e = Entry(n);
    if (e.kind == kFileCom) {
        bytes = EncodeLatin1(TakeComCharacters(e.port, count));
        return true;
    }
    if (e.kind != kFileDisk || !CheckReadable(n))
        return false;
    if (count <= 0)
        return true;
    TurnTo(e, false);
    const int64_t left = FileLength(n) - FilePosition(n);
    bytes.resize(size_t(std::max<int64_t>(0, std::min(count, left))));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), e.file));
    return true;
}

bool FileAtEnd(int n) {
    const FileNumberEntry& e = Entry(n);
    if (e.kind == kFileCom)
        return ComReceiveText[e.port].empty();
    return FilePosition(n) >= FileLength(n);
}

int64_t FilePosition(int n) {
    const FileNumberEntry& e = Entry(n);
    if (e.kind == kFileCom)
        return int64_t(ComReceiveText[e.port].size());
    const off_t at = ftello(e.file);
    return at < 0 ? 0 : int64_t(at);
}

int64_t FileLength(int n) {
    FileNumberEntry& e = Entry(n);
    if (e.kind == kFileCom)
        return 256;
    // Bytes still in the stream's buffer count: they are written out first.
    if (e.lastWasWrite)
        std::fflush(e.file);
    struct stat st {};
    if (fstat(fileno(e.file), &st) != 0)
        return 0;
    return int64_t(st.st_size);
}

void CloseFileSlot(int n) {
    if (n < 1 || n > kFileNumberCount)
        return;
    FileNumberEntry& e = Entry(n);
    if (e.kind == kFileDisk && e.file) {
        std::fclose(e.file);
    } else if (e.kind == kFileCom) {
        FlushComOutput(e.port);
        SerialTerminalLog(e.port, u"*", u"closed");
        ComOwnerFile[e.port] = 0;
    }
    e = FileNumberEntry();
}

void CloseAllFiles() {
    for (int n = 1; n <= kFileNumberCount; ++n)
        CloseFileSlot(n);
    ResetComPorts();
}

int FileNumberHolding(const Text& pcPath) {
    std::error_code ec;
    const fs::path p(TextToUtf8(pcPath));
    for (int n = 1; n <= kFileNumberCount; ++n) {
        if (Entry(n).kind == kFileDisk && fs::equivalent(p, fs::path(TextToUtf8(Entry(n).path)), ec))
            return n;
    }
    return 0;
}

int64_t DriveFreeSpace(int drive) {
    FlushDriveFiles(drive);
    return std::max<int64_t>(0, DriveSizeBytes(drive) - DriveUsedBytes(drive));
}

bool CheckRoomForFile(const Text& pcPath, int64_t newSize, std::u16string_view name) {
    const int drive = DriveOfPcPath(pcPath);
    if (drive < 0)
        return true;
    const int64_t growth = newSize - std::max<int64_t>(0, RegularFileSize(pcPath));
    if (growth <= 0)
        return true;
    const int64_t left = RoomFor(drive, 0, growth);
    if (growth > left) {
        RaiseError(RoomMessage(drive, Text(name), growth, left));
        return false;
    }
    return true;
}

} // namespace tav
