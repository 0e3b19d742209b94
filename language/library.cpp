/*
 * Carries out the LIBRARY statements on LibraryText, the copy in memory, and writes it to disk
 * after a change. CmdLibrary hands the statement text to the shared parser and picks a routine by
 * its first word; that routine reads the rest from the parser's cursor. The changing commands
 * build and check the new text first, then set LibraryText, call SaveLibraryFile, and refresh the
 * device window. Failures are reported through RaiseError and ErrorPending, so ErrorPending has to
 * be tested after parsing and after saving.
 */
#include "language/library.h"

#include <filesystem>

#include "core/host.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "core/text_file.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/print.h"
#include "language/program_commands.h"

namespace tav {

namespace {

Text Lines(std::u16string_view text) { return DecimalText(CountTextLines(text)); }

// A new library needs slot 3; one that exists can always grow or be replaced.
bool Slot3Free() {
    // With an error code passed in, a failing file check does not throw; it counts as no file
    // there.
    std::error_code ec;
    if (LibraryText.empty() &&
        std::filesystem::is_regular_file(TextToUtf8(FlashSlotFileName(3)), ec)) {
        RaiseError(u"The library needs flash slot 3, which is in use (FLASH ERASE 3 first)");
        return false;
    }
    return true;
}

// The library lives in flash slot 3: what the slot cannot hold is refused.
bool LibraryFitsSlot(const Text& library) {
    // Measured as UTF-8 with CRLF line ends, the form in which SaveLibraryFile writes it, not as
    // the number of characters in memory.
    const int64_t size = Utf8SizeWithCrlf(library);
    if (size <= kFlashSlotBytes)
        return true;
    RaiseError(TooLargeText(u"The library", size, FlashSlotLimitText()));
    return false;
}

// LIBRARY SAVE: the program in the editor moves into the library.
void LibrarySave() {
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!CommandBoxActive) {
        RaiseError(u"LIBRARY SAVE can only be used at the command prompt");
        return;
    }
    const Text added = CrunchProgramText(Host.EditorGetAllText());
    if (added.empty()) {
        RaiseError(u"There is no program to add to the library");
        return;
    }
    // The combined size is tested, not just the added part. Both refusals come before the question
    // about unsaved changes, so the user is not asked about a command that cannot succeed.
    if (!Slot3Free() || !LibraryFitsSlot(LibraryText + added))
        return;
    if (!Host.ConfirmSaveChanges()) {
        FlushPendingOutput();
        PrintLineToChannel(0, u"LIBRARY SAVE cancelled");
        return;
    }
    LibraryText += added;
    SaveLibraryFile();
    // The editor is cleared further down, after the library has been written; if the write fails,
    // the program is still in the editor.
    if (ErrorPending)
        return;
    Host.ClearProgram();
    FlushPendingOutput();
    PrintLineToChannel(0, u"Library: " + Lines(LibraryText) + u" lines");
    Host.LogActivity(u"LIBRARY SAVE (" + Lines(added) + u" lines added)");
    Host.RefreshPicoDeviceWindow();
}

void LibraryDelete() {
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // The text must be emptied before the save, because empty text is what makes SaveLibraryFile
    // remove the file.
    LibraryText.clear();
    SaveLibraryFile();
    Host.LogActivity(u"LIBRARY DELETE");
    Host.RefreshPicoDeviceWindow();
}

// LIBRARY LIST [ALL] [#f]
void LibraryList() {
    // The result is not used: the whole library is listed with or without ALL.
    MatchKeyword("ALL");
    int channel = 0;
    if (PeekNextCode() == u'#') {
        channel = CheckFileOpen();
        if (ErrorPending)
            return;
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (LibraryText.empty()) {
        FlushPendingOutput();
        PrintLineToChannel(channel, u"The library is empty");
        return;
    }
    PrintTextLines(channel, LibraryText);
}

// LIBRARY LOAD f$ [, f$ ...]: the library replaced by the named files, crunched.
void LibraryLoad() {
    // The files are collected here, so an error in a later name leaves the installed library as it
    // was.
    Text library;
    do {
        // In a do-while, continue goes to the loop condition, so a comma is still needed before
        // the next name.
        if (MatchKeyword("O") || MatchKeyword("RAM"))
            continue;
        Text fullName, pcPath, text;
        const Text name = EvaluateString();
        if (ErrorPending)
            return;
        fullName = AddBasExtension(name);
        pcPath = PicoPathToPcPath(fullName);
        if (ErrorPending || pcPath.empty() ||
            !FileFitsUse(pcPath, fullName, kFlashSlotBytes, FlashSlotLimitText()))
            return;
        if (!ReadTextFile(pcPath, text, kFlashSlotBytes)) {
            RaiseError(u"File not found: " + name);
            return;
        }
        library += CrunchProgramText(text);
    } while (AcceptToken(","));
    ExpectEndOfStatement();
    // An unchanged library ends the command here. This also lets a program load its own library:
    // after the restart below it reaches the same statement again, finds equal text and carries on
    // instead of restarting for ever.
    if (ErrorPending || library == LibraryText || !LibraryFitsSlot(library))
        return;
    if (!Slot3Free())
        return;
    LibraryText = library;
    SaveLibraryFile();
    if (ErrorPending)
        return;
    Host.LogActivity(u"LIBRARY LOAD (" + Lines(LibraryText) + u" lines)");
    // At the command prompt, or with no run active, there is nothing to restart.
    if (!CommandBoxActive && RunState != kStopped) {
        // The running program starts again on top of the new library.
        FlushPendingOutput();
        PrintLineToChannel(0, u"Library installed: the program starts again");
        EndRun(u"Library installed");
        PendingAction = kActionRestartRun;
        PendingActionArg = 0;
        NextRunCommandLine = MmCmdLine;
    }
    Host.RefreshPicoDeviceWindow();
}

// LIBRARY DISK SAVE f$ | DISK LOAD f$
void LibraryDisk() {
    const bool save = MatchKeyword("SAVE");
    if (!save && !MatchKeyword("LOAD")) {
        RaiseError(u"Expected LIBRARY DISK SAVE or LIBRARY DISK LOAD");
        return;
    }
    const Text name = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (save) {
        if (LibraryText.empty()) {
            RaiseError(u"The library is empty");
            return;
        }
        const Text pcPath = PicoPathToPcPath(name);
        if (ErrorPending || pcPath.empty() ||
            !CheckRoomForFile(pcPath, Utf8SizeWithCrlf(LibraryText), name))
            return;
        if (!WriteTextFileCrlf(pcPath, LibraryText)) {
            RaiseError(u"Cannot write " + name);
            return;
        }
        Host.LogActivity(u"LIBRARY DISK SAVE " + name);
    } else {
        // Tested before the file is looked at, so an occupied slot is reported first.
        if (!Slot3Free())
            return;
        const Text pcPath = PicoPathToPcPath(name);
        if (ErrorPending || pcPath.empty() ||
            !FileFitsUse(pcPath, name, kFlashSlotBytes, FlashSlotLimitText()))
            return;
        Text text;
        if (!ReadTextFile(pcPath, text, kFlashSlotBytes)) {
            RaiseError(u"File not found: " + name);
            return;
        }
        // The file is read under the slot limit, and the crunched text is measured again before it
        // replaces the old library.
        const Text crunched = CrunchProgramText(text);
        if (!LibraryFitsSlot(crunched))
            return;
        LibraryText = crunched;
        SaveLibraryFile();
        if (ErrorPending)
            return;
        Host.LogActivity(u"LIBRARY DISK LOAD " + name);
    }
    Host.RefreshPicoDeviceWindow();
}

} // namespace

void SaveLibraryFile() {
    const Text path = LibraryFilePath();
    if (LibraryText.empty()) {
        std::error_code ec;
        // A file that is already gone is no error here; the error code also keeps remove from
        // throwing.
        std::filesystem::remove(TextToUtf8(path), ec);
        return;
    }
    if (!WriteTextFileCrlf(path, LibraryText))
        RaiseError(u"Cannot write the library");
}

void CmdLibrary(std::u16string_view rest) {
    // Must come first: the MatchKeyword calls below read from the text set here.
    SetStatementText(rest);
    if (MatchKeyword("SAVE"))
        LibrarySave();
    else if (MatchKeyword("DELETE"))
        LibraryDelete();
    else if (MatchKeyword("LIST"))
        LibraryList();
    else if (MatchKeyword("DISK"))
        LibraryDisk();
    else if (MatchKeyword("LOAD"))
        LibraryLoad();
    else
        RaiseError(u"Expected LIBRARY SAVE, DELETE, LIST, LOAD or DISK SAVE / LOAD");
}

} // namespace tav
