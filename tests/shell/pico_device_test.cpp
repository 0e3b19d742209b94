// The Pico Device window on Tavrino started headless: what it shows of the simulated
// board, the command line each button types (with its question and refusals), and the
// UF2 reader, Load UF2 and Copy UF2 File on synthetic firmware files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/board_commands.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "editor/code_editor.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/pico_device.h"
#include "shell/status_bar.h"
#include "shell/uf2_files.h"
#include "shell/windows.h"
#include "support/drive_fixture.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using test::WriteBytes;

// Stores the word low byte first, the order UF2 uses: 0x00002000 becomes the bytes 00 20 00 00. It
// overwrites in place and never grows the string, so at + 3 must lie inside it.
void PutWord(std::string& bytes, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((word >> (8 * i)) & 0xFF);
}

// A UF2 image of `blocks` blocks with both magics; family (0: no flag) on block
// familyBlock; text written into the data of block textBlock at data offset textAt.
std::string Uf2Image(size_t blocks, uint32_t family = 0, const std::string& text = "",
                     size_t textAt = 0, size_t familyBlock = 0, size_t textBlock = 0) {
    // Zero fill matters: header fields that are not set below read as 0, so a block has no flags
    // and no family unless one is asked for, and text put into the data is followed by zeros.
    std::string bytes(blocks * 512, '\0');
    for (size_t b = 0; b < blocks; ++b) {
        PutWord(bytes, b * 512, kUf2FirstMagic);
        PutWord(bytes, b * 512 + 4, kUf2SecondMagic);
    }
    if (family) {
        // Offset 8 of a block is its flags word, and this bit says that offset 28 holds a family
        // ID. Both words go into the same block; the other blocks stay without a family.
        PutWord(bytes, familyBlock * 512 + 8, 0x00002000);
        PutWord(bytes, familyBlock * 512 + 28, family);
    }
    // A block's data starts 32 bytes in, after the header. With textBlock 1 and textAt 246 the
    // text lands at 512 + 32 + 246 = 790. As many bytes are replaced as are written, so the image
    // keeps its size as long as the text fits before its end.
    if (!text.empty())
        bytes.replace(textBlock * 512 + 32 + textAt, text.size(), text);
    return bytes;
}

// Tests put files on the simulated drive or the PC side, select a row, press a button through the
// real event path, and compare the echoed command lines, the dialogs and the status text. The
// window's state lives in globals, so whatever a test changes there has to be set up or put back
// explicitly.
class PicoDeviceTest : public test::StartedWithDriveTest {
protected:
    PicoDeviceTest() : StartedWithDriveTest("tav_pico_device_") {}
    void SetUp() override {
        // A fatal failure in the base setup returns from here at once, before the globals below
        // are touched.
        ASSERT_NO_FATAL_FAILURE(StartedWithDriveTest::SetUp());
        DriveACurrentDir = u"/";
        CurrentDrive = 0;
        // The board tables are saved before a test can replace them through UseBoards. The braces
        // fill the struct by position, so their order must match its fields: names, files, count,
        // name.
        SavedBoards = {BoardNames, BoardHasFiles, BoardCount, BoardName};
        // Shown last, because showing the window fills it and it should draw the drive's root as
        // set above.
        ShowPicoDeviceWindow(1);
    }
    void TearDown() override {
        BoardNames = SavedBoards.names;
        BoardHasFiles = SavedBoards.files;
        BoardCount = SavedBoards.count;
        BoardName = SavedBoards.name;
        StartedWithDriveTest::TearDown();
    }
    // A press of a button of window 10 (or a double-click on the drive list) through
    // HandleEvent; the console lines it added.
    Lines Press(int gadget) {
        WindowEvent e;
        e.Kind = EventKind::Gadget;
        e.Window = WindowPicoDevice;
        e.Gadget = gadget;
        // The drive list is the one gadget here that acts on a double-click; the buttons get a
        // plain left click. The row acted on is the one selected beforehand, as the event carries
        // none.
        e.Type = gadget == GadgetDriveAList ? EventType::LeftDoubleClick : EventType::LeftClick;
        return ConsoleLinesAfter(e);
    }
    // Selects the drive list's row showing name (refreshed first); false when missing.
    bool SelectDriveRow(const Text& name) {
        // Files written straight to disk are not in the list until it is redrawn. The redraw also
        // has to come before the search, so that the row number found is still right when it is
        // selected.
        RefreshPicoDeviceWindow();
        for (int row = 0; row < CountGadgetItems(GadgetDriveAList); ++row) {
            if (GetGadgetItemText(GadgetDriveAList, row) == name) {
                SetGadgetState(GadgetDriveAList, row);
                return true;
            }
        }
        return false;
    }
    void UseBoards(std::vector<Text> names, const Text& simulated) {
        // The tables are parallel, so the flags and the count are sized from BoardNames; the
        // parameter has been moved from by then. Each board is marked as having files.
        // SelectedBoard is not set here, only the name of the simulated board.
        BoardNames = std::move(names);
        BoardHasFiles.assign(BoardNames.size(), 1);
        BoardCount = int(BoardNames.size());
        BoardName = simulated;
    }
    // Queues the answer for the next open-file requester, so it must run before the press or call
    // that opens one. An empty path stands for Cancel.
    void Choose(const std::string& path) {
        RequesterAnswer a;
        a.Kind = RequesterKind::OpenFile;
        a.Value = Utf8ToText(path);
        a.Cancel = path.empty();
        QueueRequesterAnswer(a);
    }
    Text Row(int gadget, int row, int column) { return GetGadgetItemText(gadget, row, column); }

