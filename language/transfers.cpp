/*
 * Turns one transfer statement into file copies. CmdModemTransfer parses the direction and the
 * optional name, then passes control to Send, ReceiveOne or ReceiveMany. Each of these asks the
 * user for PC files first and remembers the chosen folder in the settings for the next requester.
 * A cancelled requester ends the statement with a console line, while a failure is raised as an
 * error. Program text is written out with CRLF line ends, and a plain file copy moves the bytes as
 * they are.
 */
#include "language/transfers.h"

#include <filesystem>
#include <vector>

#include "core/host.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/print.h"
#include "language/program_commands.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

namespace fs = std::filesystem;

const char16_t* const kAllFiles = u"All files (*.*)|*.*";

fs::path PcPath(const Text& path) { return fs::path(TextToUtf8(path)); }

// With no slash in the path, find_last_of gives npos and adding 1 wraps to 0, so the whole text
// comes back; "a/b.bas" gives "b.bas".
Text FileNameOf(const Text& path) { return path.substr(path.find_last_of(u'/') + 1); }

// The chosen file's folder, kept for the next requester (and in the settings).
void RememberFolder(const Text& chosen) {
    const size_t slash = chosen.find_last_of(u'/');
    // The slash is kept at the end because Send appends the file name directly to this folder. A
    // path without a slash leaves the old folder in place.
    if (slash != Text::npos)
        Settings.Board.LastTransferFolder = chosen.substr(0, slash + 1);
}

// A size that can't be read shows as 0 instead of raising an error, since by then the copy has
// succeeded and the figure goes into messages alone.
Text SizeText(const Text& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(PcPath(path), ec);
    return DecimalText(ec ? 0 : int64_t(size));
}

void ConsoleLine(const Text& text) { PrintLineToChannel(0, text); }

// keyword SEND [f$]: the program or a drive file to a PC file.
void Send(const Text& keyword, const Text& name, bool named) {
    Text source, fileName;
    if (named) {
        source = PicoPathToPcPath(name);
        // An empty path ends the statement just as a pending error does, so nothing below works on
        // a path that was not resolved.
        if (ErrorPending || source.empty())
            return;
        std::error_code ec;
        if (!fs::is_regular_file(PcPath(source), ec)) {
            RaiseError(u"File not found: " + name);
            return;
        }
        fileName = FileNameOf(source);
    } else {
        fileName = Host.ProgramNameInDriveA();
        if (fileName.empty()) {
            // Names offered when drive A gives none for the program. The counter goes up before it
            // is used, so the first is FILE1.DAT, and a transfer cancelled afterwards still uses
            // up its number.
            if (keyword == u"YMODEM")
                fileName = u"FILE" + DecimalText(++YmodemFileCounter) + u".DAT";
            else if (keyword == u"ZMODEM")
                fileName = u"FILE.DAT";
            else
                fileName = u"program.bas";
        }
    }
    const Text chosen = Host.ChooseFileToSave(keyword + u" SEND: where should the PC save " +
                                                  fileName + u"?",
                                              Settings.Board.LastTransferFolder + fileName,
                                              kAllFiles, {});
    // Cancelling is not an error: the statement ends normally and the folder setting stays as it
    // was.
    if (chosen.empty()) {
        ConsoleLine(keyword + u": the PC cancelled the transfer");
        return;
    }
    // A named drive file is copied byte for byte; without a name the source is the editor's
    // current text.
    const bool written = named ? CopyFileBytes(source, chosen)
                               : WriteTextFileCrlf(chosen, Host.EditorGetAllText());
    if (!written) {
        RaiseError(u"The PC could not write " + chosen);
        return;
    }
    RememberFolder(chosen);
    // Measured on the file just written, so for a program the count includes the CRLF line ends.
    const Text size = SizeText(chosen);
    ConsoleLine(keyword + u": sent " + size + u" bytes");
    Host.LogActivity(keyword + u" SEND " + fileName + u" -> PC " + chosen + u" (" + size +
                     u" bytes)");
}

