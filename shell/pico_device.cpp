/*
 * Fills the window of the simulated Pico with its flash slots, library and drive A: files, and
 * carries out its buttons. RefreshPicoDeviceWindow rebuilds the lists from the files and the
 * shared state. Events enter through HandlePicoDeviceGadget and go on to PicoDeviceWindowAction,
 * which mostly has an MMBasic line executed instead of changing files itself. DriveEntryNames ties
 * the drive list's rows to the real file names, so the two must be cleared and filled together.
 */
#include "shell/pico_device.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "interpreter/command_box.h"
#include "interpreter/program_table.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "language/drives.h"
#include "language/flash_slots.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"
#include "shell/uf2_files.h"
#include "shell/windows.h"

namespace tav {

namespace {

namespace fs = std::filesystem;

// The real names behind the rows of the drive list, row by row: a shown name has its
// control characters made "?", so the list's columns stay apart.
std::vector<Text> DriveEntryNames;

// One entry of a PC folder, with size and date already in display form. A folder leaves size
// empty.
struct DriveEntry {
    Text name;
    bool folder = false;
    Text size;
    Text date;
};

// The detour through double keeps whole numbers exact up to 2^53.
Text Decimal(int64_t n) { return FormatNumber(double(n)); }

// This includes the newline (10), which parts the columns in a list row's text.
bool IsControl(char16_t c) { return c < 32 || c == 127; }

// For display only: two different names can look the same afterwards, so commands must use the
// name kept in DriveEntryNames.
Text ShownName(Text name) {
    std::replace_if(name.begin(), name.end(), IsControl, u'?');
    return name;
}

// A name that can stand between double quotes in an MMBasic line: no quote (the
// literal would end there and the rest run as statements) and no control character.
bool TypableName(const Text& name) {
    // An empty name passes this test; TypableSelection rules it out beforehand.
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'"' || IsControl(c); });
}

// Nothing is escaped here, so a name from the drive must have passed TypableName first.
Text Quoted(const Text& name) { return u"\"" + name + u"\""; }

// Without a newline find returns npos, and substr then gives the whole text.
Text FirstLine(const Text& text) { return text.substr(0, text.find(u'\n')); }

void FillSlotList() {
    // Read before the list is cleared. The row number is enough to restore it, as slot n is at row
    // n - 1 on every fill.
    const int selected = GetGadgetState(GadgetFlashSlotList);
    ClearGadgetItems(GadgetFlashSlotList);
    for (int slot = 1; slot <= kFlashSlotCount; ++slot) {
        const Text number = Decimal(slot);
        Text row;
        Text program;
        // While a library exists it takes the row of slot 3, and that slot's own file is not read.
        if (slot == 3 && !LibraryText.empty()) {
            row = number + u"\n(the library)\n" + Decimal(Utf8SizeWithCrlf(LibraryText)) + u"\n" +
                  FileDateText(TextToUtf8(LibraryFilePath()));
        } else if (bool tooLarge = false;
                   !ReadTextFile(FlashSlotFileName(slot), program, kFlashSlotBytes, &tooLarge)) {
            // A failed read is shown as "(empty)" unless tooLarge was set; that flag is the only
            // thing that tells the two cases apart.
            row = number + (tooLarge ? u"\n(too large)" : u"\n(empty)");
        } else {
            // The columns are number, first program line, size and date. The size is that of the
            // text as UTF-8 with CRLF line ends, not its count of characters.
            row = number + u"\n" + ShownName(FirstLine(program)) + u"\n" +
                  Decimal(Utf8SizeWithCrlf(program)) + u"\n" +
                  FileDateText(TextToUtf8(FlashSlotFileName(slot)));
        }
        AddGadgetItem(GadgetFlashSlotList, -1, row);
    }
    if (selected >= 0 && selected < kFlashSlotCount)
        SetGadgetState(GadgetFlashSlotList, selected);
}