    struct {
        std::vector<Text> names;
        std::vector<int> files;
        int count = 0;
        Text name;
    } SavedBoards;
};

TEST_F(PicoDeviceTest, ShowsTheBannerSlotsLibraryAndDrive) {
    Settings.Board.AutorunSetting = u"2";
    WriteBytes(TextToUtf8(FlashSlotFileName(1)), "PRINT \"one\"\r\nEND\r\n");
    fs::create_directories(Drive("games"));
    WriteBytes(Drive("b.bas"), "12345");
    WriteBytes(Drive("A.txt"), "");
    RefreshPicoDeviceWindow();
    EXPECT_EQ(GetGadgetText(GadgetPicoBoardInfo),
              Settings.Board.FirmwareBanner + u"     OPTION AUTORUN 2");
    EXPECT_EQ(GetGadgetText(GadgetPicoUpdateFirmware), u"Update Firmware (BOOTSEL)");
    ASSERT_EQ(CountGadgetItems(GadgetFlashSlotList), 3);
    EXPECT_EQ(Row(GadgetFlashSlotList, 0, 1), u"PRINT \"one\"");
    // The size is in bytes on disk: 11 for the PRINT line, 3 for END and two CRLF pairs make 18.
    EXPECT_EQ(Row(GadgetFlashSlotList, 0, 2), u"18");
    EXPECT_EQ(Row(GadgetFlashSlotList, 0, 3).size(), 16u); // yyyy-mm-dd hh:ii
    EXPECT_EQ(Row(GadgetFlashSlotList, 1, 1), u"(empty)");
    EXPECT_EQ(GetGadgetText(GadgetLibraryLabel), u"Library: empty");
    EXPECT_EQ(GetGadgetText(GadgetDriveALabel), u"Drive A:/     (" + DriveARoot + u")");
    ASSERT_EQ(CountGadgetItems(GadgetDriveAList), 3);
    EXPECT_EQ(Row(GadgetDriveAList, 0, 0), u"A.txt");
    EXPECT_EQ(Row(GadgetDriveAList, 0, 1), u"0");
    EXPECT_EQ(Row(GadgetDriveAList, 1, 0), u"b.bas");
    EXPECT_EQ(Row(GadgetDriveAList, 1, 1), u"5");
    // The folder was created first but is listed last, so creation order does not decide the rows.
    EXPECT_EQ(Row(GadgetDriveAList, 2, 0), u"games");
    EXPECT_EQ(Row(GadgetDriveAList, 2, 1), u"<DIR>");

    // The library takes slot 3's row; a selected slot stays selected.
    LibraryText = u"SUB A\nEND SUB\n";
    // Selected before the refresh, to show that rebuilding the rows does not lose the selection.
    SetGadgetState(GadgetFlashSlotList, 2);
    RefreshPicoDeviceWindow();
    EXPECT_EQ(Row(GadgetFlashSlotList, 2, 1), u"(the library)");
    // LibraryText holds 14 characters, but its two line ends count as CRLF, which gives 16.
    EXPECT_EQ(Row(GadgetFlashSlotList, 2, 2), u"16");
    EXPECT_EQ(GetGadgetState(GadgetFlashSlotList), 2);
    EXPECT_EQ(GetGadgetText(GadgetLibraryLabel), u"Library: 2 lines, run before every program");

    // A hidden window is left alone; showing it fills it.
    ShowPicoDeviceWindow(0);
    WriteBytes(Drive("new.txt"), "x");
    RefreshPicoDeviceWindow();
    // The refresh was asked for with new.txt already on the disk, yet the three old rows remain
    // because the window is hidden.
    EXPECT_EQ(CountGadgetItems(GadgetDriveAList), 3);
    ShowPicoDeviceWindow(1);
    EXPECT_EQ(CountGadgetItems(GadgetDriveAList), 4);
}

