/*
 * Keeps programs in numbered slot files, carries out the FLASH commands on them and can blank the
 * whole simulated board. CmdFlash picks the subcommand, and its helper reads the rest of the
 * statement and checks it before a slot file is touched; failures are raised with RaiseError and
 * tested through ErrorPending. While LibraryText holds text, slot 3 belongs to the library, and
 * the commands that name one slot refuse it. FlashNuke is reached without a statement: it asks the
 * user and then clears slots, library, drive A: and settings in a fixed order.
 */
#include "language/flash_slots.h"

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>

#include "core/host.h"
#include "wifi/wifi.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/library.h"
#include "language/print.h"
#include "language/program_commands.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

namespace fs = std::filesystem;

fs::path PcPath(const Text& path) { return fs::path(TextToUtf8(path)); }

bool FileExists(const Text& path) {
    std::error_code ec;
    return fs::is_regular_file(PcPath(path), ec);
}

bool LibraryInUse() { return !LibraryText.empty(); }

// Erasing an empty slot is fine: a missing file is no error to fs::remove, and ec keeps other
// failures from throwing.
void RemoveSlotFile(int slot) {
    std::error_code ec;
    fs::remove(PcPath(FlashSlotFileName(slot)), ec);
}

// The text up to the first line end.
Text FirstLine(const Text& text) { return text.substr(0, text.find(u'\n')); }

// The program in a slot; false with "Flash slot n is empty" (or too large) raised.
bool ReadSlotFile(int slot, Text& text) {
    bool tooLarge = false;
    // One false result covers several failures; tooLarge tells a file over kFlashSlotBytes from
    // the rest, which are reported as empty.
    if (ReadTextFile(FlashSlotFileName(slot), text, kFlashSlotBytes, &tooLarge))
        return true;
    const Text name = u"Flash slot " + DecimalText(slot);
    if (tooLarge)
        RaiseError(TooLargeText(name, RegularFileSize(FlashSlotFileName(slot)), FlashSlotLimitText()));
    else
        RaiseError(name + u" is empty");
    return false;
}

// FLASH LIST [#f,] [n [, ALL]]
void FlashList() {
    int channel = 0;
    if (PeekNextCode() == u'#') {
        channel = CheckFileOpen();
        if (ErrorPending)
            return;
        // The comma may be missing, so FLASH LIST #1 alone writes the summary of the slots to that
        // file.
        AcceptToken(",");
    }
    if (AtEndOfStatement()) {
        FlushPendingOutput();
        for (int n = 1; n <= kFlashSlotCount; ++n) {
            const Text slot = u"Slot " + DecimalText(n);
            Text text;
            bool tooLarge = false;
            // Tested before the file is read, so slot 3 shows the library whatever its slot file
            // holds.
            if (n == 3 && LibraryInUse())
                PrintLineToChannel(channel, u"Slot 3 in use: the library");
            else if (!ReadTextFile(FlashSlotFileName(n), text, kFlashSlotBytes, &tooLarge))
                PrintLineToChannel(channel, slot + (tooLarge ? u" in use: too large to read"
                                                             : u" available"));
            else
                PrintLineToChannel(channel, slot + u" in use: \"" + FirstLine(text) + u"\"");
        }
        return;
    }
    const int slot = ParseFlashSlot();
    // ALL is accepted but changes nothing: the program is printed whole with or without it.
    if (!ErrorPending && AcceptToken(",") && !MatchKeyword("ALL"))
        RaiseError(u"Syntax error near '" + RestOfStatement() + u"'");
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (slot == 3 && LibraryInUse()) {
        RaiseError(u"Slot 3 holds the library (use LIBRARY LIST)");
        return;
    }
    Text text;
    if (!ReadSlotFile(slot, text))
        return;
    PrintTextLines(channel, text);
    Host.RefreshPicoDeviceWindow();
}

// FLASH ERASE n | ERASE ALL
void FlashErase() {
    if (MatchKeyword("ALL")) {
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        // Takes the file of slot 3 as well, without the library test that the single form makes;
        // LibraryText is not changed here.
        for (int n = 1; n <= kFlashSlotCount; ++n)
            RemoveSlotFile(n);
        Host.LogActivity(u"FLASH ERASE ALL");
        Host.RefreshPicoDeviceWindow();
        return;
    }
    // After an error slot is 0, which names no slot, so ErrorPending has to be tested before slot
    // is used.
    const int slot = ParseFlashSlot();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (slot == 3 && LibraryInUse()) {
        RaiseError(u"Slot 3 holds the library (LIBRARY DELETE frees it)");
        return;
    }
    RemoveSlotFile(slot);
    Host.LogActivity(u"FLASH ERASE " + DecimalText(slot));
    Host.RefreshPicoDeviceWindow();
}