// The entries of a PC folder, by name without regard to case, as a file manager lists
// them (this platform's file system gives them in no useful order).
std::vector<DriveEntry> FolderEntries(const Text& folder) {
    std::vector<DriveEntry> entries;
    std::error_code ec;
    // Errors go into ec and are not thrown. A folder that cannot be opened gives an empty list,
    // and an error on the way ends the loop with the entries read so far.
    fs::directory_iterator it(fs::path(TextToUtf8(folder)), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        DriveEntry entry;
        const fs::path path = it->path();
        entry.name = Utf8ToText(path.filename().string());
        // The parent row is added by FillDriveList, so it must not come from here too.
        if (entry.name == u"." || entry.name == u"..")
            continue;
        std::error_code kindError;
        // A link out of the drive is shown as it stands: nothing of its target.
        if (it->is_symlink(kindError) && !LeadsInsideDrive(Utf8ToText(path.string()))) {
            // The folder flag stays false and the date empty, so such a link appears as a file of
            // size 0.
            entry.size = u"0";
            entries.push_back(std::move(entry));
            continue;
        }
        // is_directory follows links, so a link to a folder inside the drive is listed as a
        // folder. If the kind cannot be read the entry counts as a file.
        entry.folder = it->is_directory(kindError);
        if (!entry.folder) {
            std::error_code sizeError;
            const uintmax_t bytes = it->file_size(sizeError);
            // On failure file_size returns the largest uintmax_t value, which would turn into -1
            // here; 0 is shown instead.
            entry.size = Decimal(sizeError ? 0 : int64_t(bytes));
        }
        entry.date = FileDateText(path.string());
        entries.push_back(std::move(entry));
    }
    // Only names are compared, so folders and files are mixed. Names that differ only in case keep
    // the order the file system gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const DriveEntry& a, const DriveEntry& b) {
        return UpperText(a.name) < UpperText(b.name);
    });
    return entries;
}

// Adds a row and files its real name under the same index; kind is stored as the row's item data,
// where SelectedDriveAEntry finds it.
void AddDriveRow(const Text& name, const Text& shown, int kind) {
    const int row = AddGadgetItem(GadgetDriveAList, -1, shown);
    // A row that was not added must not get a name either, or later clicks would pick the wrong
    // entry.
    if (row < 0)
        return;
    SetGadgetItemData(GadgetDriveAList, row, kind);
    // Rows are appended, so growing to row + 1 makes just enough room: row 0 needs size 1.
    DriveEntryNames.resize(size_t(row) + 1);
    DriveEntryNames[size_t(row)] = name;
}

void FillDriveList() {
    // The entry the user clicked stays selected: the list is filled again at every
    // activation of the window, which a click into it brings.
    const int was = GadgetExists(GadgetDriveAList) ? GetGadgetState(GadgetDriveAList) : -1;
    // Remembered by name, since files created or deleted meanwhile can move an entry to another
    // row. It has to be copied before DriveEntryNames is cleared below.
    const Text selected =
        was >= 0 && size_t(was) < DriveEntryNames.size() ? DriveEntryNames[size_t(was)] : Text();
    const Text folder = PicoPathToPcPath(u"");
    // Drops any error the path lookup left behind, so that a mere refresh does not show up as an
    // error of the program.
    ClearError();
    ClearGadgetItems(GadgetDriveAList);
    DriveEntryNames.clear();
    // The root has no parent, so the ".." row appears only below it.
    if (DriveACurrentDir != u"/")
        AddDriveRow(u"..", u"..\n<DIR>", kDriveEntryParent);
    // The current folder of the current drive (drive B:'s while B: is current).
    if (folder.empty())
        return;
    for (const DriveEntry& e : FolderEntries(folder)) {
        const Text shown = ShownName(e.name);
        if (e.folder)
            AddDriveRow(e.name, shown + u"\n<DIR>\n" + e.date, kDriveEntryFolder);
        else
            AddDriveRow(e.name, shown + u"\n" + e.size + u"\n" + e.date, kDriveEntryFile);
    }
    // The parent row is not selected again after a refill.
    if (selected.empty() || selected == u"..")
        return;
    // If the entry has gone, no row matches and nothing is selected.
    for (size_t row = 0; row < DriveEntryNames.size(); ++row)
        if (DriveEntryNames[row] == selected)
            SetGadgetState(GadgetDriveAList, int(row));
}

// Any answer other than Yes counts as a refusal, so the actions that ask first do nothing by
// default.
bool Confirmed(const Text& question) {
    return Host.MessageDialog(u"Tavrino", question, MessageYesNo | MessageIconQuestion) ==
           AnswerYes;
}

// The selected drive entry ready to be typed, or "" (with the status saying why).
Text TypableSelection(int& kind) {
    // When no row is selected, SelectedDriveAEntry has already set the status text, so an empty
    // name needs no message here.
    const Text name = SelectedDriveAEntry(kind);
    if (name.empty())
        return Text();
    if (!TypableName(name)) {
        SetStatusText(u"That file name can't be typed as an MMBasic string");
        return Text();
    }
    return name;
}

