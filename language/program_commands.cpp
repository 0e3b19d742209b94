/*
 * Carries out the statements that manage the program as a whole, lists the board options and
 * shortens program text. CmdProgram sets the statement text and picks a handler by keyword; the
 * handler reads its arguments at the shared cursor and tests ErrorPending before it acts. LOAD,
 * RUN with a name and CHAIN read the file through ReadProgramFile and differ mainly in the flags
 * they give LoadNewProgram. A restart, a reset or a move to the editor is not done inside the
 * handler but left in PendingAction.
 */
#include "language/program_commands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/board_commands.h"
#include "core/text.h"
#include "core/clock.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "core/word_list.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "interpreter/command_box.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/memory_statement.h"
#include "language/mm_values.h"
#include "language/operands.h"
#include "language/print.h"

namespace tav {

namespace {

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool IsPlainFile(const Text& pcPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(TextToUtf8(pcPath)), ec);
}

// A console line of a command, after what PRINT left pending.
void ConsoleLine(const Text& text) {
    FlushPendingOutput();
    PrintLineToChannel(0, text);
}

// "not simulated yet" for a form whose owner is not in this build.
void FormNotSimulated(std::u16string_view keyword) {
    RaiseError(u"That " + UpperText(keyword) + u" command is not simulated yet");
}

// The statement ends here, then the place test: 1 when the command may go on.
bool EndThenOnlyAtPrompt(const char16_t* refusal) {
    // The end of the statement is tested before the place, so stray text after the keyword is
    // reported first, even inside a program.
    ExpectEndOfStatement();
    if (ErrorPending)
        return false;
    if (!CommandBoxActive) {
        RaiseError(refusal);
        return false;
    }
    return true;
}

// NEW
void CmdNew() {
    if (!EndThenOnlyAtPrompt(u"NEW can only be used at the command prompt"))
        return;
    // A refusal by the user is no error: a console line reports it and ErrorPending stays clear.
    if (!Host.ConfirmSaveChanges()) {
        ConsoleLine(u"NEW cancelled: the program was kept");
        return;
    }
    Host.ClearProgram();
    Host.LogActivity(u"NEW: program memory cleared");
}

// LIST [ALL] [#n [,]] [file$] | LIST COMMANDS | FUNCTIONS | PINS | VARIABLES | SYSTEM ...
void CmdList() {
    // Shared by the two word lists. Nothing is printed when text follows the keyword, and the open
    // PRINT line is flushed first so that the list starts on a row of its own.
    auto listWords = [](const Text& words) {
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        FlushPendingOutput();
        PrintTextLines(0, LineEndsToLf(FormatWordList(words)));
    };
    if (MatchKeyword("COMMANDS")) {
        listWords(SimulatedStatementNames());
        return;
    }
    if (MatchKeyword("FUNCTIONS")) {
        listWords(BuiltinFunctionNames());
        return;
    }
    if (MatchKeyword("PINS")) {
        ExpectEndOfStatement();
        if (!ErrorPending)
            ListPins();
        return;
    }
    if (MatchKeyword("VARIABLES")) {
        ExpectEndOfStatement();
        if (!ErrorPending)
            ListVariables();
        return;
    }
    if (MatchKeyword("SYSTEM")) {
        RaiseError(u"LIST SYSTEM I2C is not simulated yet");
        return;
    }
    // ALL is accepted but changes nothing, so the answer is not looked at.
    MatchKeyword("ALL");
    int channel = 0;
    if (PeekNextCode() == u'#') {
        channel = CheckFileOpen();
        if (ErrorPending)
            return;
        // The comma may be left out, so a missing one raises no error. Channel stays 0, the
        // console, when no #n was given.
        AcceptToken(",");
    }
    Text name;
    const bool named = !AtEndOfStatement();
    if (named)
        name = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    Text text;
    if (!named) {
        text = Host.EditorGetAllText();
    } else {
        // The name as written first, then with ".bas".
        Text pcPath = PicoPathToPcPath(name);
        if (ErrorPending || pcPath.empty())
            return;
        if (!IsPlainFile(pcPath)) {
            pcPath = PicoPathToPcPath(AddBasExtension(name));
            if (ErrorPending || pcPath.empty())
                return;
        }
        // The size is checked against the program flash before the file is read, and the same
        // limit is passed to the read itself.
        if (!FileFitsUse(pcPath, name, ProgramFlashBytes(), ProgramFlashLimitText()))
            return;
        if (!ReadTextFile(pcPath, text, ProgramFlashBytes())) {
            RaiseError(u"File not found: " + name);
            return;
        }
    }
    PrintTextLines(channel, text);
}

// SAVE file$ | IMAGE ... | DATA ... | CONTEXT ... | PERSISTENT n
void CmdSave() {
    // The keyword forms are tried before the file name is evaluated, since EvaluateString would
    // take such a word as the start of an expression. A new form has to be matched above that
    // call.
    if (MatchKeyword("IMAGE")) {
        CmdSaveImage();
        return;
    }
    if (MatchKeyword("DATA")) {
        // The argument gives the direction: 1 saves here, 0 loads in CmdLoad; CmdContext follows
        // the same pattern.
        CmdSaveLoadData(1);
        return;
    }
    if (MatchKeyword("CONTEXT")) {
        CmdContext(1);
        return;
    }
    if (MatchKeyword("PERSISTENT")) {
        // The number waits in n until the rest of the statement has passed, so a faulty statement
        // leaves PersistentValue unchanged.
        const int64_t n = EvaluateInteger();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        PersistentValue = n;
        Host.LogActivity(u"SAVE PERSISTENT " + DecimalText(PersistentValue) +
                         u" (MM.PERSISTENT keeps it until Tavrino closes)");
        return;
    }
    if (MatchKeyword("COMPRESSED") || MatchKeyword("PNG")) {
        RaiseError(u"That SAVE is not simulated yet (SAVE file$, SAVE IMAGE, DATA, CONTEXT and "
                   u"PERSISTENT are)");
        return;
    }
    const Text name = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const Text pcPath = PicoPathToPcPath(AddBasExtension(name));
    if (ErrorPending || pcPath.empty())
        return;
    const Text text = Host.EditorGetAllText();
    // Room is checked before the write begins, so a refusal leaves a file already at that path
    // untouched. The size passed counts line ends as CR LF, the form the file is written in.
    if (!CheckRoomForFile(pcPath, Utf8SizeWithCrlf(text), AddBasExtension(name)))
        return;
    if (!WriteTextFileCrlf(pcPath, text)) {
        RaiseError(u"Cannot write " + name);
        return;
    }
    // An untitled program becomes this file; one with a file keeps it (a copy was saved).
    if (Host.CurrentProgramFile().empty())
        Host.AdoptProgramFile(pcPath, text);
    Host.LogActivity(u"SAVE " + name + u" (" + DecimalText(Utf8SizeWithCrlf(text)) + u" bytes)");
    Host.RefreshPicoDeviceWindow();
}

// LOAD file$ [, R] [, C] | IMAGE | BMP | JPG | PNG ... | DATA ... | CONTEXT ...
void CmdLoad() {
    if (MatchKeyword("IMAGE") || MatchKeyword("BMP")) {
        CmdLoadPicture(u"bmp");
        return;
    }
    if (MatchKeyword("JPG")) {
        CmdLoadPicture(u"jpg");
        return;
    }
    if (MatchKeyword("PNG")) {
        CmdLoadPicture(u"png");
        return;
    }
    if (MatchKeyword("DATA")) {
        CmdSaveLoadData(0);
        return;
    }
    if (MatchKeyword("CONTEXT")) {
        CmdContext(0);
        return;
    }
    if (MatchKeyword("FONT")) {
        RaiseError(u"That LOAD is not simulated yet (LOAD file$, LOAD BMP / JPG / PNG, DATA and "
                   u"CONTEXT are)");
        return;
    }
    const Text name = EvaluateString();
    bool run = false, crunch = false;
    // The options may come in either order and may repeat, as in LOAD "a", C, R. An unknown one
    // raises an error, which also ends the loop.
    while (!ErrorPending && AcceptToken(",")) {
        if (MatchKeyword("R"))
            run = true;
        else if (MatchKeyword("C"))
            crunch = true;
        else
            RaiseError(u"Expected ,R or ,C");
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Without ,R nothing would run after the load, so a program may not use that form. The test
    // comes before the file is read, and the running program stays in place.
    if (!CommandBoxActive && !run) {
        RaiseError(u"Invalid in a program: use LOAD file$, R or RUN file$");
        return;
    }
    Text fullName, pcPath, text;
    if (!ReadProgramFile(name, fullName, pcPath, text))
        return;
    if (crunch) {
        text = CrunchProgramText(text);
        pcPath.clear(); // a crunched program is not the file any more
    }
    LoadNewProgram(text, pcPath, run, false, Text());
    if (!ErrorPending)
        Host.LogActivity(u"LOAD " + fullName + u" (" + DecimalText(Utf8SizeWithCrlf(text)) +
                         u" bytes)");
}

// RUN [file$] [, cmdline$]
void CmdRun() {
    Text name, commandLine;
    // A comma straight after RUN means that there is no file, only a command line: RUN , "x"
    // restarts the current program with "x".
    const bool named = !AtEndOfStatement() && PeekNextCode() != u',';
    if (named)
        name = EvaluateString();
    if (!ErrorPending && AcceptToken(","))
        commandLine = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!named) {
        StopRunWithMessage(u"Restarting");
        // The restart is only requested here, after the current run has been stopped. The command
        // line is stored even when empty, so a plain RUN drops the one from an earlier request.
        PendingAction = kActionRestartRun;
        PendingActionArg = 0;
        NextRunCommandLine = commandLine;
        return;
    }
    Text fullName, pcPath, text;
    if (!ReadProgramFile(name, fullName, pcPath, text))
        return;
    LoadNewProgram(text, pcPath, true, false, commandLine);
    if (!ErrorPending)
        Host.LogActivity(u"RUN " + fullName);
}

// CHAIN file$ [, cmdline$]
void CmdChain() {
    const Text name = EvaluateString();
    Text commandLine;
    // A trailing comma with nothing after it is allowed and gives an empty command line; RUN
    // always evaluates an argument after its comma.
    if (!ErrorPending && AcceptToken(",") && !AtEndOfStatement())
        commandLine = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Tested after parsing, so a malformed CHAIN reports its syntax error first, wherever it is
    // used.
    if (CommandBoxActive) {
        RaiseError(u"CHAIN is used inside a program (use RUN at the command prompt)");
        return;
    }
    Text fullName, pcPath, text;
    if (!ReadProgramFile(name, fullName, pcPath, text))
        return;
    // The first flag starts the program and the second marks the load as a CHAIN; LOAD and RUN
    // pass false for the second.
    LoadNewProgram(text, pcPath, true, true, commandLine);
    if (!ErrorPending)
        Host.LogActivity(u"CHAIN " + fullName + u" (variables kept)");
}

// EDIT [FILE] [file$]
void CmdEdit() {
    if (!CommandBoxActive) {
        RaiseError(u"EDIT inside a running program is not simulated yet (use it in the command "
                   u"box)");
        return;
    }
    MatchKeyword("FILE");
    Text name;
    if (!AtEndOfStatement())
        name = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Without a name, or with an empty one, the program stays as it is and only the focus moves to
    // the editor.
    if (!name.empty()) {
        const Text fullName = AddBasExtension(name);
        const Text pcPath = PicoPathToPcPath(fullName);
        if (ErrorPending || pcPath.empty())
            return;
        if (!FileFitsUse(pcPath, fullName, ProgramFlashBytes(), ProgramFlashLimitText()))
            return;
        Text text;
        // A failed read is not an error here: it is taken as a new file, which still gets its path
        // and a note on the console.
        const bool exists = ReadTextFile(pcPath, text, ProgramFlashBytes());
        StopRunWithMessage(u"Stopped");
        if (!Host.LoadProgramText(text, pcPath)) {
            ConsoleLine(u"EDIT cancelled: the program was kept");
            return;
        }
        // The state is cleared only once the editor has taken the new text. A cancelled EDIT
        // returns before this, and before the focus request, though the run has already been
        // stopped.
        ClearProgramState();
        if (!exists)
            ConsoleLine(fullName + u" is a new file: File > Save (Ctrl+S) writes it to drive A:");
        Host.LogActivity(u"EDIT " + fullName);
    }
    PendingAction = kActionFocusEditor;
}

// AUTOSAVE [CRUNCH | C | APPEND | N]
void CmdAutosave() {
    int crunch = 0, append = 0;
    // At most one option is read, so AUTOSAVE C APPEND fails at the end-of-statement test. N is
    // accepted and means the same as no option.
    if (MatchKeyword("CRUNCH") || MatchKeyword("C"))
        crunch = 1;
    else if (MatchKeyword("APPEND"))
        append = 1;
    else
        MatchKeyword("N");
    if (!EndThenOnlyAtPrompt(u"AUTOSAVE can only be used at the command prompt"))
        return;
    Host.OpenAutosaveWindow(crunch, append);
}

// UPDATE FIRMWARE
void CmdUpdate() {
    if (!MatchKeyword("FIRMWARE")) {
        RaiseError(u"Expected UPDATE FIRMWARE");
        return;
    }
    if (!EndThenOnlyAtPrompt(u"UPDATE FIRMWARE can only be used at the command prompt"))
        return;
    StopRunWithMessage(u"Stopped");
    // The mode is set before the messages and the window calls, so whatever the Pico Device window
    // reads on its refresh already finds BOOTSEL mode on.
    BootselMode = 1;
    FlushPendingOutput();
    PrintLineToChannel(0, u"The Pico restarts in BOOTSEL mode (firmware update): MMBasic is not "
                          u"running.");
    PrintLineToChannel(0, u"Use Copy UF2 File or Reset in the Pico Device window.");
    Host.LogActivity(u"UPDATE FIRMWARE: BOOTSEL mode, the RPI-RP2 drive waits for a .uf2 file");
    Host.ShowPicoDeviceWindow(1);
    Host.RefreshPicoDeviceWindow();
    Host.SetStatusText(u"BOOTSEL mode - see the Pico Device window");
}

// CPU RESTART | CPU SLEEP n
void CmdCpu() {
    if (MatchKeyword("RESTART")) {
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        StopRunWithMessage(u"CPU RESTART");
        // The cause is stored beside the request because the reset itself happens after this
        // handler has returned.
        PendingResetCause = u"Restart";
        PendingAction = kActionSimulatedReset;
        return;
    }
    if (MatchKeyword("SLEEP")) {
        const double seconds = EvaluateNumber();
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (CommandBoxActive) {
            RaiseError(u"CPU SLEEP can't be used in the command box");
            return;
        }
        if (seconds < 0) {
            RaiseError(u"Number out of bounds");
            return;
        }
        // The wait does not block: the deadline is stored first, then the run state changes to a
        // timed wait. Seconds become whole milliseconds, so 1.5 waits 1500 ms and 0.0004 rounds to
        // 0. Zero is allowed, a negative number was refused above.
        WakeTime = DeadlineAfter(NowMs(), RoundToInt64(seconds * 1000));
        RunState = kTimedWait;
        return;
    }
    RaiseError(u"Expected CPU RESTART or CPU SLEEP n");
}

// Makes "GP4" from 4. An unset pin is -1 and would come out as "GP-1", so callers test for it
// first.
Text Gp(int pin) { return u"GP" + DecimalText(pin); }

} // namespace