TEST_F(PicoDeviceTest, FlashAndLibraryButtonsTypeTheirCommands) {
    SetGadgetState(GadgetFlashSlotList, -1);
    // Emptied first, so that a message left from earlier cannot satisfy the check on the status
    // text.
    SetStatusText(u"");
    EXPECT_EQ(Press(GadgetSlotSave), Lines{});
    EXPECT_EQ(StatusText(), u"Click a flash slot in the list first");

    SetEditorText(u"PRINT \"hello\"\n");
    // Rows count from 0 and slots from 1: row 1 is slot 2, the slot named in the commands below.
    SetGadgetState(GadgetFlashSlotList, 1);
    EXPECT_EQ(Press(GadgetSlotSave), Lines{"> FLASH SAVE 2"});
    EXPECT_TRUE(Dialogs.empty()); // an empty slot asks nothing
    EXPECT_TRUE(fs::exists(TextToUtf8(FlashSlotFileName(2))));

    DialogAnswer = AnswerNo;
    SetGadgetState(GadgetFlashSlotList, 1);
    EXPECT_EQ(Press(GadgetSlotSave), Lines{});
    // Dialogs was empty until this press, so comparing the whole vector also proves that the
    // question was asked just once.
    EXPECT_EQ(Dialogs, std::vector<Text>{u"Tavrino: Flash slot 2 already holds a program. Overwrite it?"});
    DialogAnswer = AnswerYes;
    SetGadgetState(GadgetFlashSlotList, 1);
    // A Yes changes the command as well: an occupied slot is written with OVERWRITE, where the
    // empty one took SAVE.
    EXPECT_EQ(Press(GadgetSlotSave), Lines{"> FLASH OVERWRITE 2"});

    // The order counts: slot 2 is loaded while it still holds the saved program, then erased.
    // DialogAnswer is still Yes from above, which lets the erase go through. Only the first line
    // is compared, since a command may print more after its echo.
    const struct {
        int gadget;
        const char* echo;
    } cases[] = {{GadgetSlotLoad, "> FLASH LOAD 2"},
                 {GadgetSlotErase, "> FLASH ERASE 2"},
                 {GadgetLibraryList, "> LIBRARY LIST ALL"}};
    for (const auto& c : cases) {
        SetGadgetState(GadgetFlashSlotList, 1);
        const Lines lines = Press(c.gadget);
        ASSERT_FALSE(lines.empty()) << c.echo;
        EXPECT_EQ(lines.front(), c.echo);
    }
    // The erase question is still the last one although LIBRARY LIST ALL ran after it, so listing
    // asks nothing.
    EXPECT_EQ(Dialogs.back(), u"Tavrino: Erase flash slot 2?");
    SetGadgetState(GadgetFlashSlotList, 0);
    WriteBytes(TextToUtf8(FlashSlotFileName(1)), "PRINT \"slot one\"\r\n");
    Press(GadgetSlotRun); // the run starts on a fresh console
    EXPECT_EQ(ConsoleLines().back(), u"slot one");
    EXPECT_FALSE(fs::exists(TextToUtf8(FlashSlotFileName(2))));

    Dialogs.clear();
    // DialogAnswer is still Yes, so the missing command line comes from the empty library and not
    // from a refusal.
    EXPECT_EQ(Press(GadgetLibraryDelete), Lines{}); // no library: nothing to ask
    EXPECT_TRUE(Dialogs.empty());
    LibraryText = u"SUB A\nEND SUB\n";
    EXPECT_EQ(Press(GadgetLibraryDelete).front(), "> LIBRARY DELETE");
    EXPECT_EQ(Dialogs, std::vector<Text>{u"Tavrino: Delete the library?"});
    EXPECT_TRUE(LibraryText.empty());
}