void SlotAction(int gadget) {
    // Slots count from 1, which leaves 0 to mean that none is selected.
    const int slot = SelectedFlashSlot();
    if (!slot)
        return;
    const Text n = Decimal(slot);
    switch (gadget) {
    case GadgetSlotSave: {
        std::error_code ec;
        // The slot's file decides the command: without one, slot 2 gets FLASH SAVE 2; with one,
        // FLASH OVERWRITE 2 after a Yes. If the check itself fails, exists returns false and the
        // plain save is typed.
        if (!fs::exists(fs::path(TextToUtf8(FlashSlotFileName(slot))), ec))
            ExecuteImmediateLine(u"FLASH SAVE " + n);
        else if (Confirmed(u"Flash slot " + n + u" already holds a program. Overwrite it?"))
            ExecuteImmediateLine(u"FLASH OVERWRITE " + n);
        return;
    }
    case GadgetSlotLoad: ExecuteImmediateLine(u"FLASH LOAD " + n); return;
    case GadgetSlotRun: ExecuteImmediateLine(u"FLASH RUN " + n); return;
    case GadgetSlotErase:
        if (Confirmed(u"Erase flash slot " + n + u"?"))
            ExecuteImmediateLine(u"FLASH ERASE " + n);
        return;
    default: return;
    }
}

void DriveListDoubleClick() {
    int kind = 0;
    const Text name = TypableSelection(kind);
    if (name.empty())
        return;
    // Changing folder is allowed while a program runs; only loading requires RunState to be
    // kStopped.
    if (kind == kDriveEntryFolder || kind == kDriveEntryParent)
        ExecuteImmediateLine(u"CHDIR " + Quoted(kind == kDriveEntryParent ? Text(u"..") : name));
    else if (RunState != kStopped)
        SetStatusText(u"Stop the program before loading another one");
    else
        ExecuteImmediateLine(u"LOAD " + Quoted(name));
    // Reached after a refused load as well; only an empty selection or an untypable name leaves
    // without a refresh.
    RefreshPicoDeviceWindow();
}

void DeleteDriveEntry() {
    int kind = 0;
    const Text name = TypableSelection(kind);
    // The ".." row is no entry of its own and cannot be deleted.
    if (name.empty() || kind == kDriveEntryParent)
        return;
    if (!Confirmed(u"Delete " + name + u" from drive A:?"))
        return;
    // Folders and files need different commands: a file OLD.BAS gives KILL "OLD.BAS", a folder OLD
    // gives RMDIR "OLD".
    ExecuteImmediateLine((kind == kDriveEntryFolder ? u"RMDIR " : u"KILL ") + Quoted(name));
    RefreshPicoDeviceWindow();
}

void OpenDriveFolder() {
    EnsureDriveAFolder();
    // The empty path stands for the current folder of the current drive, the same one
    // FillDriveList shows.
    Text folder = PicoPathToPcPath(u"");
    ClearError();
    if (folder.empty())
        return;
    if (!ShowFolderInFileManager(folder))
        SetStatusText(u"No file manager could be started to show " + folder);
}

} // namespace

void RefreshPicoDeviceWindow() {
    // Callers need not check first: a window that does not exist or is not marked as shown is left
    // alone, and no files are read for it.
    if (!WindowExists(WindowPicoDevice) || !PicoDeviceShown)
        return;
    const Text banner = BootselMode ? Text(u"BOOTSEL mode: the RPI-RP2 drive waits for a .uf2 file")
                                    : Settings.Board.FirmwareBanner + u"     OPTION AUTORUN " +
                                          Settings.Board.AutorunSetting;
    SetGadgetText(GadgetPicoBoardInfo, banner);
    SetGadgetToolTip(GadgetPicoBoardInfo, banner); // a long banner is cut in the line
    SetGadgetText(GadgetPicoUpdateFirmware,
                  BootselMode ? u"Copy UF2 File..." : u"Update Firmware (BOOTSEL)");
    FillSlotList();
    SetGadgetText(GadgetLibraryLabel,
                  LibraryText.empty() ? Text(u"Library: empty")
                                      : u"Library: " + Decimal(CountTextLines(LibraryText)) +
                                            u" lines, run before every program");
    // Has to come before FillDriveList, which reads the folder.
    EnsureDriveAFolder();
    SetGadgetText(GadgetDriveALabel, u"Drive A:" + DriveACurrentDir + u"     (" + DriveARoot + u")");
    FillDriveList();
}