bool CopyFileBytes(const Text& from, const Text& to) {
    return CopyFileAtomically(TextToUtf8(from), TextToUtf8(to));
}

// Extends the name, finds the PC path, checks the size and then reads. fullName and pcPath are
// filled in even when a later step fails, so only a true result makes the outputs usable. The
// not-found message names the file with its extension.
bool ReadProgramFile(std::u16string_view name, Text& fullName, Text& pcPath, Text& text) {
    fullName = AddBasExtension(name);
    pcPath = PicoPathToPcPath(fullName);
    if (ErrorPending || pcPath.empty() ||
        !FileFitsUse(pcPath, fullName, ProgramFlashBytes(), ProgramFlashLimitText()))
        return false;
    if (!ReadTextFile(pcPath, text, ProgramFlashBytes())) {
        RaiseError(u"File not found: " + fullName);
        return false;
    }
    return true;
}

void CmdProgram(std::u16string_view keyword, std::u16string_view rest) {
    const Text word = UpperText(keyword);
    // Must come before the dispatch, because the handlers take no text and read from the cursor
    // this sets. The keyword itself is matched in any case, through word.
    SetStatementText(rest);
    if (word == u"NEW")
        CmdNew();
    else if (word == u"LIST")
        CmdList();
    else if (word == u"SAVE")
        CmdSave();
    else if (word == u"LOAD")
        CmdLoad();
    else if (word == u"RUN")
        CmdRun();
    else if (word == u"CHAIN")
        CmdChain();
    else if (word == u"EDIT")
        CmdEdit();
    else if (word == u"AUTOSAVE")
        CmdAutosave();
    else if (word == u"UPDATE")
        CmdUpdate();
    else if (word == u"CPU")
        CmdCpu();
    else
        FormNotSimulated(word);
}

