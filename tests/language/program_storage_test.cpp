// The whole-program commands, transfers, saved variables and Flash_Nuke typed into the
// command box of Tavrino started on the headless toolkit, with the requesters and
// dialogs answered by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "app/main_loop.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "editor/code_editor.h"
#include "interpreter/arrays.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "language/flash_slots.h"
#include "language/transfers.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/main_window.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"
#include "support/drive_fixture.h"
#include "support/events.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// Fixture of the tests below: Tavrino started with a temporary drive A:, no variables left over
// and a scripted user. Type sends a command through the same event the Enter key of the command
// box raises and returns what it printed. Answer queues the reply a requester will take, so it has
// to be called before the command that opens the requester.
class ProgramStorageTest : public test::StartedWithDriveTest {
protected:
    ProgramStorageTest() : StartedWithDriveTest("tav_program_storage_") {}
    void SetUp() override {
        // A fatal assertion inside the base SetUp leaves only that function; the wrapper ends this
        // one too, so the lines below never run on a half-started program.
        ASSERT_NO_FATAL_FAILURE(StartedWithDriveTest::SetUp());
        ResetVariables(false);
        EnsureDriveAFolder();
    }
    // A line typed into the command box and Enter; the console lines it added.
    std::vector<std::string> Type(const std::string& line) {
        SetGadgetText(GadgetCommandBox, Utf8ToText(line));
        std::vector<std::string> added =
            ConsoleLinesAfter(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
        // The echo of the command is dropped only where it comes first, so an empty result means
        // that the command printed nothing.
        if (!added.empty() && added.front() == "> " + line)
            added.erase(added.begin());
        return added;
    }
    // The value is UTF-8. An OpenFile answer may hold several paths, separated by line feeds.
    void Answer(RequesterKind kind, const std::string& value, bool cancel = false) {
        RequesterAnswer a;
        a.Kind = kind;
        a.Cancel = cancel;
        a.Value = Utf8ToText(value);
        QueueRequesterAnswer(a);
    }
};

using Lines = std::vector<std::string>;

TEST_F(ProgramStorageTest, SendCopiesTheDriveFileOrTheProgramToThePc) {
    // The length is given because the text holds a NUL: a, CR, LF, b, NUL, c make 6 bytes, and
    // without it the string would end after 4.
    WriteBytes(Drive("t.txt"), std::string("a\r\nb\0c", 6));
    Answer(RequesterKind::SaveFile, Pc("t.txt"));
    EXPECT_EQ(Type("XMODEM SEND \"t.txt\""), Lines{"XMODEM: sent 6 bytes"});
    EXPECT_EQ(ReadBytes(Pc("t.txt")), std::string("a\r\nb\0c", 6));

    // No answer is queued this time: a requester left unanswered counts as cancelled.
    EXPECT_EQ(Type("XMODEM SEND \"t.txt\""), Lines{"XMODEM: the PC cancelled the transfer"});

    // The untitled program: YMODEM counts its file names, the text goes with CR LF.
    SetEditorText(u"PRINT 1\r\n");
    // The counter is global and goes into the suggested names, so it is set back to make the two
    // sends below ask for FILE1.DAT and then FILE2.DAT.
    YmodemFileCounter = 0;
    Answer(RequesterKind::SaveFile, Pc("y1.bas"));
    EXPECT_EQ(Type("YMODEM S"), Lines{"YMODEM: sent 9 bytes"});
    Answer(RequesterKind::SaveFile, Pc("y2.bas"));
    Type("YMODEM SEND");
    const std::vector<Text>& log = HeadlessRequesterLog();
    // Fatal, because size() is unsigned: with fewer than two entries, size() - 2 would wrap to a
    // huge index.
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 2].find(u"where should the PC save FILE1.DAT?"), Text::npos);
    EXPECT_NE(log.back().find(u"where should the PC save FILE2.DAT?"), Text::npos);
    EXPECT_EQ(ReadBytes(Pc("y2.bas")), "PRINT 1\r\n");

    // The parent folders do not exist, so the PC side fails after the drive file was found. The
    // next line fails earlier, on the drive side, and needs no answer.
    Answer(RequesterKind::SaveFile, Pc("missing/folder/x.bas"));
    EXPECT_EQ(Type("ZMODEM SEND \"t.txt\""),
              Lines{"Error: The PC could not write " + Pc("missing/folder/x.bas")});
    EXPECT_EQ(Type("XMODEM SEND \"none.txt\""), Lines{"Error: File not found: none.txt"});
    EXPECT_EQ(Type("XMODEM FOO"), Lines{"Error: Expected XMODEM SEND, RECEIVE or CRUNCH"});
}