TEST_F(PicoDeviceTest, DriveButtonsTypeTheSelectedName) {
    fs::create_directories(Drive("sub"));
    WriteBytes(Drive("prog.bas"), "PRINT \"from A\"\r\n");
    WriteBytes(Drive("sub/inner.txt"), "x");

    SetGadgetState(GadgetDriveAList, -1);
    SetStatusText(u"");
    EXPECT_EQ(Press(GadgetDriveAToPc), Lines{});
    EXPECT_EQ(StatusText(), u"Click a file in the drive A: list first");

    Choose(""); // the PC's side cancels
    // Receiving needs no selected row: the list still has none here. The command is echoed even
    // though the requester is then cancelled, so only the first line is compared.
    EXPECT_EQ(Press(GadgetDriveAFromPc).front(), "> ZMODEM RECEIVE \"*\"");
    ASSERT_TRUE(SelectDriveRow(u"prog.bas"));
    Choose("");
    EXPECT_EQ(Press(GadgetDriveAToPc).front(), "> XMODEM SEND \"prog.bas\"");
    ASSERT_TRUE(SelectDriveRow(u"sub"));
    EXPECT_EQ(Press(GadgetDriveAToPc), Lines{}); // only files go to the PC

    // Double-click: into a folder, back out through "..", a program LOADed.
    ASSERT_TRUE(SelectDriveRow(u"sub"));
    EXPECT_EQ(Press(GadgetDriveAList), Lines{"> CHDIR \"sub\""});
    // Below the root the current folder ends in a slash, while the root itself is the single "/".
    EXPECT_EQ(DriveACurrentDir, u"/sub/");
    // The ".." row exists only below the root and takes row 0, which moves the first file to row
    // 1.
    EXPECT_EQ(Row(GadgetDriveAList, 0, 0), u"..");
    EXPECT_EQ(Row(GadgetDriveAList, 1, 0), u"inner.txt");
    EXPECT_EQ(GetGadgetText(GadgetDriveALabel), u"Drive A:/sub/     (" + DriveARoot + u")");
    EXPECT_EQ(Press(GadgetDriveAOpenFolder), Lines{}); // the current folder, typed nowhere
    EXPECT_EQ(HeadlessLastFolderShown(), DriveARoot + u"sub");
    WriteBytes(Drive("sub/new.txt"), "x");
    Press(GadgetDriveARefresh);
    EXPECT_EQ(Row(GadgetDriveAList, 2, 0), u"new.txt");
    // The folder has to be empty by the time RMDIR is pressed at the end; inner.txt is removed
    // there.
    fs::remove(Drive("sub/new.txt"));
    SetGadgetState(GadgetDriveAList, 0);
    Dialogs.clear();
    EXPECT_EQ(Press(GadgetDriveADelete), Lines{}); // ".." is never deleted
    EXPECT_TRUE(Dialogs.empty());
    // Uses the selection made before the refused delete, so it also relies on that refusal leaving
    // row 0 selected.
    EXPECT_EQ(Press(GadgetDriveAList), Lines{"> CHDIR \"..\""});
    EXPECT_EQ(DriveACurrentDir, u"/");

    ASSERT_TRUE(SelectDriveRow(u"prog.bas"));
    RunState = kRunning;
    SetStatusText(u"");
    // Calls the window's action directly instead of going through Press, with RunState forced to
    // running. RunState has to be put back before the load that follows.
    PicoDeviceWindowAction(GadgetDriveAList);
    EXPECT_EQ(StatusText(), u"Stop the program before loading another one");
    RunState = kStopped;
    ASSERT_TRUE(SelectDriveRow(u"prog.bas"));
    EXPECT_EQ(Press(GadgetDriveAList).front(), "> LOAD \"prog.bas\"");
    // The file's CRLF comes back as a single newline, the form the editor holds its text in.
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"from A\"\n");

    // Delete asks first: No keeps the file, Yes KILLs it (RMDIR for a folder).
    ASSERT_TRUE(SelectDriveRow(u"prog.bas"));
    DialogAnswer = AnswerNo;
    EXPECT_EQ(Press(GadgetDriveADelete), Lines{});
    EXPECT_EQ(Dialogs.back(), u"Tavrino: Delete prog.bas from drive A:?");
    EXPECT_TRUE(fs::exists(Drive("prog.bas")));
    DialogAnswer = AnswerYes;
    ASSERT_TRUE(SelectDriveRow(u"prog.bas"));
    EXPECT_EQ(Press(GadgetDriveADelete), Lines{"> KILL \"prog.bas\""});
    EXPECT_FALSE(fs::exists(Drive("prog.bas")));
    // SelectDriveRow refreshes by itself, so this shows that the file is gone from a fresh list.
    EXPECT_FALSE(SelectDriveRow(u"prog.bas")); // the list was drawn again
    fs::remove(Drive("sub/inner.txt"));
    ASSERT_TRUE(SelectDriveRow(u"sub"));
    EXPECT_EQ(Press(GadgetDriveADelete), Lines{"> RMDIR \"sub\""});
    EXPECT_FALSE(fs::exists(Drive("sub")));
}