// Prints the settings in the form of the OPTION statements that would make them, leaving out what
// is not set: a pin of -1, an empty text or AUTORUN OFF. For a group of pins the first one decides
// for the whole line.
void CmdOptionList() {
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    FlushPendingOutput();
    const BoardSettings& b = Settings.Board;
    auto line = [](const Text& text) { PrintLineToChannel(0, text); };
    line(DeviceNameForBoard() + u" MMBasic " + (IsRp2350Board ? u"RP2350A" : u"RP2040") +
         u" Edition V7.00.00");
    if (b.SystemI2cSda != -1)
        line(u"OPTION SYSTEM I2C " + Gp(b.SystemI2cSda) + u"," + Gp(b.SystemI2cScl));
    if (b.SystemSpiClk != -1)
        line(u"OPTION SYSTEM SPI " + Gp(b.SystemSpiClk) + u"," + Gp(b.SystemSpiMosi) + u"," +
             Gp(b.SystemSpiMiso));
    if (UpperText(b.AutorunSetting) != u"OFF")
        line(u"OPTION AUTORUN " + UpperText(b.AutorunSetting));
    // The panel comes from the display's own variables, not from the board record b like the lines
    // around it.
    if (!PanelName.empty())
        line(u"OPTION LCDPANEL " + PanelName + u", " + PanelOrientation);
    if (b.SdCardCsPin != -1) {
        Text sd = u"OPTION SDCARD " + Gp(b.SdCardCsPin);
        // The SPI pins are added only when the card has its own: with CS 17 alone the line is
        // "OPTION SDCARD GP17", with its own clock three more pins follow.
        if (b.SdCardClk != -1)
            sd += u", " + Gp(b.SdCardClk) + u", " + Gp(b.SdCardMosi) + u", " + Gp(b.SdCardMiso);
        line(sd);
    }
    if (!b.AudioOptionText.empty())
        line(u"OPTION AUDIO " + b.AudioOptionText);
    if (b.GpsTxPin != -1)
        line(u"OPTION GPS " + Gp(b.GpsTxPin) + u"," + Gp(b.GpsRxPin) + u", " +
             DecimalText(b.GpsBaud));
    // The password is never printed: asterisks say that one is stored.
    if (IsWebMiteBoard && !Settings.Wifi.WifiSsid.empty())
        line(u"OPTION WIFI " + Settings.Wifi.WifiSsid + u", " +
             (Settings.Wifi.WifiPassword.empty() ? u"" : u"********"));
}