// FLASH SAVE n | FLASH OVERWRITE n
void FlashSave(bool overwrite) {
    const int slot = ParseFlashSlot();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const Text n = DecimalText(slot);
    if (slot == 3 && LibraryInUse()) {
        RaiseError(u"Slot 3 holds the library (LIBRARY DELETE frees it)");
        return;
    }
    const Text path = FlashSlotFileName(slot);
    if (!overwrite && FileExists(path)) {
        RaiseError(u"Flash slot " + n + u" is already in use (FLASH OVERWRITE " + n +
                   u" or FLASH ERASE " + n + u" first)");
        return;
    }
    const Text text = Host.EditorGetAllText();
    if (text.find_first_not_of(u" \r\n") == Text::npos) {
        RaiseError(u"There is no program to save");
        return;
    }
    // What a slot could not give back is not saved into it.
    const int64_t size = Utf8SizeWithCrlf(text);
    // Measured as it will be written, with two bytes for a line end: "A" and "B" on two ended
    // lines make 1 + 2 + 1 + 2 = 6 bytes. A program of exactly kFlashSlotBytes still fits.
    if (size > kFlashSlotBytes) {
        RaiseError(TooLargeText(u"The program", size, FlashSlotLimitText()));
        return;
    }
    if (!WriteTextFileCrlf(path, text)) {
        RaiseError(u"Cannot write flash slot " + n);
        return;
    }
    Host.LogActivity(Text(overwrite ? u"FLASH OVERWRITE " : u"FLASH SAVE ") + n + u" (" +
                     DecimalText(Utf8SizeWithCrlf(text)) + u" bytes)");
    Host.RefreshPicoDeviceWindow();
}

// FLASH LOAD n | RUN n | CHAIN n (LOAD IMAGE belongs to the display)
void FlashLoad(const Text& word) {
    if (word == u"LOAD" && MatchKeyword("IMAGE")) {
        CmdFlashLoadImage();
        return;
    }
    const int slot = ParseFlashSlot();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (word == u"LOAD" && !CommandBoxActive) {
        RaiseError(u"Invalid in a program: use FLASH RUN or FLASH CHAIN");
        return;
    }
    if (slot == 3 && LibraryInUse()) {
        RaiseError(u"Slot 3 holds the library");
        return;
    }
    Text text;
    if (!ReadSlotFile(slot, text))
        return;
    // The two flags are false, false for LOAD, true, false for RUN and true, true for CHAIN.
    LoadNewProgram(text, Text(), word != u"LOAD", word == u"CHAIN", Text());
    if (!ErrorPending)
        Host.LogActivity(u"FLASH " + word + u" " + DecimalText(slot));
    Host.RefreshPicoDeviceWindow();
}