TEST_F(PicoDeviceTest, ANameThatCannotBeTypedRunsNothing) {
    WriteBytes(Drive("a\"b.bas"), "PRINT 1\r\n");
    WriteBytes(Drive("line\nbreak.txt"), "x");
    // A quote would end the MMBasic string early and a line break would end the command line. The
    // list shows the line break as "?", so the second row is looked up under a name that differs
    // from the one on disk.
    for (const Text& name : {Text(u"a\"b.bas"), Text(u"line?break.txt")}) {
        ASSERT_TRUE(SelectDriveRow(name)) << TextToUtf8(name);
        for (int gadget : {GadgetDriveAList, GadgetDriveADelete, GadgetDriveAToPc}) {
            SetStatusText(u"");
            Dialogs.clear();
            EXPECT_EQ(Press(gadget), Lines{});
            EXPECT_EQ(StatusText(), u"That file name can't be typed as an MMBasic string");
            // Delete has to refuse before it asks, so no dialog may appear for it either.
            EXPECT_TRUE(Dialogs.empty());
            // Selects the row for the next button, and by finding it after a refresh proves that
            // the file survived this one.
            ASSERT_TRUE(SelectDriveRow(name));
        }
    }
    EXPECT_TRUE(fs::exists(Drive("a\"b.bas")));
}

TEST_F(PicoDeviceTest, UpdateFirmwareThenResetBringsTheBannerBack) {
    EXPECT_EQ(Press(GadgetPicoUpdateFirmware),
              (Lines{"> UPDATE FIRMWARE",
                     "The Pico restarts in BOOTSEL mode (firmware update): MMBasic is not running.",
                     "Use Copy UF2 File or Reset in the Pico Device window."}));
    EXPECT_EQ(BootselMode, 1);
    EXPECT_EQ(GetGadgetText(GadgetPicoBoardInfo),
              u"BOOTSEL mode: the RPI-RP2 drive waits for a .uf2 file");
    EXPECT_EQ(GetGadgetText(GadgetPicoUpdateFirmware), u"Copy UF2 File...");
    SetGadgetState(GadgetFlashSlotList, 0);
    // The run is refused before anything is typed, so there is no echo; the reason goes to the
    // status bar instead.
    EXPECT_EQ(Press(GadgetSlotRun), Lines{}); // MMBasic is not running
    EXPECT_NE(StatusText().find(u"BOOTSEL mode"), Text::npos);

    Press(GadgetPicoReset);
    EXPECT_EQ(BootselMode, 0);
    EXPECT_EQ(GetGadgetText(GadgetPicoUpdateFirmware), u"Update Firmware (BOOTSEL)");
    // rfind with position 0 tests for a prefix, because the OPTION AUTORUN text may follow the
    // banner.
    EXPECT_EQ(GetGadgetText(GadgetPicoBoardInfo).rfind(Settings.Board.FirmwareBanner, 0), 0u);
}

