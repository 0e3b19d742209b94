/*
 * Runs the console as a live terminal on a serial port. PollRealPicoMonitor has to be called
 * repeatedly: it takes the bytes that have arrived and passes them to PicoTerminalFilter, which
 * builds the current line and has it shown or committed. In the other direction, menu commands and
 * changes of the input box end in SendToRealPico. Starting and stopping switch the port, labels
 * and shortcuts together, and MonitoringRealPico in the shared PicoTerminal is the flag by which
 * the polling, sending and event functions do nothing while no monitor runs.
 */
#include "deploy/monitor.h"

#include "core/ids.h"
#include "core/run_state.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {

// A half-received line or control sequence is kept here between polls, so one that is split over
// two reads is still put together.
PicoTerminalState PicoTerminal;

namespace {

// The monitor is a terminal of single-byte characters: what the user types goes out as one
// byte per character, its code (the board prints CHR$(176) as a degree sign and reads one
// back the same way); a character the byte cannot hold goes as "?".
std::string BytesOf(const Text &typed) {
    std::string bytes;
    bytes.reserve(typed.size());
    for (char16_t c : typed)
        bytes.push_back(c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    return bytes;
}

// A click has already ticked the box when MonitorCheckBoxChanged asks for a start, so each start
// that fails takes the tick off again.
void UntickMonitorBox() { SetGadgetState(GadgetConsoleMonitor, 0); }

Text T(const std::string &utf8) { return Utf8ToText(utf8); }

} // namespace

void UpdateConsoleTitle() {
    if (PicoTerminal.MonitoringRealPico)
        SetWindowTitle(WindowConsole, T("Tavrino - Console  (monitoring the real Pico on " +
                                        PicoTerminal.MonitorPortName + ")"));
    else
        SetWindowTitle(WindowConsole, u"Tavrino - Console");
}

// Escape is bound in both modes, to different commands, so its old binding goes first. Backspace
// and the arrows are bound only while monitoring.
void SetMonitorShortcuts(bool on) {
    RemoveKeyboardShortcut(WindowConsole, KeyEscape);
    if (on) {
        AddKeyboardShortcut(WindowConsole, KeyEscape, MenuIdMonitorEsc);
        AddKeyboardShortcut(WindowConsole, KeyBack, MenuIdMonitorBackspace);
        AddKeyboardShortcut(WindowConsole, KeyUp, MenuIdMonitorUp);
        AddKeyboardShortcut(WindowConsole, KeyDown, MenuIdMonitorDown);
        AddKeyboardShortcut(WindowConsole, KeyLeft, MenuIdMonitorLeft);
        AddKeyboardShortcut(WindowConsole, KeyRight, MenuIdMonitorRight);
        AddKeyboardShortcut(WindowConsole, KeyControl | 'C', MenuIdSendCtrlC);
    } else {
        for (int key : {int(KeyBack), int(KeyUp), int(KeyDown), int(KeyLeft), int(KeyRight),
                        int(KeyControl | 'C')})
            RemoveKeyboardShortcut(WindowConsole, key);
        AddKeyboardShortcut(WindowConsole, KeyControl | 'C', MenuIdConsoleCtrlC);
        AddKeyboardShortcut(WindowConsole, KeyEscape, MenuIdConsoleEsc);
    }
}

// Returns 1 when the monitor runs, also when it ran before (handle is not looked at then), and 0
// when it could not start.
int StartRealPicoMonitor(SerialPort handle) {
    if (PicoTerminal.MonitoringRealPico)
        return 1;
    // A port handed over open skips the check for a running simulation, the question for a port
    // name and the opening.
    bool handed = SerialPortIsOpen(handle);
    if (ProgramRunning() && !handed) {
        MessageDialog(u"Tavrino - Monitor",
                      u"Stop the simulated program first: the console can show the simulation "
                      u"or the real Pico, not both.",
                      48);
        UntickMonitorBox();
        return 0;
    }
    // For a handed-over port this name serves only the messages and the title, so the settings
    // must already name the port that was opened.
    std::string port = TextToUtf8(Settings.Deploy.DeployPort);
    if (!handed) {
        if (port.empty()) {
            Text answer;
            if (!InputRequester(u"Tavrino - Monitor",
                                u"Serial port of the real Pico (e.g. /dev/ttyACM0).\nCheck and Deploy (F2) "
                                u"remembers the port too.",
                                answer))
                answer.clear();
            port = TextToUtf8(TrimSpaces(answer)); // a device path keeps its case
            if (port.empty()) {
                UntickMonitorBox();
                return 0;
            }
            // Stored before the opening is tried, so the next start uses this name without asking,
            // even if the opening fails.
            Settings.Deploy.DeployPort = Utf8ToText(port);
        }
        SerialOpenResult opened = OpenSerialPort(port, handle);
        if (opened.Status != SerialOpenStatus::Ok) {
            std::string text = "Could not open " + port +
                               ".\n\nIs the Pico plugged in? Is another program (Tera Term, MMCC, "
                               "PuTTY) using it?\nChoose a different port in Check and Deploy (F2).";
            if (opened.Status == SerialOpenStatus::PermissionDenied)
                text += "\n\n" + opened.Message;
            MessageDialog(u"Tavrino - Monitor", T(text), 16);
            UntickMonitorBox();
            return 0;
        }
    }
    PicoTerminal.MonitorPort = handle;
    PicoTerminal.MonitorPortName = port;
    PicoTerminal.MonitoringRealPico = true;
    // What an earlier session left behind, such as an open escape sequence, would otherwise
    // swallow or change the first bytes of this one.
    PicoTerminal.PicoTerminalLine.clear();
    PicoTerminal.PicoTerminalLineShown = false;
    PicoTerminal.PicoTerminalCrPending = false;
    PicoTerminal.PicoTerminalEscState = 0;
    SetGadgetState(GadgetConsoleMonitor, 1);
    ConsoleWriteLine(T("--- Monitoring the real Pico on " + port +
                       ". Type in the box below; Ctrl+C breaks. ---"));
    SetConsoleInputLabel(u"Send:");
    EnableConsoleInput(true);
    SetGadgetToolTip(GadgetConsoleInput, u"Keys typed here go straight to the real Pico (Enter, "
                                         u"Backspace, arrows, Esc, Ctrl+C)");
    DisableToolBarButton(ToolbarConsole, MenuIdSendCtrlC, false);
    SetMonitorShortcuts(true);
    UpdateConsoleTitle();
    ShowConsoleWindow(1);
    SetActiveGadget(GadgetConsoleInput);
    return 1;
}

void StopRealPicoMonitor(const std::string &reasonIn) {
    if (!PicoTerminal.MonitoringRealPico)
        return;
    // Must come before the closing note: once the line is shown, the commit rewrites the last
    // console line, which would then be the note.
    if (!PicoTerminal.PicoTerminalLine.empty())
        CommitPicoTerminalLine();
    CloseSerialPort(PicoTerminal.MonitorPort);
    PicoTerminal.MonitoringRealPico = false;
    UntickMonitorBox();
    std::string reason = reasonIn.empty() ? "port released" : reasonIn;
    ConsoleWriteLine(T("--- Stopped monitoring " + PicoTerminal.MonitorPortName + " (" + reason +
                       ") ---"));
    SetConsoleInputLabel(u"Input:");
    // The box goes back to the simulated program and stays usable only if one is running.
    EnableConsoleInput(ProgramRunning());
    SetGadgetToolTip(GadgetConsoleInput, u"Answers to INPUT / LINE INPUT: type here and press Enter");
    DisableToolBarButton(ToolbarConsole, MenuIdSendCtrlC, true);
    SetMonitorShortcuts(false);
    UpdateConsoleTitle();
}

void PollRealPicoMonitor() {
    if (!PicoTerminal.MonitoringRealPico || !SerialPortIsOpen(PicoTerminal.MonitorPort))
        return;
    int waiting = SerialBytesWaiting(PicoTerminal.MonitorPort);
    if (waiting <= 0)
        return;
    if (PicoTerminal.MonitorReadBuffer.size() < 4100)
        PicoTerminal.MonitorReadBuffer.resize(4100);
    // One call reads at most 4096 bytes: 10000 waiting bytes take three calls, of 4096, 4096 and
    // 1808.
    int got = ReadSerialBytes(PicoTerminal.MonitorPort, PicoTerminal.MonitorReadBuffer.data(),
                              waiting < 4096 ? waiting : 4096);
    std::string text;
    // Zero bytes are left out: one that follows a CR would reach the filter's default case and
    // empty the line.
    for (int i = 0; i < got; ++i)
        if (PicoTerminal.MonitorReadBuffer[size_t(i)] != 0)
            text.push_back(static_cast<char>(PicoTerminal.MonitorReadBuffer[size_t(i)]));
    if (!text.empty())
        PicoTerminalFilter(text);
}

// Nothing is echoed here; what the user types appears in the console only if the board sends it
// back.
void SendToRealPico(const std::string &text) {
    if (!PicoTerminal.MonitoringRealPico || !SerialPortIsOpen(PicoTerminal.MonitorPort))
        return;
    WriteSerialBytes(PicoTerminal.MonitorPort, reinterpret_cast<const uint8_t *>(text.data()),
                     text.size());
}

void PicoTerminalFilter(const std::string &bytes) {
    // Each byte is one character of that code, 128 to 255 included.
    auto &t = PicoTerminal;
    for (unsigned char byte : bytes) {
        const char16_t c = byte;
        // ESC followed by anything but "[" swallows that one character and returns to text.
        if (t.PicoTerminalEscState == 1) {
            if (c == u'[') {
                t.PicoTerminalEscState = 2;
                t.PicoTerminalEscParams.clear();
            } else {
                t.PicoTerminalEscState = 0;
            }
            continue;
        }
        if (t.PicoTerminalEscState == 2) {
            // A byte from 64 to 126 ends the sequence. ESC [ 2 J collects "2" and clears the
            // console at "J"; ESC [ 3 1 m collects "31" and is dropped at "m".
            if (c >= 64 && c <= 126) {
                t.PicoTerminalEscState = 0;
                if (c == u'J' && t.PicoTerminalEscParams == "2") {
                    ClearConsole();
                    // Left true, ShowPicoTerminalLine would try to replace a line that the
                    // clearing has removed, instead of writing a new one.
                    t.PicoTerminalLineShown = false;
                    t.PicoTerminalLine.clear();
                }
            } else if (t.PicoTerminalEscParams.size() < 64) {
                // Beyond 64 characters parameters are still swallowed but no longer stored, so a
                // sequence without an end cannot grow the string.
                t.PicoTerminalEscParams.push_back(c < 128 ? static_cast<char>(c) : '?');
            }
            continue;
        }
        switch (c) {
        case 7:
            break;
        case 8:
        case 127:
            // Deleting at once suits the usual rub-out of backspace, blank, backspace: "AB"
            // becomes "A", then "A ", then "A".
            if (!t.PicoTerminalLine.empty())
                t.PicoTerminalLine.pop_back();
            break;
        case 10:
            CommitPicoTerminalLine();
            t.PicoTerminalCrPending = false;
            break;
        case 13:
            // A CR only leaves a mark, because what follows decides: an LF commits the line, while
            // text replaces it. "50%", CR, "60%" ends up as "60%" alone.
            t.PicoTerminalCrPending = true;
            break;
        case 27:
            t.PicoTerminalEscState = 1;
            break;
        default:
            if (t.PicoTerminalCrPending) {
                t.PicoTerminalLine.clear();
                t.PicoTerminalCrPending = false;
            }
            // A line that runs past the console's width wraps, as in the console of a
            // program run here.
            if (t.PicoTerminalLine.size() >= size_t(kConsoleLineWidth))
                CommitPicoTerminalLine();
            // A tab fills up to the next multiple of 8: a line of 3 characters gets 5 blanks, one
            // of 8 gets 8.
            if (c == 9)
                t.PicoTerminalLine.append(8 - t.PicoTerminalLine.size() % 8, u' ');
            else if (c >= 32)
                t.PicoTerminalLine.push_back(c);
        }
    }
    ShowPicoTerminalLine();
}

// The first text of a line adds a console line and later calls rewrite it, so a line that arrives
// in pieces takes one row. PicoTerminalLineShown therefore means that the last console line is
// this one; commit before writing anything else below it.
void ShowPicoTerminalLine() {
    auto &t = PicoTerminal;
    if (t.PicoTerminalLineShown) {
        if (ConsoleLineCount() > 0)
            ReplaceConsoleLine(ConsoleLineCount() - 1, t.PicoTerminalLine);
    } else if (!t.PicoTerminalLine.empty()) {
        ConsoleWriteLine(t.PicoTerminalLine);
        t.PicoTerminalLineShown = true;
    }
}

void CommitPicoTerminalLine() {
    auto &t = PicoTerminal;
    if (t.PicoTerminalLineShown) {
        if (ConsoleLineCount() > 0)
            ReplaceConsoleLine(ConsoleLineCount() - 1, t.PicoTerminalLine);
        SetStatusOutputText(u"Real Pico: " + t.PicoTerminalLine);
    } else {
        // Also reached with an empty line, so a blank line from the board stays visible as a blank
        // row.
        ConsoleWriteLine(t.PicoTerminalLine);
    }
    t.PicoTerminalLineShown = false;
    t.PicoTerminalLine.clear();
}

// While no monitor runs this returns false, which leaves the shared console commands to the
// caller.
bool MonitorHandleMenu(int menuId) {
    if (!PicoTerminal.MonitoringRealPico)
        return false;
    switch (menuId) {
    case MenuIdConsoleEnter: {
        Text typed = ConsoleInputText();
        // MonitorInputChanged normally has sent the text already; whatever is still in the box
        // must go out before the CR.
        if (!typed.empty()) {
            SetConsoleInputText(u"");
            SendToRealPico(BytesOf(typed));
        }
        SendToRealPico("\r");
        return true;
    }
    case MenuIdSendCtrlC:
        SendToRealPico("\x03");
        return true;
    case MenuIdMonitorEsc:
        SendToRealPico("\x1b");
        return true;
    case MenuIdMonitorBackspace:
        SendToRealPico("\x08");
        return true;
    case MenuIdMonitorUp:
        SendToRealPico("\x1b[A");
        return true;
    case MenuIdMonitorDown:
        SendToRealPico("\x1b[B");
        return true;
    case MenuIdMonitorLeft:
        SendToRealPico("\x1b[D");
        return true;
    case MenuIdMonitorRight:
        SendToRealPico("\x1b[C");
        return true;
    default:
        return false;
    }
}

void MonitorInputChanged() {
    if (!PicoTerminal.MonitoringRealPico)
        return;
    Text typed = ConsoleInputText();
    // Should emptying the box below raise this event again, the empty text ends it here.
    if (typed.empty())
        return;
    SetConsoleInputText(u"");
    SendToRealPico(BytesOf(typed));
}

// The closed SerialPort makes StartRealPicoMonitor open the remembered port, or ask for one.
void MonitorCheckBoxChanged() {
    if (GetGadgetState(GadgetConsoleMonitor))
        StartRealPicoMonitor(SerialPort{});
    else
        StopRealPicoMonitor("");
}

} // namespace tav