TEST_F(ProgramStorageTest, ReceiveReplacesTheProgramOrWritesADriveFile) {
    // 36 bytes: 11 for the comment line, 23 for the PRINT line and 2 for the blank one, CR LF
    // included. The double space inside the quotes is there to tell crunching from plain copying.
    WriteBytes(Pc("in.bas"), "' comment\r\n  PRINT   \"x  y\"  ' z\r\n\r\n");
    SetEditorText(u"PRINT \"kept\"\r\n");
    Answer(RequesterKind::OpenFile, "", true);
    EXPECT_EQ(Type("XMODEM RECEIVE"),
              Lines{"XMODEM: the PC cancelled the transfer (nothing was changed)"});
    // The editor hands its text back with LF alone, although it was set with CR LF.
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"kept\"\n");

    Answer(RequesterKind::OpenFile, Pc("in.bas"));
    EXPECT_EQ(Type("XMODEM R"), Lines{"XMODEM: received 36 bytes into program memory"});
    EXPECT_EQ(EditorGetAllText(), u"' comment\n  PRINT   \"x  y\"  ' z\n\n");

    // RECEIVE copies the file unchanged, CRUNCH stores its crunched text.
    Answer(RequesterKind::OpenFile, Pc("in.bas"));
    EXPECT_EQ(Type("YMODEM RECEIVE \"r.bas\""), Lines{"YMODEM: received 36 bytes into r.bas"});
    EXPECT_EQ(ReadBytes(Drive("r.bas")), ReadBytes(Pc("in.bas")));
    Answer(RequesterKind::OpenFile, Pc("in.bas"));
    // Crunching drops the comments, the indent and the blank line and squeezes spaces outside
    // quotes: 12 characters and CR LF are left. The count reported is that of the 14 bytes
    // written, not of the 36 read.
    EXPECT_EQ(Type("XMODEM CRUNCH \"c.bas\""), Lines{"XMODEM: received 14 bytes into c.bas"});
    EXPECT_EQ(ReadBytes(Drive("c.bas")), "PRINT \"x  y\"\r\n");

    Answer(RequesterKind::OpenFile, Pc("gone.bas"));
    EXPECT_EQ(Type("XMODEM RECEIVE \"g.bas\""),
              Lines{"Error: The PC could not read " + Pc("gone.bas")});
    // Refused before any requester opens, so no answer is queued for it.
    EXPECT_EQ(Type("XMODEM RECEIVE \"*\""), Lines{"Error: Only ZMODEM RECEIVE takes \"*\""});
    // The answers with a path all named this one folder, so the result is the same whether or not
    // a failed read updates it.
    EXPECT_EQ(Settings.Board.LastTransferFolder, Utf8ToText(Pc("")));
}

TEST_F(ProgramStorageTest, ZmodemReceivesSeveralFilesIntoAFolder) {
    WriteBytes(Pc("a.txt"), "aa");
    WriteBytes(Pc("b.txt"), "bbb");
    WriteBytes(Pc("c.dat"), "c");
    // One requester answer with three paths; the files hold 2 + 3 + 1 = 6 bytes, the total
    // reported below.
    const std::string three = Pc("a.txt") + "\n" + Pc("b.txt") + "\n" + Pc("c.dat");
    Answer(RequesterKind::OpenFile, three);
    EXPECT_EQ(Type("ZMODEM RECEIVE \"*\""), Lines{"ZMODEM: received 3 files, 6 bytes"});
    EXPECT_EQ(ReadBytes(Drive("b.txt")), "bbb");

    // The folder in front of the * has to exist already: "sub" does, while "none" further down is
    // not created and its first file fails, hence 0 files received before it.
    fs::create_directories(Drive("sub"));
    Answer(RequesterKind::OpenFile, Pc("a.txt"));
    EXPECT_EQ(Type("ZMODEM R \"sub/*\""), Lines{"ZMODEM: received 1 file, 2 bytes"});
    EXPECT_EQ(ReadBytes(Drive("sub/a.txt")), "aa");

    Answer(RequesterKind::OpenFile, three);
    EXPECT_EQ(Type("ZMODEM RECEIVE \"none/*\""),
              Lines{"Error: Cannot write none/a.txt (0 files received before it)"});
    Answer(RequesterKind::OpenFile, "", true);
    EXPECT_EQ(Type("ZMODEM RECEIVE \"*\""), Lines{"ZMODEM: the PC cancelled the transfer"});
}