TEST_F(PicoDeviceTest, ButtonsWaitWhileAStatementIsStillExecuting) {
    NestedLoopDepth = 1; // a FUNCTION's event pump is on the stack
    SetStatusText(u"");
    EXPECT_EQ(Press(GadgetPicoReset), Lines{});
    EXPECT_EQ(Press(GadgetPicoUpdateFirmware), Lines{});
    // Had the second press been let through, the board would now be in BOOTSEL mode.
    EXPECT_EQ(BootselMode, 0);
    EXPECT_NE(StatusText().find(u"inside a FUNCTION"), Text::npos);
    // The depth is a global that would block the buttons in later tests. The checks above are
    // EXPECTs, which do not return, so this line is reached even when one fails.
    NestedLoopDepth = 0;
}

TEST_F(PicoDeviceTest, ActivatingTheWindowDrawsItAgain) {
    RefreshPicoDeviceWindow();
    const int before = CountGadgetItems(GadgetDriveAList);
    WriteBytes(Drive("later.txt"), "x"); // KILL, MKDIR and the PC draw nothing themselves
    WindowEvent e;
    e.Kind = EventKind::Activate;
    e.Window = WindowPicoDevice;
    // No explicit refresh follows the file's creation; the activation event alone has to bring in
    // the new row.
    HandleEvent(e);
    EXPECT_EQ(CountGadgetItems(GadgetDriveAList), before + 1);
}

// ---- UF2 files

TEST_F(PicoDeviceTest, ReadUf2InfoFindsChipVersionAndBoard) {
    // The board numbers expected below are positions in this list: 0, 1 and 2, with -1 for no fit.
    UseBoards({u"PicoMiteRP2040", u"PicoMiteRP2350", u"WebMiteRP2040"}, u"PicoMiteRP2040");
    std::string wrongMagic = Uf2Image(1);
    PutWord(wrongMagic, 4, 0x12345678);
    std::string shortLast = Uf2Image(1) + std::string(300, 'V');
    // The file is 812 bytes long and the version sits at 522 to 529, in the unfinished second
    // block. The file still counts as UF2, but that version must not be found.
    shortLast.replace(512 + 10, 8, "V6.01.00"); // in a piece shorter than a block
    // The at247 row puts x at 246 and V at 247, so the eight characters end at data offset 254 and
    // are found; starting at 248 they would end at 255 and are not. A malformed version does not
    // stop the search: V6.0a.02 is passed over for V5.07.01. The f5a row has its family on the
    // second block only, so reading goes beyond the first. WebMiteRP2350 yields -1 because the
    // list has WebMite only for the RP2040.
    const struct {
        const char* file;
        std::string bytes;
        int result;
        const char* version;
        const char* chip;
        int board;
    } cases[] = {
        {"short.uf2", Uf2Image(1).substr(0, 511), 0, "", "", -1},
        {"magic.uf2", wrongMagic, 0, "", "", -1},
        {"garbage.uf2", std::string(2048, '\xA5'), 0, "", "", -1},
        {"plain.uf2", Uf2Image(2), 1, "", "", 0},
        {"f56.uf2", Uf2Image(2, 0xE48BFF56), 1, "", "RP2040", 0},
        {"f57.uf2", Uf2Image(2, 0xE48BFF57), 1, "", "RP2350", 1},
        {"f5a.uf2", Uf2Image(2, 0xE48BFF5A, "", 0, 1), 1, "", "RP2350", 1},
        {"f5b.uf2", Uf2Image(2, 0xE48BFF5B), 1, "", "", 0},
        {"at247.uf2", Uf2Image(2, 0, "xV6.00.02", 246, 0, 1), 1, "6.00.02", "", 0},
        {"at248.uf2", Uf2Image(2, 0, "V6.00.02", 248), 1, "", "", 0},
        {"notdigits.uf2", Uf2Image(1, 0, "V6.0a.02 V5.07.01"), 1, "5.07.01", "", 0},
        {"PicoMite_V5.08.00.uf2", Uf2Image(1), 1, "5.08.00", "", 0},
        {"PicoMite_V5.08.00b.uf2", Uf2Image(1, 0, "V6.00.02"), 1, "6.00.02", "", 0},
        {"WebMite_V6.00.02.uf2", Uf2Image(1), 1, "6.00.02", "", 2},
        {"PicoMiteRP2350.uf2", Uf2Image(1), 1, "", "RP2350", 1},
        {"WebMiteRP2350.uf2", Uf2Image(1), 1, "", "RP2350", -1},
        {"V5.1.uf2", Uf2Image(1), 1, "", "", 0},
        {"tail.uf2", shortLast, 1, "", "", 0},
    };
    for (const auto& c : cases) {
        WriteBytes(Pc(c.file), c.bytes);
        // The starting values match none of the expected results, so all three outputs must be
        // written, even when the file is rejected with 0.
        int board = 99;
        Text version = u"x", chip = u"x";
        EXPECT_EQ(ReadUf2Info(Utf8ToText(Pc(c.file)), board, version, chip), c.result) << c.file;
        EXPECT_EQ(TextToUtf8(version), c.version) << c.file;
        EXPECT_EQ(TextToUtf8(chip), c.chip) << c.file;
        EXPECT_EQ(board, c.board) << c.file;
    }
    int board = 0;
    Text version, chip;
    EXPECT_EQ(ReadUf2Info(Utf8ToText(Pc("missing.uf2")), board, version, chip), 0);
    EXPECT_EQ(ReadUf2Info(Utf8ToText(Pc("")), board, version, chip), 0); // a folder
}