// FLASH DISK LOAD n, f$ [, O | OVERWRITE]
void FlashDiskLoad() {
    if (!MatchKeyword("LOAD")) {
        RaiseError(u"Expected FLASH DISK LOAD n, file$");
        return;
    }
    const int slot = ParseFlashSlot();
    if (ErrorPending)
        return;
    if (!AcceptToken(",") || AtEndOfStatement()) {
        RaiseError(u"Expected , and the file name");
        return;
    }
    const Text name = EvaluateString();
    bool overwrite = false;
    if (!ErrorPending && AcceptToken(",")) {
        if (MatchKeyword("OVERWRITE") || MatchKeyword("O"))
            overwrite = true;
        else
            RaiseError(u"Expected O or OVERWRITE");
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const Text source = PicoPathToPcPath(name);
    if (ErrorPending || source.empty())
        return;
    if (!FileExists(source)) {
        RaiseError(u"File not found: " + name);
        return;
    }
    // The limit is the one ReadSlotFile uses, so a file copied in is not refused later as too
    // large.
    if (!FileFitsUse(source, name, kFlashSlotBytes, FlashSlotLimitText()))
        return;
    const Text n = DecimalText(slot);
    if (FlashSlotInUse(slot) && !overwrite) {
        RaiseError(u"Flash slot " + n + u" is already in use (add ,O to overwrite it)");
        return;
    }
    // FlashSlotInUse also answers 1 for slot 3 with a library, and ,O passes that test; this one
    // makes sure that ,O cannot replace the library.
    if (slot == 3 && LibraryInUse()) {
        RaiseError(u"Slot 3 holds the library (LIBRARY DELETE frees it)");
        return;
    }
    // Copies the file's bytes as they are; FLASH SAVE instead writes text with CRLF line ends.
    if (!CopyFileBytes(source, FlashSlotFileName(slot))) {
        RaiseError(u"Cannot write flash slot " + n);
        return;
    }
    Host.LogActivity(u"FLASH DISK LOAD " + n + u", " + name);
    Host.RefreshPicoDeviceWindow();
}

// True when folder is a filesystem root or the user's home folder: Flash_Nuke never
// empties one of those, whatever drive A: was set to.
bool ProtectedFolder(const Text& folder) {
    std::error_code ec;
    // Resolves links and "..", so a folder that reaches the root or home by another spelling is
    // recognised. A path that cannot be resolved counts as protected, the side on which nothing is
    // deleted.
    const fs::path path = fs::weakly_canonical(PcPath(folder), ec);
    if (ec || path.empty() || path == path.root_path())
        return true;
    if (const char* home = std::getenv("HOME")) {
        const fs::path homePath = fs::weakly_canonical(fs::path(home), ec);
        // Only the home folder itself matches; a folder inside it does not, so a drive kept there
        // can be emptied. Without HOME the root test stands alone.
        if (!ec && homePath == path)
            return true;
    }
    return false;
}

// Deletes every entry of folder (links as links, never followed); the count of entries
// met, including any that could not be deleted and stay.
int EmptyFolder(const Text& folder) {
    int items = 0;
    std::error_code ec;
    fs::directory_iterator it(PcPath(folder), ec), end;
    // The paths are collected first, because deleting while a directory_iterator runs leaves open
    // which entries it still shows.
    std::vector<fs::path> entries;
    for (; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        std::error_code entryError;
        // Looks at the link and not at its target, so a link to a folder goes to fs::remove and
        // the folder behind it stays.
        const fs::file_status status = fs::symlink_status(entry, entryError);
        // Limited to regular files, since fs::permissions follows links and would change the
        // target.
        if (!entryError && fs::is_regular_file(status))
            // The read-only mark is overridden, as on the board's FAT.
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, entryError);
        // A failed permission change must not decide the next step. An entry whose status could
        // not be read is no directory and goes to fs::remove.
        entryError.clear();
        if (!entryError && fs::is_directory(status))
            fs::remove_all(entry, entryError);
        else
            fs::remove(entry, entryError);
        ++items;
    }
    return items;
}

const char16_t* const kNukeTitle = u"Tavrino - Flash_Nuke";

} // namespace

int ParseFlashSlot() {
    const double value = EvaluateNumber();
    if (ErrorPending)
        return 0;
    const int64_t slot = RoundToInt64(value);
    // Tested after rounding: 0.5 gives 1 and 3.4 gives 3, but 3.5 gives 4 and is refused.
    if (slot < 1 || slot > kFlashSlotCount) {
        RaiseError(u"Flash slot must be 1 to " + DecimalText(kFlashSlotCount));
        return 0;
    }
    return int(slot);
}

int FlashSlotInUse(int slot) {
    if (slot == 3 && LibraryInUse())
        return 1;
    return FileExists(FlashSlotFileName(slot)) ? 1 : 0;
}

int SelectedFlashSlot() {
    // A missing list counts as no selection. Rows start at 0 and slots at 1, so row 2 is slot 3.
    const int row = GadgetExists(GadgetFlashSlotList) ? GetGadgetState(GadgetFlashSlotList) : -1;
    if (row < 0 || row >= kFlashSlotCount) {
        Host.SetStatusText(u"Click a flash slot in the list first");
        return 0;
    }
    return row + 1;
}