TEST_F(ProgramStorageTest, SavedVariablesLineFormatAndSizeLimit) {
    Type("x = 42");
    // C3 A9 is the UTF-8 form of é. The saved line holds four hex digits for each UTF-16 unit
    // instead: h is 0068 and é is 00E9.
    Type("s$ = \"h" "\xC3\xA9" "\"");
    Type("VAR SAVE x, s$");
    const std::string file = ReadBytes(TextToUtf8(SavedVariablesPath()));
    // A number is saved as the bits of its double: 42 is 1.3125 x 2^5, which gives
    // 4045000000000000. Keys are in upper case, and the lines do not follow the order of the names
    // in the command, as S$ comes before X.
    EXPECT_EQ(file, "S$\t1\t0\t0\t0\t0\t0\t006800E9\r\nX\t0\t0\t0\t0\t0\t4045000000000000\t\r\n");

    // Key 2 + text + 8 may reach 16,384 bytes, not more.
    Type("VAR CLEAR");
    // The longest text that fits: 2 + 16,374 + 8 = 16,384. One more character makes 16,385 and is
    // refused. The VAR CLEAR before it keeps the variables saved earlier out of the sum.
    Type("s$ = STRING$(16374, \"a\")");
    EXPECT_EQ(Type("VAR SAVE s$"), Lines{});
    Type("s$ = s$ + \"a\"");
    EXPECT_EQ(Type("VAR SAVE s$"),
              Lines{"Error: VAR SAVE: the saved variables would need more than 16KB"});
}

TEST_F(ProgramStorageTest, RestoreSkipsLinesThatAreNoSavedVariable) {
    // What follows the key in a line for a plain number, so that a line built with it can be
    // refused for its key alone.
    const std::string good = "\t0\t0\t0\t0\t0\t4045000000000000\t\r\n"; // 42
    // Written straight to the file, since VAR SAVE would not produce such lines. G() has the
    // single bound 3, so G(2) lies inside it, G(4) beyond it, and G(1,1) has one index too many;
    // H(1) has no H() line before it.
    WriteBytes(TextToUtf8(SavedVariablesPath()),
               "OK" + good +                                        // kept
               "no tab here\r\n" + "\tX" + good +                   // no key
               "1X" + good + "A B" + good +                         // no variable key
               "D()\t0\t0\t3\t2\t2\t0\t\r\n" +                      // three dimensions
               "E()\t0\t0\t1\t-1\t0\t0\t\r\n" +                     // negative bound
               "F()\t0\t0\t2\t999999\t999999\t0\t\r\n" +            // beyond DIM
               "G()\t0\t0\t1\t3\t0\t0\t\r\n" + "G(2)" + good +      // kept
               "G(4)" + good + "G(1,1)" + good + "H(1)" + good +    // outside, no array
               "N\tx\t0\t0\t0\t0\tZZ\t\r\n");                       // bad numbers read as 0
    EXPECT_EQ(Type("VAR RESTORE"), Lines{});
    std::set<Text> globals;
    // Reads the global scope directly, because naming a missing variable in a PRINT would not show
    // whether it had been restored.
    ForEachEntry(Scopes[0].variables, [&](const Text& key, const Variable&) { globals.insert(key); });
    for (const char16_t* key : {u"OK", u"G()", u"G(2)", u"N"})
        EXPECT_TRUE(globals.count(key)) << TextToUtf8(key);
    for (const char16_t* key : {u"X", u"1X", u"A B", u"D()", u"E()", u"F()", u"G(4)", u"G(1,1)",
                                u"H(1)"})
        EXPECT_FALSE(globals.count(key)) << TextToUtf8(key);
    // N is kept although its numbers cannot be read: its value is 0, where the other two show the
    // 42 of their lines.
    EXPECT_EQ(Type("PRINT OK; G(2); N"), Lines{" 42 42 0"});
}