TEST_F(PicoDeviceTest, LoadUf2ReportsAndOffersTheBoard) {
    UseBoards({u"PicoMiteRP2040", u"PicoMiteRP2350"}, u"PicoMiteRP2040");
    WriteBytes(Pc("PicoMite_V5.08.00.uf2"), Uf2Image(1));
    Choose(Pc("PicoMite_V5.08.00.uf2"));
    // This first load goes through the menu event; the later ones call LoadUf2Info directly.
    HandleEvent([] {
        WindowEvent e;
        e.Kind = EventKind::Menu;
        e.Window = WindowMain;
        e.MenuId = MenuIdLoadUf2;
        return e;
    }());
    EXPECT_EQ(Dialogs, std::vector<Text>{u"Tavrino - Load UF2: PicoMite_V5.08.00.uf2\n\nMMBasic "
                                         u"version: 5.08.00\nBoard: PicoMiteRP2040 (Tavrino is "
                                         u"set to it already)"});
    EXPECT_EQ(StatusText(), u"PicoMite_V5.08.00.uf2: MMBasic V5.08.00");
    // The folder of the chosen file is remembered, with the trailing separator that Pc("") gives.
    EXPECT_EQ(Settings.Board.LastTransferFolder, Utf8ToText(Pc("")));

    Dialogs.clear();
    DialogAnswer = AnswerNo;
    WriteBytes(Pc("fw.uf2"), Uf2Image(1, 0xE48BFF59));
    Choose(Pc("fw.uf2"));
    LoadUf2Info();
    // The Chip line appears only when a chip was found, which is why the first message had none.
    // The question comes only when the board that fits differs from the simulated one.
    EXPECT_EQ(Dialogs, std::vector<Text>{u"Tavrino - Load UF2: fw.uf2\n\nMMBasic version: not "
                                         u"found\nChip: RP2350\nBoard: PicoMiteRP2350\n\nTavrino "
                                         u"is set to PicoMiteRP2040. Change it to PicoMiteRP2350?"});
    EXPECT_EQ(BoardName, u"PicoMiteRP2040");

    Dialogs.clear();
    WriteBytes(Pc("odd.uf2"), Uf2Image(1));
    // The file names no chip and the only board is an RP2350 one. The result is no fit, so a
    // missing chip does not match just any board.
    UseBoards({u"PicoMiteRP2350"}, u"PicoMiteRP2350");
    Choose(Pc("odd.uf2"));
    LoadUf2Info();
    // Compares only the text after the last newline, which is the Board line.
    EXPECT_EQ(Dialogs.back().substr(Dialogs.back().rfind(u'\n') + 1),
              u"Board: none of Tavrino's boards fits this file (see commands\\hardware.lst)");

    WriteBytes(Pc("notes.txt"), "hello");
    Choose(Pc("notes.txt"));
    LoadUf2Info();
    EXPECT_EQ(Dialogs.back(), u"Tavrino - Load UF2: notes.txt is not a UF2 firmware file.");
    Dialogs.clear();
    Choose(""); // cancelled: nothing at all
    LoadUf2Info();
    EXPECT_TRUE(Dialogs.empty());
}

