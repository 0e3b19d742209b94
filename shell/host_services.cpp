/*
 * Connects the engine to the shell by storing procedure addresses in shared global tables, so that
 * core code can reach the console, editor and dialogs without including their headers. Calls go
 * out through Host, while the settings, shell and board hook tables let those parts call back into
 * the windows and module detection. Most entries are plain addresses; small lambdas stand in where
 * a call needs adapting or a value must be read afresh. It all has to run before anything calls
 * through these entries. The module table comes last and is only filled where it is still empty.
 */
#include "shell/host_services.h"

#include "core/board_commands.h"
#include "core/host.h"
#include "core/ids.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "deploy/monitor.h"
#include "editor/break_on.h"
#include "editor/breakpoints.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "editor/live_edit.h"
#include "editor/variables_view.h"
#include "platform/ui/ui.h"
#include "shell/autosave.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/module_detect.h"
#include "shell/pico_device.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/toolbars.h"
#include "shell/wifi_passwords.h"
#include "shell/windows.h"

namespace tav {

void InstallShellHost() {
    // A reference, so each assignment lands in the global Host; a copy would be lost on return.
    HostServices &h = Host;
    h.ConsoleWriteLine = &ConsoleWriteLine;
    h.ConsolePrintLine = &ConsolePrintLine;
    h.ConsoleWriteNow = &ConsoleWriteNow;
    h.SetConsoleCursorLine = &SetConsoleCursorLine;
    h.ClearConsole = &ClearConsole;
    h.ConsoleLineCount = &ConsoleLineCount;
    h.ConsoleLineText = &ConsoleLineText;
    h.ReplaceConsoleLine = &ReplaceConsoleLine;
    h.SetConsoleInputLabel = &SetConsoleInputLabel;
    h.EnableConsoleInput = &EnableConsoleInput;
    h.ConsoleInputText = &ConsoleInputText;
    h.SetConsoleInputText = &SetConsoleInputText;
    // The engine's console never takes the keyboard from the gadget the user types in (INPUT
    // gives its own field the focus).
    h.ShowConsoleWindow = [](int show) { ShowConsoleWindowNow(show, false); };
    h.ConsoleShown = &ConsoleShownFlag;
    h.FlushConsoleOutput = &FlushConsoleOutput;

    h.SetStatusText = &SetStatusText;
    h.StatusText = &StatusText;
    h.LogActivity = &LogActivity;
    h.MessageDialog = &MessageDialog;
    h.ChooseFileToSave = &ChooseFileToSave;

    // HandleEvent takes its event by value, so the copy that protects a nested call is made here.
    // Its result passes through unchanged: 1 means quit.
    h.HandleEvent = [](const WindowEvent &event) { return HandleEvent(event); };
    h.KeepWifiPassword = &KeepWifiPasswordOfRow;
    h.WifiPasswordInTheClear = &WifiPasswordInTheClear;

    h.UpdateRunButtons = &UpdateRunButtons;
    h.UpdateMenuChecks = &UpdateMenuChecks;
    h.BuildMainMenu = &BuildMainMenu;
    // The hook is looked up at each call, so it may be set after this entry, as happens further
    // down. While it is null the refresh does nothing.
    h.RefreshPicoDeviceWindow = [] {
        if (ShellHookTable.RefreshPicoDeviceWindow) ShellHookTable.RefreshPicoDeviceWindow();
    };
    h.ModuleShown = &ModuleShown;
    h.ShowSerialTerminalWindow = &ShowSerialTerminalWindow;

    h.EditorGetAllText = &EditorGetAllText;
    // Read when called, so the engine sees the file name current at that moment and not the one at
    // start-up.
    h.CurrentProgramFile = [] { return CurrentProgramFile; };
    h.SaveBeforeRunIfAsked = &SaveBeforeRunIfAsked;
    h.FocusCodeEditor = &FocusCodeEditor;
    // Any nonzero result counts as loaded.
    h.LoadProgramText = [](const Text &text, const Text &path) {
        return LoadProgramText(text, path) != 0;
    };
    h.ConfirmSaveChanges = &ConfirmSaveChanges;
    h.ClearProgram = &ClearProgram;
    h.AdoptProgramFile = &AdoptProgramFile;
    h.ProgramNameInDriveA = [] { return ProgramNameInDriveA(); };
    h.OpenAutosaveWindow = &OpenAutosaveWindow;
    h.ShowPicoDeviceWindow = &ShowPicoDeviceWindow;

    h.AddCheckProblem = [](int64_t line, std::u16string_view message) {
        AddCheckProblem(line, message);
    };
    h.ClearCheckProblems = [] { ProblemList.clear(); };
    // Inside the lambda the name means the shell's own procedure, not this entry, so it does not
    // call itself. A failed check returns before any window for the run is opened.
    h.CheckBeforeRun = [] {
        if (!CheckBeforeRun())
            return false;
        ShowWindowsForRun();
        return true;
    };
    h.UpdateHasBreakpoints = &UpdateHasBreakpoints;
    h.LineHasBreakpoint = &LineHasBreakpoint;
    h.CheckBreakOn = &CheckBreakOn;
    h.DrawBreakOnLamps = &DrawBreakOnLamps;
    h.ReadBreakOnTable = &StartBreakOnRun; // asked for at the start of a run only
    h.ApplyLiveEdit = &ApplyLiveEdit;
    h.MarkExecutingLine = &MarkExecutingLine;
    h.HighlightStatement = &HighlightStatement;
    h.RefreshVariablesWindow = &RefreshVariablesWindow;
    h.ShowRunOutputNow = &ShowRunOutputNow;

    h.StopRealPicoMonitor = &StopRealPicoMonitor;

    // The simulated I2C bus keeps its devices in the settings file and lays out its window.
    SettingsHookTable.LoadI2cDeviceSettings = &LoadI2cDeviceSettings;
    SettingsHookTable.SaveI2cDeviceSettings = &SaveI2cDeviceSettings;
    // SizeToolWindowsToFonts calls this after resizing the window. With an 8 x 16 cell that gives
    // 780 x 582: 80 * 8 + 30 is 670, below the minimum of 780, and 10 * 16 + 422 is 582.
    ShellHookTable.LayoutI2cDevicesWindow = &LayoutI2cDevicesWindow;
    ShellHookTable.LayoutSerialTerminalWindow = &LayoutSerialTerminalWindow;
    // A new board may add or take away modules (WiFi Sim is a WebMite's).
    BoardHooks.DetectAndOpenUsedModules = &DetectAndOpenUsedModules;
    ShellHookTable.RefreshPicoDeviceWindow = &RefreshPicoDeviceWindow;

    // The module windows the shell still shows itself; a device's owner that has its
    // own procedure has set it already.
    const struct {
        // Used unchecked as an index into ModuleShowProcedure, so it must be a valid module
        // number.
        int module;
        void (*show)(int);
    } generic[] = {{ModuleI2cDevices, &ShowI2cDevicesWindow},
                   {ModuleServos, &ShowServosWindow},
                   {ModuleWs2812, &ShowWs2812Window},
                   {ModuleKeypad, &ShowKeypadWindow},
                   {ModuleDs18b20, &ShowDs18b20Window},
                   {ModuleWifiSim, &ShowWifiSimWindow}};
    // Only empty slots are filled: if the servo slot is already set it stays, while a null keypad
    // slot gets ShowKeypadWindow. Running this again therefore replaces no module procedure.
    for (const auto &entry : generic)
        if (!ModuleShowProcedure[entry.module]) ModuleShowProcedure[entry.module] = entry.show;
}

} // namespace tav