TEST_F(ProgramStorageTest, SaveNamesAnUntitledProgramAndCopiesATitledOne) {
    SetEditorText(u"PRINT 1\r\n");
    // Marks the program as changed, so that the 0 expected after SAVE proves the command cleared
    // the mark.
    ProgramModified = 1;
    EXPECT_EQ(Type("SAVE \"first\""), Lines{});
    EXPECT_EQ(CurrentProgramFile, Utf8ToText(Drive("first.bas").string()));
    EXPECT_EQ(ProgramModified, 0);
    EXPECT_EQ(ReadBytes(Drive("first.bas")), "PRINT 1\r\n");

    // With a title already set, SAVE under another name writes a copy only: the current file stays
    // first.bas. The extension given is kept, where "first" above received .bas.
    Type("SAVE \"copy.txt\"");
    EXPECT_EQ(CurrentProgramFile, Utf8ToText(Drive("first.bas").string()));
    EXPECT_EQ(ReadBytes(Drive("copy.txt")), "PRINT 1\r\n");

    // LIST tries the name as written first, then with ".bas"; #n writes the lines there.
    WriteBytes(Drive("x"), "plain\r\n");
    // Both names exist with different contents, so the output tells which one LIST took. "first"
    // exists only with .bas and shows the second try.
    WriteBytes(Drive("x.bas"), "basic\r\n");
    EXPECT_EQ(Type("LIST \"x\""), Lines{"plain"});
    EXPECT_EQ(Type("LIST \"first\""), Lines{"PRINT 1"});
    Type("OPEN \"l.txt\" FOR OUTPUT AS #1");
    Type("LIST #1, \"x.bas\"");
    Type("CLOSE #1");
    EXPECT_EQ(ReadBytes(Drive("l.txt")), "basic\r\n");
}

TEST_F(ProgramStorageTest, NewAndEditAskBeforeReplacingTheProgram) {
    SetEditorText(u"PRINT 1\r\n");
    ProgramModified = 1;
    // Cancel keeps the program and stops the command; No, set further down, goes on without saving
    // it.
    SetMessageDialogPolicy({true, DialogAnswerChoice::Cancel});
    EXPECT_EQ(Type("NEW"), Lines{"NEW cancelled: the program was kept"});
    EXPECT_EQ(Type("EDIT \"other\""), Lines{"EDIT cancelled: the program was kept"});
    EXPECT_EQ(EditorGetAllText(), u"PRINT 1\n");

    SetMessageDialogPolicy({true, DialogAnswerChoice::No});
    // The file does not exist, so EDIT empties the editor and sets the title, and the message says
    // that a save is still needed to create it.
    EXPECT_EQ(Type("EDIT FILE \"other\""),
              Lines{"other.bas is a new file: File > Save (Ctrl+S) writes it to drive A:"});
    EXPECT_EQ(CurrentProgramFile, Utf8ToText(Drive("other.bas").string()));
    EXPECT_EQ(EditorGetAllText(), u"");

    SetEditorText(u"PRINT 2\r\n");
    ProgramModified = 1;
    Type("x = 5");
    // Creates the saved variables file, so that its absence after NEW means something.
    Type("VAR SAVE x");
    // The No policy is still in force, so NEW goes through although the program is marked as
    // changed.
    EXPECT_EQ(Type("NEW"), Lines{});
    EXPECT_EQ(EditorGetAllText(), u"");
    EXPECT_TRUE(CurrentProgramFile.empty());
    EXPECT_FALSE(fs::exists(TextToUtf8(SavedVariablesPath()))); // a new program forgets them
}