// keyword RECEIVE | CRUNCH [f$]: one PC file into the program or onto a drive file.
void ReceiveOne(const Text& keyword, const Text& name, bool named, bool crunch) {
    Text target;
    if (named) {
        target = PicoPathToPcPath(name);
        if (ErrorPending || target.empty())
            return;
    }
    const Text chosen =
        OpenFileRequester(keyword + u" RECEIVE: choose the file the PC sends",
                          Settings.Board.LastTransferFolder,
                          u"MMBasic programs (*.bas)|*.bas|All files (*.*)|*.*");
    if (chosen.empty()) {
        ConsoleLine(keyword + u": the PC cancelled the transfer (nothing was changed)");
        return;
    }
    RememberFolder(chosen);
    // The text goes into program memory, or (crunched) onto the drive, which must then
    // have the room for it; a plain RECEIVE onto the drive copies the bytes unread.
    const int64_t limit = !named ? ProgramFlashBytes() : DriveSizeBytes(PathDrive(name));
    const Text limitText = !named ? ProgramFlashLimitText()
                                  : u"drive " + DriveName(PathDrive(name)) + u" holds " +
                                        DecimalText(limit) + u" bytes";
    // The size is tested before any content is read or written, so the program and the drive are
    // unchanged when this returns.
    if (!FileFitsUse(chosen, chosen, limit, limitText))
        return;
    Text text;
    // Text is needed for program memory or for crunching. A plain copy onto a drive leaves it
    // empty and goes by the file's size instead.
    if ((!named || crunch) && !ReadTextFile(chosen, text, limit)) {
        RaiseError(u"The PC could not read " + chosen);
        return;
    }
    // A negative size means the file can't be used; it is caught here so that the room check below
    // gets a real size.
    if (named && !crunch && RegularFileSize(chosen) < 0) {
        RaiseError(u"The PC could not read " + chosen);
        return;
    }
    // Comes after the limit test, which therefore applies to the file as chosen and not to its
    // crunched form.
    if (crunch)
        text = CrunchProgramText(text);
    if (!named) {
        LoadNewProgram(text, Text(), false, false, Text());
        if (ErrorPending)
            return;
        ConsoleLine(keyword + u": received " + DecimalText(Utf8SizeWithCrlf(text)) +
                    u" bytes into program memory");
        Host.LogActivity(keyword + u" RECEIVE PC " + chosen + u" -> program memory");
        Host.RefreshPicoDeviceWindow();
        return;
    }
    // The size must match what is about to be written: crunched text goes out as UTF-8 with CRLF,
    // a plain copy keeps the size of its source.
    if (!CheckRoomForFile(target, crunch ? Utf8SizeWithCrlf(text) : RegularFileSize(chosen), name))
        return;
    const bool written = crunch ? WriteTextFileCrlf(target, text) : CopyFileBytes(chosen, target);
    if (!written) {
        RaiseError(u"Cannot write " + name);
        return;
    }
    ConsoleLine(keyword + u": received " + SizeText(target) + u" bytes into " + name);
    Host.LogActivity(keyword + u" RECEIVE PC " + chosen + u" -> " + name);
    Host.RefreshPicoDeviceWindow();
}

// ZMODEM RECEIVE "*" | "dir/*": several PC files into a drive folder.
void ReceiveMany(const Text& name) {
    const Text prefix = name.substr(0, name.size() - 1);
    const std::vector<Text> chosen =
        OpenFilesRequester(u"ZMODEM RECEIVE: choose the files the PC sends",
                           Settings.Board.LastTransferFolder, kAllFiles);
    if (chosen.empty()) {
        ConsoleLine(u"ZMODEM: the PC cancelled the transfer");
        return;
    }
    RememberFolder(chosen.front());
    int64_t count = 0, total = 0;
    for (const Text& file : chosen) {
        const Text driveName = prefix + FileNameOf(file);
        const Text target = PicoPathToPcPath(driveName);
        // Room is checked file by file, since each copy takes space from the next. A failure ends
        // the batch, and files already copied stay on the drive.
        if (ErrorPending || target.empty() ||
            !CheckRoomForFile(target, RegularFileSize(file), driveName))
            return;
        if (!CopyFileBytes(file, target)) {
            RaiseError(u"Cannot write " + driveName + u" (" + DecimalText(count) +
                       u" files received before it)");
            return;
        }
        // Raised after the copy has succeeded, so the error text above counts just the files that
        // arrived before the failing one.
        ++count;
        std::error_code ec;
        const uintmax_t size = fs::file_size(PcPath(target), ec);
        total += ec ? 0 : int64_t(size);
        Host.LogActivity(u"ZMODEM RECEIVE PC " + file + u" -> " + driveName);
    }
    ConsoleLine(u"ZMODEM: received " + DecimalText(count) + u" file" + (count == 1 ? u"" : u"s") +
                u", " + DecimalText(total) + u" bytes");
    Host.RefreshPicoDeviceWindow();
}

} // namespace

void CmdModemTransfer(std::u16string_view keywordText, std::u16string_view rest) {
    const Text keyword = UpperText(keywordText);
    SetStatementText(rest);
    bool send = false, crunch = false;
    if (MatchKeyword("SEND") || MatchKeyword("S")) {
        send = true;
    } else if (MatchKeyword("CRUNCH") || MatchKeyword("C")) {
        // RECEIVE sets neither flag and is what remains when both are false.
        crunch = true;
    } else if (!MatchKeyword("RECEIVE") && !MatchKeyword("R")) {
        RaiseError(u"Expected " + keyword + u" SEND, RECEIVE or CRUNCH");
        return;
    }
    Text name;
    const bool named = !AtEndOfStatement();
    if (named)
        name = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Without a name the transfer works on the program itself, which a running program may not do
    // to itself.
    if (!named && !CommandBoxActive) {
        RaiseError(keyword + u" without a file name can only be used at the command prompt");
        return;
    }
    FlushPendingOutput();
    if (send) {
        Send(keyword, name, named);
        return;
    }
    const bool many = name == u"*" || (name.size() >= 2 && name.ends_with(u"/*"));
    if (many) {
        if (keyword != u"ZMODEM")
            RaiseError(u"Only ZMODEM RECEIVE takes \"*\"");
        else
            ReceiveMany(name);
        return;
    }
    ReceiveOne(keyword, name, named, crunch);
}

} // namespace tav
