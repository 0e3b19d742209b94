/*
 * Takes the program in the editor to a real board over a serial port: open, identify, check, ask,
 * send, read back, then save and run if asked for. CheckAndDeploy drives these steps in one pass
 * and gathers its results in a DeployRun, while the port, the received text and the cancel flag
 * live in the shared Deploy state. Once the session has begun, every way out goes through
 * EndDeploy, which releases the port, saves the log and frees the window. Saving and running
 * depend on a read-back that matched or was skipped.
 */
#include "deploy/check_and_deploy.h"

#include <algorithm>
#include <ctime>

#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/text_file.h"
#include "deploy/board_identity.h"
#include "deploy/monitor.h"
#include "deploy/readback.h"
#include "deploy/serial_link.h"
#include "deploy/transfers.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "interpreter/program_table.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {

namespace {

const char16_t *const DeployTitle = u"Tavrino - Deploy";
// Step takes the zero-based index into this list, so Step(3, ...) writes beside "4. Write it to
// the Pico". SendByAutosave reports to row 3 as well, so a step put in before it shifts the
// numbers there too.
const char16_t *const StepNames[] = {
    u"1. Connect and identify the Pico",   u"2. Check the program",
    u"3. Confirm",                         u"4. Write it to the Pico",
    u"5. Read it back and compare",        u"6. RUN on the Pico",
    u"7. Also save it (flash slot / drive A:)",
};

Text T(const std::string &s) { return Utf8ToText(s); }
std::string U(const Text &t) { return TextToUtf8(t); }

void Step(int row, const std::string &text) { SetDeployStep(row, text); }
void Log(const std::string &text) { DeployLogLine(text); }
int Box(const std::string &text, int flags) { return MessageDialog(DeployTitle, T(text), flags); }

std::string Trimmed(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool HasErrorWord(const std::string &s) { return UpperString(s).find("ERROR") != std::string::npos; }

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Uses the same numbering as SendByMethod, where 0 falls to the default, XMODEM; change both
// together.
std::string MethodName(int method) {
    return method == 1 ? "AUTOSAVE" : method == 2 ? "ZMODEM" : "XMODEM";
}

// Text with CR LF and CR made LF and every trailing LF removed.
std::string LfTextWithoutTrailingEnds(const Text &text) {
    std::string out;
    std::string utf8 = U(text);
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            out.push_back('\n');
            // Skips the LF of a CR LF pair so that it counts once: "A\r\n\r\nB" becomes A, LF, LF,
            // B and keeps its single blank line.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(utf8[i]);
        }
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A result of 0 means the transfer failed, whichever method was used. Only ZMODEM is given the
// program's path.
int SendByMethod(int method, const std::string &text, bool crunch) {
    switch (method) {
    case 1:
        return SendByAutosave(text, crunch);
    case 2:
        return SendByZmodem(text, crunch, U(CurrentProgramFile));
    default:
        return SendByXmodem(text, crunch);
    }
}

// Cuts at the last slash of either kind, so "/home/me/prog.bas" gives prog.bas. A program with no
// file yet gets a stand-by name, so SAVE has something to use.
std::string ProgramFileNameOnly() {
    std::string path = U(CurrentProgramFile);
    if (path.empty())
        return "program.bas";
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What one deploy learns on its way. It is handed to EndDeploy by reference, which reads the port
// name, the two flags and the text received after RUN.
struct DeployRun {
    std::string Port;
    std::string Device, Version, Mismatch, Text, AfterRunText;
    int Lines = 0;
    // 0 when the listing matched or the read-back was skipped, above 0 the number of differing
    // lines, below 0 when no listing came back. Only 0 lets the save and RUN go ahead.
    int Differ = 0;
    int Matched = 0;
    // Set only after RUN was sent: the port then goes to the console instead of being closed.
    bool HandOver = false;
    // Set when the console had to give up the port for this deploy, so that EndDeploy starts it
    // again.
    bool MonitorWasOn = false;
};

// The order matters: a half-received line is flushed and the closing notes are logged before the
// log is saved, and the window is freed last. It also serves a run whose port never opened, since
// the port part is then skipped.
void EndDeploy(DeployRun &run) {
    FlushRxLogLine();
    if (SerialPortIsOpen(Deploy.DeployPort)) {
        if (run.HandOver && !Deploy.DeployCancel) {
            Log("Handing " + run.Port + " to the console (Monitor real-world device)");
            SerialPort handle = Deploy.DeployPort;
            // The shared state gives up the port before the console gets it, so that there is one
            // owner at a time. If the console doesn't start, the port still belongs to this
            // function and is closed below.
            Deploy.DeployPort = SerialPort{};
            // What the program printed just after RUN was already read by the deploy, so it is
            // passed on here; the console would otherwise lack the start of the output.
            if (StartRealPicoMonitor(handle))
                PicoTerminalFilter(run.AfterRunText);
            else
                CloseSerialPort(handle);
        } else {
            CloseSerialPort(Deploy.DeployPort);
            Log("Closed " + run.Port);
        }
    }
    // By now the deploy's own port is closed or handed over, so an empty one is passed. The test
    // of the monitoring flag keeps a console that took over the port from being started a second
    // time.
    if (run.MonitorWasOn && !PicoTerminal.MonitoringRealPico && !run.Port.empty())
        StartRealPicoMonitor(SerialPort{});
    if (Deploy.DeployCancel)
        Log("(Cancel was pressed)");
    SaveDeployLog();
    SetDeployBusy(0);
}

} // namespace

void ListComPorts() {
    // Read before the list is cleared and put back after it is filled, so a refresh doesn't lose a
    // port typed by hand. An empty field falls back to the port in the settings.
    Text typed(TrimSpaces(GetGadgetText(GadgetDeployPort)));
    if (typed.empty())
        typed = Settings.Deploy.DeployPort;
    std::vector<std::string> ports = ListSerialPorts();
    ClearGadgetItems(GadgetDeployPort);
    for (const std::string &p : ports)
        AddGadgetItem(GadgetDeployPort, -1, T(p));
    SetGadgetText(GadgetDeployPort, typed);
    // With nothing typed or remembered the last port found is chosen: of three ports, index 2.
    if (typed.empty() && !ports.empty())
        SetGadgetState(GadgetDeployPort, int(ports.size()) - 1);
    if (!ports.empty())
        SetGadgetText(GadgetDeployFirmwareText,
                      T(std::to_string(ports.size()) + " serial port(s) found. Tavrino is set to " +
                        U(BoardName) + "."));
    else
        SetGadgetText(GadgetDeployFirmwareText,
                      u"No serial ports found. Plug the Pico in, then click Refresh.");
}

void ShowDeployWindow(int show) {
    if (!show) {
        if (WindowExists(WindowDeploy))
            HideWindow(WindowDeploy, true);
        return;
    }
    // Filled on each showing, before the window appears, because the board may have changed while
    // it was hidden.
    SetGadgetText(GadgetDeployBoardText,
                  u"Tavrino hardware: " + BoardName + u"   (change it with the Hardware button)");
    ListComPorts();
    HideWindow(WindowDeploy, false);
    ActivateWindow(WindowDeploy);
}

// Deploys straight away only if the remembered port is in the list that ShowDeployWindow has just
// refreshed. Otherwise the window stays open for the user to choose a port.
void StartDeployFromMenu() {
    ShowDeployWindow(1);
    const Text &port = Settings.Deploy.DeployPort;
    if (port.empty())
        return;
    for (int i = 0; i < CountGadgetItems(GadgetDeployPort); ++i) {
        // Device paths keep their case: compare exactly.
        if (GetGadgetItemText(GadgetDeployPort, i) == port) {
            SetGadgetText(GadgetDeployPort, port);
            CheckAndDeploy();
            return;
        }
    }
}

// Cancel works the other way round from the rest: it is enabled only while a deploy is under way.
void SetDeployBusy(int busy) {
    for (int g : {GadgetDeployStart, GadgetDeployPort, GadgetDeployRefresh, GadgetDeployMethod,
                  GadgetDeployVerify, GadgetDeployRun, GadgetDeployLibrary, GadgetDeployCrunch,
                  GadgetDeployOptionList, GadgetDeployClose})
        DisableGadget(g, busy != 0);
    DisableGadget(GadgetDeployCancel, busy == 0);
}

void ResetDeploySteps() {
    ClearGadgetItems(GadgetDeploySteps);
    for (const char16_t *name : StepNames)
        AddGadgetItem(GadgetDeploySteps, -1, name);
}

// The same text is sent and later compared with the listing, so line ends are made uniform once,
// here.
std::string DeployProgramText() { return LfTextWithoutTrailingEnds(EditorGetAllText()); }

void CheckAndDeploy() {
    // This return and the one for an empty port come before the session starts, so there is
    // nothing for EndDeploy to undo.
    if (ProgramRunning()) {
        SetStatusText(u"Stop the program before deploying it");
        Box("Stop the program in Tavrino first.", 48);
        return;
    }
    // A device path keeps its case; it is only trimmed.
    Text portText(TrimSpaces(GetGadgetText(GadgetDeployPort)));
    if (portText.empty()) {
        Box("Choose the Pico's serial port first.", 48);
        return;
    }
    // Remembered before the port is tried, so StartDeployFromMenu looks for this port next time
    // even if this deploy fails.
    Settings.Deploy.DeployPort = portText;
    DeployRun run;
    run.Port = U(portText);

    // The console has to let go of the port before OpenSerialPort below asks for it.
    if (PicoTerminal.MonitoringRealPico) {
        StopRealPicoMonitor("lent to Check and Deploy");
        run.MonitorWasOn = true;
    }
    auto &opt = Settings.Deploy;
    // Keeps the value inside the range MethodName and SendByMethod know: a state of -1 becomes 0,
    // which is XMODEM.
    opt.DeployMethod = std::clamp(GetGadgetState(GadgetDeployMethod), 0, 2);
    opt.DeployVerify = GetGadgetState(GadgetDeployVerify) != 0;
    opt.DeployRun = GetGadgetState(GadgetDeployRun) != 0;
    // 0 saves nothing, 1 to 3 name a FLASH slot and 4 means drive A:.
    opt.DeploySaveTo = std::clamp(GetGadgetState(GadgetDeploySaveTo), 0, 4);
    opt.DeployLibrary = GetGadgetState(GadgetDeployLibrary) != 0;
    opt.DeployCrunch = GetGadgetState(GadgetDeployCrunch) != 0;
    opt.DeployOptionList = GetGadgetState(GadgetDeployOptionList) != 0;

    BeginDeploySession(NowMs());
    // The old log is emptied before the first Log call below, as clearing it later would wipe the
    // new lines.
    ClearGadgetItems(GadgetDeployLog);
    SetGadgetText(GadgetDeployLog, u"");
    ResetDeploySteps();
    SetDeployBusy(1);
    Log("Tavrino Ver 1.2a Check and Deploy, " + LocalStamp());
    Log("Port " + run.Port + ", method " + MethodName(opt.DeployMethod) +
        (opt.DeployCrunch ? ", CRUNCH" : "") + ", Tavrino hardware " + U(BoardName));

    // Find the board.
    Step(0, "opening " + run.Port + " ...");
    SerialOpenResult opened = OpenSerialPort(run.Port, Deploy.DeployPort);
    if (opened.Status != SerialOpenStatus::Ok) {
        Log("Could not open " + run.Port);
        Step(0, "FAILED: could not open " + run.Port);
        std::string text = "Could not open " + run.Port +
                           ".\n\nIs another program (Tera Term, MMCC, PuTTY, a Serial Monitor) using it?";
        if (opened.Status == SerialOpenStatus::PermissionDenied)
            text += "\n\n" + opened.Message;
        Box(text, 16);
        EndDeploy(run);
        return;
    }
    Log("Opened " + run.Port + " (115200 8N1, DTR and RTS on)");
    DeployWait(300);
    // The questions that follow are answered only at the prompt, so a program running on the board
    // has to be stopped first.
    if (!BreakRealPico()) {
        Step(0, "FAILED: no > prompt from the Pico");
        Box("The Pico on " + run.Port +
                " didn't give its > prompt after Ctrl+C.\n\nIs it the right port? Is the Pico's "
                "editor open, or is it waiting at a pause?\nThe log shows what came back.",
            16);
        EndDeploy(run);
        return;
    }

    // Identify it.
    run.Device = Trimmed(SendPicoCommand("PRINT MM.DEVICE$", 3000));
    run.Version = Trimmed(SendPicoCommand("PRINT MM.VER", 3000));
    Log("The Pico says: MM.DEVICE$ = " + run.Device + ", MM.VER = " + run.Version);
    if (opt.DeployOptionList) {
        std::string reply = SendPicoCommand("OPTION LIST", 4000);
        Log("OPTION LIST on the Pico:");
        size_t pos = 0;
        // Goes through the reply line by line. The break after a piece without LF ends the loop,
        // and blank lines are left out of the log.
        while (pos <= reply.size()) {
            size_t lf = reply.find('\n', pos);
            std::string line = reply.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
            if (!Trimmed(line).empty())
                Log("  " + line);
            if (lf == std::string::npos)
                break;
            pos = lf + 1;
        }
    }
    run.Mismatch = DescribeBoardMismatch(run.Device, U(BoardName));
    if (run.Mismatch.empty()) {
        Step(0, "OK: " + run.Device + ", MMBasic " + run.Version);
    } else {
        Step(0, "MISMATCH: " + run.Device + " " + run.Version);
        Log("Hardware mismatch: " + run.Mismatch);
        std::vector<std::string> names;
        std::vector<bool> files;
        for (int i = 0; i < BoardCount; ++i) {
            names.push_back(U(BoardNames[size_t(i)]));
            files.push_back(BoardHasFiles[size_t(i)] != 0);
        }
        // The chip is left empty, so FindBoardForDevice works it out from the device text. The
        // view only points at names and files, which must outlive the call.
        int index = FindBoardForDevice(run.Device, "", BoardListView{&names, &files, U(BoardName)});
        std::string simulated = U(BoardName);
        // Switching is offered only if the list has a usable board for this device and it isn't
        // the one already set. Otherwise a switch would change nothing, and the only choice is to
        // carry on or stop.
        if (index >= 0 && !EqualsNoCase(names[size_t(index)], simulated)) {
            int answer = Box("The Pico doesn't match Tavrino's hardware:\n\nPico: " + run.Device +
                                 " (MMBasic " + run.Version + ")\nTavrino: " + simulated + "\n\n" +
                                 run.Mismatch + ".\n\nYes: set Tavrino to " + names[size_t(index)] +
                                 " and carry on\nNo: carry on as Tavrino is\nCancel: stop",
                             51);
            if (answer == AnswerYes) {
                // Done before the check further down, so that CheckProgram runs with the newly
                // chosen board and the final question comes after it.
                SelectBoardByIndex(index);
                Log("Tavrino set to " + U(BoardName) + " (from MM.DEVICE$)");
                Step(0, "OK: " + run.Device + ", MMBasic " + run.Version + " (Tavrino set to " +
                            U(BoardName) + ")");
            } else if (answer == AnswerNo) {
                Log("Carrying on with Tavrino set to " + U(BoardName));
            } else {
                // Reached by Cancel and by any other answer that is neither Yes nor No.
                Log("Stopped: hardware mismatch");
                EndDeploy(run);
                return;
            }
        } else {
            int answer = Box("The Pico doesn't match Tavrino's hardware:\n\nPico: " + run.Device +
                                 " (MMBasic " + run.Version + ")\nTavrino: " + simulated + "\n\n" +
                                 run.Mismatch + ".\n\nCarry on anyway?",
                             52);
            if (answer != AnswerYes) {
                Log("Stopped: hardware mismatch");
                EndDeploy(run);
                return;
            }
        }
    }

    // Check the program.
    Step(1, "checking ...");
    PrescanEditorProgram();
    // The flag is up for this one CheckProgram call and is taken down before the result is looked
    // at, so no return below can leave it set.
    DeployCheckOnly = 1;
    int problems = CheckProgram();
    DeployCheckOnly = 0;
    if (problems > 0) {
        Step(1, "FAILED: " + std::to_string(problems) + " problem(s), marked in the code");
        Log("Check found " + std::to_string(problems) + " problem(s): nothing was sent");
        ShowCheckReport(false);
        EndDeploy(run);
        return;
    }
    run.Text = DeployProgramText();
    // The text has no LF at its end, so the lines are one more than the LFs: "A\nB" has one LF and
    // two lines. Empty text would count as 1, which is why it is tested separately below.
    run.Lines = int(std::count(run.Text.begin(), run.Text.end(), '\n')) + 1;
    if (Trimmed(run.Text).empty()) {
        Step(1, "FAILED: the code window is empty");
        EndDeploy(run);
        return;
    }
    Step(1, "OK: no problems (" + std::to_string(run.Lines) + " lines, " +
                std::to_string(LinkBytesOfProgram(run.Text).size() - 2) + " bytes)");
    Log("Check: no problems, " + std::to_string(run.Lines) + " lines");

    // Confirm.
    std::string notes = "This replaces the program in the Pico's memory.";
    bool library = opt.DeployLibrary && !LibraryText.empty();
    if (library)
        notes += "\nThe Pico's LIBRARY is replaced with Tavrino's first.";
    if (opt.DeployCrunch)
        notes += "\nIt is CRUNCHed: no comments, blank lines or spare spaces on the Pico.";
    // Up to here the board has been interrupted and asked questions, but nothing was written to
    // it. Any answer but Yes leaves its program memory as it was.
    if (Box("Code good, deploy now?\n\n" + std::to_string(run.Lines) + " lines to " + run.Device +
                " (MMBasic " + run.Version + ") on " + run.Port + ".\n" + notes,
            68) != AnswerYes) {
        Step(2, "cancelled");
        Log("Not deployed: cancelled at the question");
        EndDeploy(run);
        return;
    }
    Step(2, "OK");
    Step(3, "sending ...");

    // The library first, when asked for.
    if (opt.DeployLibrary) {
        // LIBRARY SAVE takes what stands in program memory, so the library travels as an ordinary
        // program and has to go before the real one, which it would otherwise overwrite.
        std::string libraryText = LfTextWithoutTrailingEnds(LibraryText);
        if (Trimmed(libraryText).empty()) {
            Log("LIBRARY: Tavrino has no library, so none was sent");
        } else {
            Step(3, "LIBRARY: sending ...");
            // The old library goes first, because LIBRARY SAVE adds to what is already there.
            Log("LIBRARY DELETE: " + Trimmed(SendPicoCommand("LIBRARY DELETE", 8000)));
            // The library is sent without CRUNCH even when the program is to be crunched.
            bool ok = SendByMethod(opt.DeployMethod, libraryText, false) != 0;
            if (ok) {
                std::string reply = SendPicoCommand("LIBRARY SAVE", 15000);
                Log("LIBRARY SAVE: " + Trimmed(reply));
                // A reply that timed out may hold no ERROR at all, so the timeout is tested on its
                // own.
                ok = !HasErrorWord(reply) && !Deploy.PicoCommandTimedOut;
            }
            if (!ok) {
                Step(3, "FAILED: the LIBRARY didn't go over (see the log)");
                Log("LIBRARY failed: the program was not sent");
                // Tries to bring the board back to its prompt after a transfer that may have
                // stopped halfway.
                BreakRealPico();
                Box("Sending the LIBRARY failed. The log shows what happened.", 16);
                EndDeploy(run);
                return;
            }
            Log("LIBRARY sent and saved");
        }
    }

    // Write the program.
    if (!SendByMethod(opt.DeployMethod, run.Text, opt.DeployCrunch)) {
        Log("Write failed");
        // With the port gone there is no board to interrupt, so this branch leaves out the
        // BreakRealPico call that the other one makes.
        if (Deploy.PortLost) {
            Step(3, std::string("FAILED: ") + kPortLostMessage);
            Box(std::string("Writing the program failed: ") + kPortLostMessage, 16);
        } else {
            // Shows the sender's own reason if it left one. The hint below is held back for method
            // 1, since that is AUTOSAVE itself.
            Step(3, Deploy.TransferFailure.empty()
                        ? std::string("FAILED (see the log)")
                        : "FAILED: " + Deploy.TransferFailure);
            BreakRealPico();
            Box(std::string("Writing the program failed. The log shows what happened.") +
                    (opt.DeployMethod != 1 ? "\n\nYou could try the AUTOSAVE method instead." : ""),
                16);
        }
        EndDeploy(run);
        return;
    }
    Step(3, "OK");

    // Read it back.
    if (opt.DeployVerify) {
        Step(4, "LIST ALL ...");
        // Fills run.Matched by reference and returns the number of differing lines. It is told
        // about CRUNCH because the board then holds a shortened text.
        run.Differ = CompareWithPico(run.Text, run.Matched, opt.DeployCrunch);
        if (run.Differ < 0)
            Step(4, "FAILED: no listing came back");
        else if (run.Differ == 0)
            Step(4, "OK: all " + std::to_string(run.Matched) + " lines match");
        else
            Step(4, std::to_string(run.Differ) + " line(s) differ, " + std::to_string(run.Matched) +
                        " match (see the log)");
    } else {
        Step(4, "skipped");
        // A skipped read-back counts as a match; without that, saving and RUN would be refused.
        run.Differ = 0;
    }

    // Save (row 6) before RUN (row 5).
    if (opt.DeploySaveTo != 0 && run.Differ == 0) {
        // A choice of 2 sends FLASH OVERWRITE 2, which replaces whatever the slot holds.
        if (opt.DeploySaveTo <= 3) {
            std::string n = std::to_string(opt.DeploySaveTo);
            std::string reply = Trimmed(SendPicoCommand("FLASH OVERWRITE " + n, 8000));
            Log("FLASH OVERWRITE " + n + ": " + reply);
            Step(6, HasErrorWord(reply) ? "FAILED: " + reply : "OK: saved in FLASH slot " + n);
        } else {
            std::string name = ProgramFileNameOnly();
            // The name is put between quotes in the SAVE command, where a quote of its own would
            // end the text early and a control character could act as a key press.
            if (!IsSafeBoardFileName(name)) {
                Log("SAVE: the file name " + name + " can't be sent to the board");
                Step(6, "FAILED: the file name can't be used on the Pico (quotes, control or "
                        "non-ASCII characters)");
            } else {
                std::string reply = SendPicoCommand("DRIVE \"A:\"", 3000);
                // Added to the reply of DRIVE, so that an error from either command marks the step
                // as failed.
                reply += SendPicoCommand("SAVE \"" + name + "\"", 8000);
                reply = Trimmed(reply);
                Log("SAVE \"" + name + "\" on A: " + reply);
                Step(6, HasErrorWord(reply) ? "FAILED: " + reply : "OK: saved as A:/" + name);
            }
        }
    } else if (opt.DeploySaveTo != 0) {
        Step(6, "not saved: the read-back didn't match");
    } else {
        Step(6, "not asked for");
    }

    if (opt.DeployRun && run.Differ == 0) {
        // Emptied so that AfterRunText holds only what arrives from RUN onwards, not the replies
        // to earlier commands.
        Deploy.PicoReceivedText.clear();
        SendDeployText("RUN\r", "");
        DeployWait(1500);
        run.AfterRunText = Deploy.PicoReceivedText;
        // From here on EndDeploy keeps the port open for the console, unless Cancel was pressed.
        run.HandOver = true;
        Step(5, "started: watch it in the console (Monitor real-world device)");
    } else if (opt.DeployRun) {
        Step(5, "not started: the read-back didn't match");
    } else {
        Step(5, "not asked for");
    }

    // A missing listing (below 0) takes the else branch too: the program was sent, but nothing
    // confirms it, so the status doesn't report a plain success.
    if (run.Differ == 0) {
        SetStatusText(T("Deployed to " + run.Device + " on " + run.Port));
        Log("Deployed");
    } else {
        SetStatusText(T("Deployed to " + run.Port + ", but the read-back differs: see the Deploy log"));
        Log("Deployed, but the read-back differs");
    }
    EndDeploy(run);
}

} // namespace tav