TEST_F(ProgramStorageTest, AutosaveAppendsOrReplacesAndRunsOnF2) {
    // No line break at the end: APPEND has to add one, or the two PRINT statements would share a
    // line.
    SetEditorText(u"PRINT \"one\"");
    Type("AUTOSAVE APPEND");
    ASSERT_TRUE(IsWindowShown(WindowAutosave));
    SetGadgetText(GadgetAutosaveText, u"PRINT \"two\"\r\n");
    HandleEvent(test::MenuEvent(MenuIdAutosaveSave, WindowAutosave));
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"one\"\nPRINT \"two\"\n");
    // The count is of the whole program with CR LF, not of the appended part: 11 + 2 bytes for
    // each of the two lines, 26 in all.
    EXPECT_EQ(ConsoleLines().back(), u"Saved 26 bytes");

    Type("AUTOSAVE CRUNCH");
    SetGadgetText(GadgetAutosaveText, u"' note\r\n\r\nPRINT   \"three\" ' x\r\n");
    WindowEvent run;
    run.Kind = EventKind::Gadget;
    run.Window = WindowAutosave;
    run.Gadget = GadgetAutosaveSaveRun;
    run.Type = EventType::LeftClick;
    HandleEvent(run);
    // The event only asks for the run; the main loop carries it out. Both conditions are needed,
    // as RunState can still be kStopped while the start is pending, and the wait would then end
    // before the program ran.
    RunMainLoopUntil([] { return RunState == kStopped && PendingAction == kActionNone; }, 5000, 1);
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"three\"\n");
    EXPECT_EQ(ConsoleLines().back(), u"three");
    EXPECT_FALSE(IsWindowShown(WindowAutosave));

    Type("AUTOSAVE");
    WindowEvent close;
    close.Kind = EventKind::Close;
    close.Window = WindowAutosave;
    HandleEvent(close);
    EXPECT_EQ(ConsoleLines().back(), u"AUTOSAVE cancelled: program memory unchanged");
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"three\"\n");
}

TEST_F(ProgramStorageTest, UpdateFirmwareAndCpuRestart) {
    // The extra parentheses keep the macro from splitting its arguments at the comma between the
    // two lines; a list of one line needs none.
    EXPECT_EQ(Type("UPDATE FIRMWARE"),
              (Lines{"The Pico restarts in BOOTSEL mode (firmware update): MMBasic is not running.",
                     "Use Copy UF2 File or Reset in the Pico Device window."}));
    EXPECT_EQ(BootselMode, 1);
    EXPECT_EQ(StatusText(), u"BOOTSEL mode - see the Pico Device window");
    // Leaves BOOTSEL mode by hand, so that the restart is tested from the normal state.
    BootselMode = 0;
    Type("CPU RESTART");
    // The notice is the first line of the console, so the restart begins with an empty one.
    EXPECT_NE(ConsoleLines().front().find(u"(simulated by Tavrino)"), Text::npos);
    EXPECT_EQ(Type("PRINT MM.INFO(BOOT)"), Lines{"Restart"});
}