Text SelectedDriveAEntry(int& kind) {
    // Set before the first exit, so the caller has a defined kind even when the name comes back
    // empty.
    kind = kDriveEntryFile;
    const int row = GadgetExists(GadgetDriveAList) ? GetGadgetState(GadgetDriveAList) : -1;
    // Covers both no selection (-1) and a row that has no stored name.
    if (row < 0 || size_t(row) >= DriveEntryNames.size()) {
        SetStatusText(u"Click a file in the drive A: list first");
        return Text();
    }
    kind = int(GetGadgetItemData(GadgetDriveAList, row));
    // This is the real name, which can differ from the one shown in the row.
    return DriveEntryNames[size_t(row)];
}

void PicoDeviceWindowAction(int gadget) {
    // Refreshing and opening the folder are handled before the refusal test below, so they keep
    // working while a statement executes.
    if (gadget == GadgetDriveARefresh) {
        RefreshPicoDeviceWindow();
        return;
    }
    if (gadget == GadgetDriveAOpenFolder) {
        OpenDriveFolder();
        return;
    }
    // Every other action types a line, resets the board or replaces the firmware: none
    // of them while a statement still executes under a nested event loop.
    if (CommandLineRefusedNow())
        return;
    switch (gadget) {
    case GadgetSlotSave:
    case GadgetSlotLoad:
    case GadgetSlotRun:
    case GadgetSlotErase: SlotAction(gadget); return;
    case GadgetLibraryList: ExecuteImmediateLine(u"LIBRARY LIST ALL"); return;
    case GadgetLibraryDelete:
        // With an empty library the button does nothing and asks nothing.
        if (!LibraryText.empty() && Confirmed(u"Delete the library?"))
            ExecuteImmediateLine(u"LIBRARY DELETE");
        return;
    case GadgetDriveAFromPc: ExecuteImmediateLine(u"ZMODEM RECEIVE \"*\""); return;
    case GadgetDriveAToPc: {
        int kind = 0;
        const Text name = TypableSelection(kind);
        // Only files are sent; a selected folder or parent row ends here without a message.
        if (!name.empty() && kind == kDriveEntryFile)
            ExecuteImmediateLine(u"XMODEM SEND " + Quoted(name));
        return;
    }
    case GadgetDriveADelete: DeleteDriveEntry(); return;
    // HandlePicoDeviceGadget passes the list on only for a double click, so a single click never
    // loads a file or changes the folder.
    case GadgetDriveAList: DriveListDoubleClick(); return;
    case GadgetPicoReset: SimulatedPicoReset(); return;
    case GadgetPicoUpdateFirmware:
        // One button with two uses, matching the label that RefreshPicoDeviceWindow gives it for
        // the same flag.
        if (BootselMode)
            CopyUf2ToPico();
        else
            ExecuteImmediateLine(u"UPDATE FIRMWARE");
        return;
    default: return;
    }
}

// Returns 1 when the event belongs to this window, even if nothing was done about it, and 0 when
// the gadget is in another window.
int HandlePicoDeviceGadget(const WindowEvent& event) {
    const int g = event.Gadget;
    if (GadgetWindow(g) != WindowPicoDevice)
        return 0;
    // This must come before the switch: the button cases do not look at the event type, so gaining
    // focus would otherwise run their action.
    if (event.Type == EventType::Focus || event.Type == EventType::LostFocus)
        return 1; // tabbing onto a button is no press
    switch (g) {
    case GadgetDriveAList:
        if (event.Type == EventType::LeftDoubleClick)
            PicoDeviceWindowAction(g);
        return 1;
    case GadgetSlotSave:
    case GadgetSlotLoad:
    case GadgetSlotRun:
    case GadgetSlotErase:
    case GadgetLibraryList:
    case GadgetLibraryDelete:
    case GadgetDriveAFromPc:
    case GadgetDriveAToPc:
    case GadgetDriveADelete:
    case GadgetDriveAOpenFolder:
    case GadgetDriveARefresh:
    case GadgetPicoReset:
    case GadgetPicoUpdateFirmware: PicoDeviceWindowAction(g); return 1;
    default: return 1; // the lists' clicks and the log: nothing to do
    }
}

} // namespace tav