// Works line by line: tabs become blanks, the ends are trimmed, comments and empty lines go, and
// runs of blanks outside quotes shrink to one. An indented PRINT followed by two blanks, "a  b"
// and a ' comment comes out as PRINT "a  b", the blanks in the string kept.
Text CrunchProgramText(std::u16string_view text) {
    Text result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        // A last line without a line feed ends at the end of the text; start then passes the size
        // and the loop stops. The result still gets a line feed after it.
        if (end == std::u16string_view::npos)
            end = text.size();
        Text line(text.substr(start, end - start));
        start = end + 1;
        for (char16_t& c : line)
            if (c == u'\t')
                c = u' ';
        line = Text(TrimSpaces(line));
        // Each quote mark flips the state, so an apostrophe inside a string does not start a
        // comment.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == u'"')
                quoted = !quoted;
            else if (line[i] == u'\'' && !quoted) {
                // The trimmed view points into line itself, so it is copied into a new Text before
                // line is replaced. The break is needed because the scan was walking the old
                // contents.
                line = Text(TrimSpaces(std::u16string_view(line).substr(0, i)));
                break;
            }
        }
        // The blank or line end after REM keeps a name such as REMARK from being taken for a
        // comment. Since ' comments are cut first, REM followed directly by an apostrophe is
        // dropped too.
        if (line.size() >= 3 && EqualsNoCase(std::u16string_view(line).substr(0, 3), u"REM") &&
            (line.size() == 3 || line[3] == u' '))
            line.clear();
        if (line.empty())
            continue;
        Text squeezed;
        // Starts again for the second pass, because an unclosed string leaves the first scan with
        // quoted still true.
        quoted = false;
        for (char16_t c : line) {
            if (c == u'"')
                quoted = !quoted;
            // The flag is already updated for this character, so blanks after an opening quote are
            // kept. The first blank of a run outside quotes is copied, and the ones after it find
            // it at the back and are skipped.
            if (c == u' ' && !quoted && !squeezed.empty() && squeezed.back() == u' ')
                continue;
            squeezed.push_back(c);
        }
        result += squeezed + u"\n";
    }
    return result;
}

} // namespace tav
