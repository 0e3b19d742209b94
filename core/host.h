// The host interface: every service the simulated board and the MMBasic machine need of
// the windows around them. The engine (interpreter, language, display, hardware, maths,
// audio, wifi) never includes a header of the shell, the editor or the deploy code; it
// calls the entries below, which the shell fills in at start-up (InstallShellHost in
// shell/host_services.cpp). Until then every entry is a harmless default (nothing shown,
// the first button of a dialog chosen), so engine code can run without any window.
//
// Names are those of the procedures the shell implements; a call reads
// `Host.SetStatusText(u"...")`.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tav {
struct WindowEvent; // platform/ui/ui.h

// Values of the message dialog (MessageDialog's flags and answers).
constexpr int MessageOk = 0;
constexpr int MessageYesNoCancel = 3;
constexpr int MessageYesNo = 4;
constexpr int MessageIconError = 16;
constexpr int MessageIconQuestion = 32;
constexpr int MessageIconWarning = 48;
constexpr int MessageIconInformation = 64;
constexpr int AnswerOk = 0;
constexpr int AnswerCancel = 2;
constexpr int AnswerYes = 6;
constexpr int AnswerNo = 7;

// Set by a nested event loop whose call of HandleEvent returned 1 (quit); the main loop
// ends when it finds it set.
inline int QuitRequested = 0;

struct HostServices {
    // ---- The console (window 1). Each writer takes one line without its line end.
    void (*ConsoleWriteLine)(const Text &text) = [](const Text &) {};  // held while dragging
    void (*ConsolePrintLine)(const Text &text) = [](const Text &) {};  // PRINT @ aware
    void (*ConsoleWriteNow)(const Text &text) = [](const Text &) {};   // pending text first
    void (*SetConsoleCursorLine)(int row) = [](int) {};
    void (*ClearConsole)() = [] {};
    int (*ConsoleLineCount)() = [] { return 0; };
    Text (*ConsoleLineText)(int index) = [](int) { return Text(); };
    void (*ReplaceConsoleLine)(int index, const Text &text) = [](int, const Text &) {};
    void (*SetConsoleInputLabel)(const Text &label) = [](const Text &) {};
    void (*EnableConsoleInput)(bool enable) = [](bool) {};
    Text (*ConsoleInputText)() = [] { return Text(); };
    void (*SetConsoleInputText)(const Text &text) = [](const Text &) {};
    void (*ShowConsoleWindow)(int show) = [](int) {};
    int (*ConsoleShown)() = [] { return 0; };
    void (*FlushConsoleOutput)() = [] {};

    // ---- Notices.
    void (*SetStatusText)(const Text &text) = [](const Text &) {}; // status bar field 0
    Text (*StatusText)() = [] { return Text(); };
    void (*LogActivity)(const Text &text) = [](const Text &) {};   // Pico Device Activity log
    // The message dialog: returns the button chosen (AnswerYes, AnswerNo, ...).
    int (*MessageDialog)(const Text &title, const Text &text, int flags) =
        [](const Text &, const Text &, int) { return 0; };
    // A save requester that adds the extension of the pattern chosen to a name without one
    // and asks before an existing file is replaced; "" when cancelled (nothing chosen).
    Text (*ChooseFileToSave)(const Text &title, const Text &start, const Text &pattern,
                             const std::vector<Text> &extensions) =
        [](const Text &, const Text &, const Text &, const std::vector<Text> &) {
            return Text();
        };

    // ---- Nested event loops (FUNCTION calls, PAUSE, pauses inside a FUNCTION): one
    // event handed to the shell's dispatcher; 1 when Tavrino must quit.
    int (*HandleEvent)(const WindowEvent &event) = [](const WindowEvent &) { return 0; };

    // ---- Menus, toolbars and windows that follow the simulation.
    void (*UpdateRunButtons)() = [] {};        // toolbar, menu items, editor read-only
    void (*UpdateMenuChecks)() = [] {};
    void (*BuildMainMenu)() = [] {};
    void (*RefreshPicoDeviceWindow)() = [] {};
    int (*ModuleShown)(int module) = [](int) { return 0; }; // modules 1 to 12
    void (*ShowSerialTerminalWindow)(int show) = [](int) {};

    // ---- The program in the code editor.
    Text (*EditorGetAllText)() = [] { return Text(); };   // LF line ends
    // Puts text in the editor as the program of path (LOAD, CHAIN...); false when the
    // user kept the program there (Cancel at the save question).
    bool (*LoadProgramText)(const Text &text, const Text &path) =
        [](const Text &, const Text &) { return true; };
    // Options > Save On Run: false when the program had to be saved and was not.
    bool (*SaveBeforeRunIfAsked)() = [] { return true; };
    // The program file's full path; "" while the program is untitled.
    Text (*CurrentProgramFile)() = [] { return Text(); };
    // With unsaved changes asks whether to save them: 1 to go on, 0 when the user
    // cancelled (NEW, LIBRARY SAVE).
    int (*ConfirmSaveChanges)() = [] { return 1; };
    // NEW: the program stopped, the editor emptied and untitled, the interpreter reset.
    void (*ClearProgram)() = [] {};
    // SAVE file$ of an untitled program: the editor's program becomes that file.
    void (*AdoptProgramFile)(const Text &path, const Text &text) = [](const Text &, const Text &) {};
    // The program file's name when it lies in the drive A: folder, else "".
    Text (*ProgramNameInDriveA)() = [] { return Text(); };
    // AUTOSAVE: the paste window, whose buttons later finish it.
    void (*OpenAutosaveWindow)(int crunch, int append) = [](int, int) {};
    void (*ShowPicoDeviceWindow)(int show) = [](int) {};

    // ---- The checker and the debugger.
    void (*AddCheckProblem)(int64_t line, std::u16string_view message) =
        [](int64_t, std::u16string_view) {};
    void (*ClearCheckProblems)() = [] {};
    // Before a run: false when problems were found and the user chose not to run.
    bool (*CheckBeforeRun)() = [] { return true; };
    void (*UpdateHasBreakpoints)() = [] {};
    int (*LineHasBreakpoint)(int sourceLine) = [](int) { return 0; };
    int (*CheckBreakOn)(Text &message) = [](Text &) { return -1; }; // the row, or -1
    void (*DrawBreakOnLamps)() = [] {};
    void (*ReadBreakOnTable)() = [] {};
    int (*ApplyLiveEdit)() = [] { return 1; }; // 1 when the paused program may go on
    void (*MarkExecutingLine)(int sourceLine) = [](int) {};
    void (*HighlightStatement)(int lineIndex) = [](int) {};
    void (*FocusCodeEditor)() = [] {};
    void (*RefreshVariablesWindow)() = [] {};
    // Everything the program printed and set up so far drawn on screen at once (the
    // console, the Variables view, the Watch and Display windows): before a dialog that
    // stops every other window while it waits.
    void (*ShowRunOutputNow)() = [] {};

    // ---- The WiFi Sim's passwords, which the shell keeps out of the settings file.
    // Add / Update saved row: "" when its password is kept safely (or it has none), else
    // a sentence for the window on how it is kept instead ("its password is ...").
    Text (*KeepWifiPassword)(int row) = [](int) { return Text(); };
    // 1 when the password of row stands unprotected in the settings file.
    int (*WifiPasswordInTheClear)(int row) = [](int) { return 0; };

    // ---- The real-board link: a simulated run ends any monitoring of a real board.
    void (*StopRealPicoMonitor)(const std::string &reason) = [](const std::string &) {};
};

extern HostServices Host;

} // namespace tav