TEST_F(ProgramStorageTest, FlashNukeBlanksTheBoardButNeverFollowsALink) {
    // A drive A: with a file, a read-only file, a folder and a link out of the drive.
    fs::create_directories(Folder / "outside");
    WriteBytes(Folder / "outside" / "keep.txt", "keep");
    WriteBytes(Drive("f.bas"), "x");
    WriteBytes(Drive("ro.txt"), "r");
    // A read-only file must go like the others.
    fs::permissions(Drive("ro.txt"), fs::perms::owner_read);
    fs::create_directories(Drive("dir/deeper"));
    WriteBytes(Drive("dir/deeper/g.txt"), "g");
    // A delete that went through this link would reach keep.txt outside the drive; only the link
    // itself may go.
    fs::create_directory_symlink(Folder / "outside", Drive("link"));
    WriteBytes(TextToUtf8(FlashSlotFileName(1)), "PRINT 1\r\n");
    // The library lives both in memory and in its file, and both are set here because both must be
    // gone afterwards.
    LibraryText = u"SUB A\nEND SUB\n";
    WriteBytes(TextToUtf8(LibraryFilePath()), "SUB A\r\nEND SUB\r\n");
    // These settings are moved away from the values a blank board has (Off and -1), so that the
    // checks below can see the reset.
    Settings.Board.AutorunSetting = u"On";
    Settings.Board.SystemI2cSda = 0;
    Settings.Board.SystemI2cScl = 1;

    // First the refusal: the question is asked, and nothing on the drive changes.
    DialogAnswer = AnswerNo;
    FlashNuke();
    EXPECT_TRUE(fs::exists(Drive("f.bas")));
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_NE(Dialogs[0].find(u"Tavrino - Flash_Nuke: Erase the simulated Pico completely, like "
                              u"flash_nuke.uf2?\n\nGone: flash slots 1-3, the library"),
              Text::npos);
    EXPECT_NE(Dialogs[0].find(u"which is\n" + Utf8ToText((Folder / "A").string()) + u"\n\nThe"),
              Text::npos);

    DialogAnswer = AnswerYes;
    FlashNuke();
    // The drive folder itself has to remain, since is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(Folder / "A"));
    EXPECT_EQ(ReadBytes(Folder / "outside" / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(TextToUtf8(FlashSlotFileName(1))));
    EXPECT_FALSE(fs::exists(TextToUtf8(LibraryFilePath())));
    EXPECT_TRUE(LibraryText.empty());
    EXPECT_EQ(Settings.Board.AutorunSetting, u"Off");
    EXPECT_EQ(Settings.Board.SystemI2cSda, -1);
    EXPECT_EQ(StatusText(), u"Flash_Nuke: the simulated Pico is blank, as after flash_nuke.uf2");
    EXPECT_EQ(Type("FLASH LIST"),
              (Lines{"Slot 1 available", "Slot 2 available", "Slot 3 available"}));
}

TEST_F(ProgramStorageTest, FlashNukeRefusesARunningProgramAndAHomeFolderDrive) {
    // Only the state is faked, no program runs. It is put back before the first assertion, which
    // may leave the test early.
    RunState = kRunning;
    FlashNuke();
    RunState = kStopped;
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0], u"Tavrino - Flash_Nuke: Stop the program first.");

    // Drive A: set to the home folder itself: nothing in it is touched.
    fs::create_directories(Folder / "home");
    WriteBytes(Folder / "home" / "precious.txt", "p");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the pointer from getenv need not stay valid after the setenv below.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", (Folder / "home").c_str(), 1);
    // The root ends with a slash and HOME does not, so the two must be recognised as the same
    // folder in spite of it.
    DriveARoot = Utf8ToText((Folder / "home").string() + "/");
    FlashNuke();
    ::setenv("HOME", savedHome.c_str(), 1);
    // Only one more dialog: the refusal comes in place of the question, not after a Yes.
    ASSERT_EQ(Dialogs.size(), 2u);
    EXPECT_EQ(Dialogs[1], u"Tavrino - Flash_Nuke: Drive A: is " +
                              Utf8ToText((Folder / "home").string()) +
                              u": Flash_Nuke will not empty it");
    EXPECT_TRUE(fs::exists(Folder / "home" / "precious.txt"));
}