TEST_F(PicoDeviceTest, CopyUf2FileInstallsTheFirmwareAndRestarts) {
    // The same button has two roles: outside BOOTSEL mode it enters that mode, and inside it
    // copies a UF2 file. The mode is therefore asserted before the copies begin.
    Press(GadgetPicoUpdateFirmware);
    ASSERT_EQ(BootselMode, 1);
    WriteBytes(TextToUtf8(FlashSlotFileName(1)), "PRINT 1\r\n");
    LibraryText = u"SUB A\nEND SUB\n";

    // Not firmware: said so, still in BOOTSEL mode.
    WriteBytes(Pc("notes.uf2"), std::string(600, 'x'));
    Choose(Pc("notes.uf2"));
    Dialogs.clear();
    Press(GadgetPicoUpdateFirmware);
    EXPECT_EQ(Dialogs, std::vector<Text>{u"Tavrino: notes.uf2 is not a UF2 firmware file."});
    EXPECT_EQ(BootselMode, 1);

    // No to the erase: slots and library kept; a file with only the first magic takes the
    // default version.
    std::string firstMagicOnly = Uf2Image(1);
    // ReadUf2Info rejects a file whose second magic is wrong, but the copy accepts it on the first
    // alone. With nothing read from it, the banner shows V7.00.00 despite the V6.00.02 in the file
    // name.
    PutWord(firstMagicOnly, 4, 0);
    WriteBytes(Pc("PicoMite_V6.00.02.uf2"), firstMagicOnly);
    Choose(Pc("PicoMite_V6.00.02.uf2"));
    Dialogs.clear();
    DialogAnswer = AnswerNo;
    Press(GadgetPicoUpdateFirmware);
    EXPECT_EQ(Dialogs, std::vector<Text>{u"Tavrino: A real firmware update erases the programs in "
                                         u"the flash slots and the library.\n\nErase them in the "
                                         u"simulation too?"});
    // No declines only the erase: the firmware is still installed and the board restarts.
    EXPECT_EQ(BootselMode, 0);
    EXPECT_EQ(Settings.Board.FirmwareBanner, u"PicoMite MMBasic V7.00.00 (PicoMite_V6.00.02)");
    EXPECT_TRUE(fs::exists(TextToUtf8(FlashSlotFileName(1))));
    EXPECT_FALSE(LibraryText.empty());
    // The banner is the first console line, so the restart began with a cleared console.
    EXPECT_EQ(ConsoleLines().front(),
              u"PicoMite MMBasic V7.00.00 (PicoMite_V6.00.02)  (simulated by Tavrino)");
    EXPECT_NE(GetGadgetText(GadgetActivityLog)
                  .find(u"Firmware PicoMite_V6.00.02.uf2 copied to the RPI-RP2 drive"),
              Text::npos);

    // Yes: slots and library erased; the board it fits is offered.
    UseBoards({u"PicoMiteRP2040", u"PicoMiteRP2350"}, u"PicoMiteRP2040");
    // The copy above left BOOTSEL mode, so this press enters it again and the next one copies.
    Press(GadgetPicoUpdateFirmware);
    WriteBytes(Pc("PicoMite_V6.00.02.uf2"), Uf2Image(1, 0xE48BFF57));
    Choose(Pc("PicoMite_V6.00.02.uf2"));
    Dialogs.clear();
    DialogAnswer = AnswerYes;
    Press(GadgetPicoUpdateFirmware);
    // Fatal on purpose, because the next check indexes the second dialog. The erase question comes
    // first, the board question after it, and both get Yes.
    ASSERT_EQ(Dialogs.size(), 2u);
    EXPECT_EQ(Dialogs[1], u"Tavrino: PicoMite_V6.00.02.uf2 is firmware for PicoMiteRP2350.\n\nSet "
                          u"Tavrino to PicoMiteRP2350 too?");
    // The file now has both magics, so the version in its name is used this time.
    EXPECT_EQ(Settings.Board.FirmwareBanner, u"PicoMite MMBasic V6.00.02 (PicoMite_V6.00.02)");
    EXPECT_EQ(SelectedBoard, 1);
    EXPECT_FALSE(fs::exists(TextToUtf8(FlashSlotFileName(1))));
    EXPECT_TRUE(LibraryText.empty());
    // The library must go from the disk as well as from memory.
    EXPECT_FALSE(fs::exists(TextToUtf8(LibraryFilePath())));
    EXPECT_EQ(BootselMode, 0);
}

} // namespace
} // namespace tav