void CmdFlash(std::u16string_view rest) {
    SetStatementText(rest);
    // Kept because the MatchKeyword tests below do not tell which of several words matched; the
    // branches look at the first word again here.
    const Text trimmed(TrimSpaces(rest));
    if (MatchKeyword("LIST")) {
        FlashList();
    } else if (MatchKeyword("ERASE")) {
        FlashErase();
    } else if (MatchKeyword("SAVE") || MatchKeyword("OVERWRITE")) {
        // OVERWRITE has nine letters; "SAVE 2" has six characters, so the length test gives false.
        FlashSave(trimmed.size() >= 9 && EqualsNoCase(trimmed.substr(0, 9), u"OVERWRITE"));
    } else if (MatchKeyword("LOAD") || MatchKeyword("RUN") || MatchKeyword("CHAIN")) {
        const size_t blank = trimmed.find_first_of(u" \t");
        FlashLoad(UpperText(trimmed.substr(0, blank)));
    } else if (MatchKeyword("DISK")) {
        FlashDiskLoad();
    } else if (MatchKeyword("UF2") || MatchKeyword("MODBUFF")) {
        RaiseError(u"That FLASH command is not simulated yet");
    } else {
        RaiseError(u"Expected FLASH LIST, SAVE, OVERWRITE, LOAD, RUN, CHAIN, ERASE or DISK LOAD");
    }
}

void FlashNuke() {
    if (RunState != kStopped) {
        Host.MessageDialog(kNukeTitle, u"Stop the program first.", MessageOk);
        return;
    }
    EnsureDriveAFolder();
    Text folder = DriveARoot;
    // "/data//" becomes "/data"; the length test keeps "/" itself, which ProtectedFolder must see
    // to refuse.
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();
    if (ProtectedFolder(folder)) {
        Host.MessageDialog(kNukeTitle,
                           u"Drive A: is " + folder + u": Flash_Nuke will not empty it",
                           MessageOk | MessageIconWarning);
        return;
    }
    const Text question =
        u"Erase the simulated Pico completely, like flash_nuke.uf2?\n\nGone: flash slots 1-" +
        DecimalText(kFlashSlotCount) +
        u", the library, every pin setting, every OPTION (AUTORUN, LCDPANEL, GPS, AUDIO, SYSTEM "
        u"I2C / SPI, SDCARD, WIFI)\nand every file and folder on drive A:, which is\n" +
        folder +
        u"\n\nThe program in the code window and the SD card (drive B:) are not touched. This "
        u"can't be undone.";
    // Nothing has been erased up to here, and an answer other than Yes ends the command.
    if (Host.MessageDialog(kNukeTitle, question, MessageYesNo | MessageIconWarning) != AnswerYes)
        return;
    for (int n = 1; n <= kFlashSlotCount; ++n)
        RemoveSlotFile(n);
    // Emptied before SaveLibraryFile, so that the library is saved with no text; this also frees
    // slot 3.
    LibraryText.clear();
    SaveLibraryFile();
    ClearError(); // a library file that would not go is no reason to stop here
    std::error_code ec;
    const int items = fs::is_directory(PcPath(DriveARoot), ec) ? EmptyFolder(DriveARoot) : 0;
    // The folders on drive A: are gone, so a current folder there would point to nothing; B: goes
    // back to its root too, though its files stay.
    DriveACurrentDir = u"/";
    DriveBCurrentDir = u"/";
    CurrentDrive = 0;

    BoardSettings& b = Settings.Board;
    b.AutorunSetting = u"Off";
    b.GpsTxPin = b.GpsRxPin = -1;
    b.GpsBaud = 9600;
    b.AudioOptionText.clear();
    b.AudioPins.clear();
    b.SystemI2cSda = b.SystemI2cScl = -1;
    b.SystemSpiClk = b.SystemSpiMosi = b.SystemSpiMiso = -1;
    b.SdCardCsPin = b.SdCardClk = b.SdCardMosi = b.SdCardMiso = -1;
    Settings.Wifi.WifiSsid.clear();
    Settings.Wifi.WifiPassword.clear();
    Settings.Wifi.WifiConnected = false;
    // Called once the Wi-Fi fields are blank, so the window is refreshed from the new values.
    RefreshWifiSimWindow();
    SetLcdPanel(u"", u"LANDSCAPE");
    ResetPinModel();
    ReportKeptOptions();

    Host.RefreshPicoDeviceWindow();
    Host.UpdateMenuChecks();
    Host.LogActivity(u"Flash_Nuke: flash, library, pins, options and drive A: (" +
                     DecimalText(items) + u" items) erased");
    Host.SetStatusText(u"Flash_Nuke: the simulated Pico is blank, as after flash_nuke.uf2");
}

} // namespace tav