TEST_F(ProgramStorageTest, ReadersRefuseAFileTooLargeForTheirUseBeforeReadingIt) {
    // Sparse files: huge by their length, next to nothing on the PC's disk. Read, each
    // would take gigabytes of memory.
    const auto sparse = [&](const std::string& name, off_t size) {
        WriteBytes(Drive(name), "x");
        // truncate lengthens the file of one byte with a hole, which takes up no disk space. The
        // ASSERT leaves only the lambda, not the test.
        ASSERT_EQ(::truncate(Drive(name).c_str(), size), 0);
    };
    // 4 << 30 is 4294967296, too large for a 32-bit int, so the shift is done in off_t.
    const off_t huge = off_t(4) << 30;
    for (const char* name : {"big.bas", "big.bmp", "big.png", "big.wav"})
        sparse(name, huge);
    // One byte over the limit of a slot, yet well below the 184320 bytes of program flash, so only
    // the slot limit can refuse it.
    sparse("slot.bas", kFlashSlotBytes + 1);
    const std::string program = "(4294967296 bytes; the program flash holds 184320 bytes)";
    const std::string slot = "(131073 bytes; a flash slot holds 131072 bytes)";
    const std::string picture =
        "(4294967296 bytes; a picture for a 320 x 240 display takes at most 1294336 bytes)";
    // The rows run in order on one board. An empty message marks a command that must succeed in
    // silence: the two OPTION rows set up the display and the sound for the rows after them. The
    // bare name "big" becomes .bas, .bmp, .png or .wav according to the command.
    const struct {
        const char* line;
        std::string message;
    } cases[] = {
        {"RUN \"big\"", "big.bas is too large " + program},
        {"LOAD \"big\"", "big.bas is too large " + program},
        {"LIST \"big.bas\"", "big.bas is too large " + program},
        {"LIBRARY LOAD \"slot\"", "slot.bas is too large " + slot},
        {"LIBRARY DISK LOAD \"slot.bas\"", "slot.bas is too large " + slot},
        {"FLASH DISK LOAD 1, \"slot.bas\"", "slot.bas is too large " + slot},
        {"FLASH LOAD IMAGE 1, \"big\"", "big.bmp is too large " + picture},
        {"OPTION LCDPANEL ILI9341", ""},
        {"LOAD PNG \"big\"", "big.png is too large " + picture},
        {"BLIT LOAD 1, \"big\"", "big.bmp is too large " + picture},
        {"OPTION AUDIO GP0, GP1", ""},
        {"PLAY WAV \"big\"",
         "big.wav is too large (4294967296 bytes; Tavrino plays WAV files of at most 67108864 "
         "bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Type(c.line), c.message.empty() ? Lines{} : Lines{"Error: " + c.message})
            << c.line;
    // The refused loads above must not leave a slot marked as used.
    EXPECT_EQ(Type("FLASH LIST"), (Lines{"Slot 1 available", "Slot 2 available", "Slot 3 available"}));
    // A slot file too large for its slot (put there from the PC) is not read either.
    sparse("../slot-too-big", kFlashSlotBytes + 1);
    // The rename moves the sparse file as it is, where a copy might write out its length. FLASH
    // RUN then reports an error, while FLASH LIST still lists the slot and goes on to the next.
    fs::rename(Drive("../slot-too-big"), TextToUtf8(FlashSlotFileName(2)));
    EXPECT_EQ(Type("FLASH RUN 2"), Lines{"Error: Flash slot 2 is too large " + slot});
    EXPECT_EQ(Type("FLASH LIST"),
              (Lines{"Slot 1 available", "Slot 2 in use: too large to read", "Slot 3 available"}));
}

// A library that declares (CONST, DIM, a structure) runs in front of every program, also of
// one CHAIN or FLASH CHAIN starts: there its declarations take what the run kept as made,
// with the values it kept; a global the program before erased is declared anew. A chained
// program's own declarations are refused as ever for a name it or the library declared.
TEST_F(ProgramStorageTest, ChainAndFlashChainRunWithALibraryThatDeclares) {
    // LibList(2) has the indices 0 to 2, so LibList(2) is 3 at first.
    WriteBytes(Drive("lib.bas"), "CONST LibVer = 3\r\n"
                                 "DIM LibCount = 10, LibList(2) = (1, 2, 3)\r\n"
                                 "TYPE Pt\r\n  X AS INTEGER\r\nEND TYPE\r\n"
                                 "DIM P AS Pt = (7)\r\n"
                                 "PRINT \"library\"\r\n");
    EXPECT_EQ(Type("LIBRARY LOAD \"lib\""), Lines{});
    ASSERT_FALSE(LibraryText.empty());
    // Each row is a main program, to which the loop adds the CHAIN line, and the child it starts.
    // "library" appears twice because the library runs before both. In the first row main changes
    // 10, 3 and 7 to 11, 30 and 8; the library's DIM lines run again, and the child still prints
    // the changed values.
    const struct {
        const char* what;
        const char* main;  // before the CHAIN
        const char* child;
        Lines console;
        const char16_t* status;
    } cases[] = {
        {"values kept",
         "PRINT \"main\"; LibVer; LibCount; LibList(2); P.X\n"
         "LibCount = 11 : LibList(2) = 30 : P.X = 8 : x = 5\n",
         "PRINT \"child\"; LibVer; LibCount; LibList(2); P.X; x\n",
         {"library", "main 3 10 3 7", "library", "child 3 11 30 8 5"}, u"Program finished"},
        {"an erased global declared anew", "ERASE LibList, LibCount\n",
         "PRINT LibList(2); LibCount\n", {"library", "library", " 3 10"}, u"Program finished"},
        {"the program's own second declaration", "",
         "DIM Own = 1\nDIM Own = 2\n", {"library", "library"},
         u"Error in line 2: OWN is already declared"},
        {"a name the program before declared", "x = 5\n", "DIM x\n", {"library", "library"},
         u"Error in line 1: X is already declared"},
        {"a name of the library", "", "CONST LibVer = 4\n", {"library", "library"},
         u"Error in line 1: LIBVER is already declared"},
        {"a structure of the library", "", "DIM P AS Pt\n", {"library", "library"},
         u"Error in line 1: P{} is already declared"},
    };
    for (const char* chain : {"CHAIN \"child\"", "FLASH CHAIN 1"}) {
        for (const auto& c : cases) {
            const std::string what = std::string(chain) + ", " + c.what;
            WriteBytes(Drive("main.bas"), std::string(c.main) + chain + "\n");
            WriteBytes(Drive("child.bas"), c.child);
            // The O overwrites: slot 1 still holds the child of the row before.
            Type("FLASH DISK LOAD 1, \"child.bas\", O");
            // Type is not used here, since the run goes on in the main loop after the event and
            // the whole console is compared.
            SetGadgetText(GadgetCommandBox, u"RUN \"main\"");
            HandleEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
            ASSERT_TRUE(RunMainLoopUntil(
                [] { return RunState == kStopped && PendingAction == kActionNone; }, 5000, 1))
                << what;
            // Output still held back has to reach the console lines before they are read.
            FlushConsoleOutput();
            Lines console;
            for (const Text& line : ConsoleLines())
                console.push_back(TextToUtf8(line));
            // The lists hold no echo and nothing from earlier rows, so RUN has to start with an
            // empty console.
            EXPECT_EQ(console, c.console) << what;
            // Errors are looked for in the status bar. Their line numbers count from the top of
            // the child, not of the library in front of it.
            EXPECT_EQ(StatusText(), c.status) << what;
        }
    }
}

TEST_F(ProgramStorageTest, FilesShowsNothingThroughALinkOutOfTheDrive) {
    // A size of 1234 would stand out in the listing, where the link has to show 0.
    WriteBytes(Pc("secret.txt"), std::string(1234, 's'));
    fs::create_symlink(Pc("secret.txt"), Drive("out.txt"));
    fs::create_directory_symlink(Folder / "pc", Drive("outdir"));
    WriteBytes(Drive("in.txt"), "12345");
    fs::create_symlink(Drive("in.txt"), Drive("within.txt")); // stays on the drive: looked through
    // A link out of the drive is listed as a file of size 0, even when it leads to a folder: hence
    // 0 directories and 4 files. within.txt shows the 5 bytes of its target.
    EXPECT_EQ(Type("FILES"), (Lines{"A:/", "         5  in.txt", "         0  out.txt",
                                    "         0  outdir", "         5  within.txt",
                                    "0 directories, 4 files"}));
    // The first DIR$ finds no folder, as outdir does not count as one, so nothing is printed in
    // front of the first bar.
    EXPECT_EQ(Type("? DIR$(\"*\", DIR); \"|\"; DIR$(\"out*\", FILE); \"|\""), Lines{"|out.txt|"});
    // Nothing else reaches through it either.
    for (const char* line : {"OPEN \"out.txt\" FOR INPUT AS #1", "? MM.INFO(FILESIZE \"out.txt\")",
                             "COPY \"out.txt\" TO \"copy.txt\"", "CHDIR \"outdir\""}) {
        const Lines lines = Type(line);
        // Fatal, because back() on an empty list below would be undefined.
        ASSERT_FALSE(lines.empty()) << line;
        EXPECT_NE(lines.back().find("outside drive A:"), std::string::npos) << line << ": " << lines.back();
    }
}

} // namespace
} // namespace tav
