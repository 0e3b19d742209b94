#include "app/startup.h"

#include <cstdio>
#include <filesystem>

#include "app/main_loop.h"
#include "audio/audio.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/text_file.h"
#include "interpreter/command_box.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "display/display.h"
#include "editor/break_on.h"
#include "editor/breakpoints.h"
#include "editor/code_appearance.h"
#include "editor/code_editor.h"
#include "editor/find_replace.h"
#include "editor/variables_view.h"
#include "editor/watch_window.h"
#include "hardware/hardware.h"
#include "platform/ui/quit_signal.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/host_services.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/module_detect.h"
#include "shell/program_file.h"
#include "shell/projects.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/tool_windows.h"
#include "shell/toolbars.h"
#include "shell/wifi_passwords.h"
#include "shell/windows.h"

namespace tav {
namespace {

bool Started = false;
bool ExitDone = false;
bool FacilitiesShut = false;

// The console's options live in the console; the settings file reads and writes them
// through Settings.Console.
void TakeConsoleSettings() {
  const ConsoleSettings& c = Settings.Console;
  ConsoleOnTop = c.ConsoleOnTop ? 1 : 0;
  ConsoleWordWrap = c.ConsoleWordWrap ? 1 : 0;
  ConsoleTextColour = c.ConsoleTextColour;
  ConsoleBackColour = c.ConsoleBackColour;
  ConsoleFontName = c.ConsoleFontName;
  ConsoleFontSize = c.ConsoleFontSize;
  ConsoleFontStyle = c.ConsoleFontStyle;
}

void GiveConsoleSettings() {
  ConsoleSettings& c = Settings.Console;
  c.StartConsoleVisible = ConsoleShown != 0;
  c.ConsoleOnTop = ConsoleOnTop != 0;
  c.ConsoleWordWrap = ConsoleWordWrap != 0;
  c.ConsoleTextColour = ConsoleTextColour;
  c.ConsoleBackColour = ConsoleBackColour;
  c.ConsoleFontName = ConsoleFontName;
  c.ConsoleFontSize = ConsoleFontSize;
  c.ConsoleFontStyle = ConsoleFontStyle;
}

// Before the settings file is written: every owner's live state into Settings.
void BeforeSettingsSave() {
  StoreFindReplaceOptions();
  GiveConsoleSettings();
  Settings.Program.StartTrace = TraceOn != 0;
  Settings.Program.HardwareSetting = BoardName;
  Settings.Program.LastFileSetting = CurrentProgramFile;
  if (WindowExists(WindowMain))
    TakeLayoutIntoSettings();
}

int WebMiteFlag() { return IsWebMiteBoard; }

std::vector<MenuBoardEntry> MenuBoards() {
  std::vector<MenuBoardEntry> boards;
  for (int i = 0; i < BoardCount && i < (int)BoardNames.size(); i++)
    boards.push_back(MenuBoardEntry{BoardNames[i], i < (int)BoardHasFiles.size() && BoardHasFiles[i] != 0});
  return boards;
}
int MenuSelectedBoard() { return SelectedBoard; }
Text MenuBoardName() { return BoardName; }
Text MenuDriveARoot() { return DriveARoot; }
Text MenuDriveBRoot() {
  EnsureDriveBFolder();
  return DriveBRoot;
}

// Calls from the shell's window code into the console and the run state.
void ConnectShellHooks() {
  InstallShellHost();
  ShellHookTable.UpdateRunButtons = &UpdateRunButtons;
  ShellHookTable.IsWebMiteBoard = &WebMiteFlag;
  MenuDataTable.Boards = &MenuBoards;
  MenuDataTable.SelectedBoard = &MenuSelectedBoard;
  MenuDataTable.BoardName = &MenuBoardName;
  MenuDataTable.DriveARoot = &MenuDriveARoot;
  MenuDataTable.DriveBRoot = &MenuDriveBRoot;
  BoardHooks.BuildMainMenu = &BuildMainMenu;
  BoardHooks.UpdateMainTitle = &UpdateMainTitle;
  BoardHooks.SetEditorKeywords = &SetEditorKeywords;
  BoardHooks.RedrawBoardPicture = &DrawPicoPicture;
  ShellHookTable.DrawPicoPicture = &DrawPicoPicture;
  ShellHookTable.LayoutCommandWindow = &LayoutCommandWindow;
  ShellHookTable.WatchWindowShown = [] { return WatchWindowShown; };
  SettingsHookTable.BeforeSave = &BeforeSettingsSave;
}

// Calls between engine folders that start-up connects: the chip-select panels read their
// pins from the pin model, and the hardware reset picks a video board's screen.
void ConnectEngineHooks() {
  PanelCsPinIsLowOutput = &PinIsLowOutput;
  HardwareHooks.SelectDefaultVideoPanel = &SelectDefaultVideoPanel;
}

// Start-up step 1: every global of the shell back to its start value (a second start in
// one process, as the tests do, begins as clean as the first).
void ClearShellState() {
  ResetConsoleState();
  ResetStatusBar();
  ResetEventDispatch();
  ResetMainLoop();
  ResetBreakpointState();
  ResetBreakOnTable();
  WatchWindowShown = 0;
  NoteWindowPlaced(-1);
  SetWindowShowHook(nullptr);
  VariablesListKeys.clear();
  VariablesListSignature.clear();
  Started = false;
  ExitDone = false;
  FacilitiesShut = false;
  ResetWifiPasswordStore();
}

} // namespace

bool TavrinoStarted() { return Started; }

int StartTavrino(const StartOptions& options) {
  // 1 to 3: the globals at their start values; the facilities of this platform start
  // with the toolkit's first call; the tables are declared with their start values.
  ClearShellState();
  ConnectShellHooks();
  ConnectEngineHooks();
  // A quit signal keeps the unsaved program as soon as the toolkit's watch sees it.
  SetQuitSignalKeeper(&KeepUnsavedProgramAtSystemRequest);
  // A check of the window toolkit that fails is noted where the user follows what
  // happened; Tavrino goes on.
  SetToolkitAssertionHook(
      [](const Text& what) { LogActivity(u"The window toolkit reported: " + what); });
  ViewsOnScreen = !options.Headless;

  // 4: the display fonts (their glyphs decoded when first drawn with).
  DeferFontGlyphs();
  // 5: the sound output (a dummy one when the PC has no sound device) opens at the first
  // PLAY: until a program plays, no sound device is held and no mixer thread runs.
  DeferSoundEngine();
  // 6: runtime images 0 and 1, the two board pictures, decoded when first shown.
  DeferBoardPictures();

  // 7: the settings, before any window is built from them.
  LoadSettings();
  TakeDisplaySettings();
  TakeConsoleSettings();
  TakeDriveSettings();
  EnsureDriveAFolder();
  // The LIBRARY program kept in the simulated flash; none when the file is missing.
  LibraryText.clear();
  ReadTextFile(TextToUtf8(LibraryFilePath()), LibraryText, kFlashSlotBytes);

  // 8: the main window (hidden, centred). Without it Tavrino ends, saving nothing.
  if (!BuildMainWindow())
    return 1;

  // 9: menu bar, toolbar, status bar.
  BuildMainMenu();
  BuildMainToolbar();
  CreateMainStatusBar();

  // 10 to 14: the main window's gadgets, the pop-outs, the code editor, the pop-up menus.
  BuildMainWindowGadgets();
  SetupEditor();
  // The editor's notifications also keep the program's modified flag.
  SetEditorCallback(GadgetCodeEditor, [](int gadget, const EditorNotification& note) {
    EditorNotifyCallback(gadget, note);
    NoteProgramTextChange(note);
  });
  BuildPopupMenus();
  RefillCommandHistory(); // the command box's list from the remembered history
  LayoutBreakRows();      // the Break On table shows its first three rows

  // 15: the code appearance, the remembered zoom and the line number margin, word wrap;
  // the console font (the console output gets it at 17).
  EditorApplyStyles();
  if (Settings.Editor.EditorZoom != 0) SciSetZoom(GadgetCodeEditor, Settings.Editor.EditorZoom);
  SetLineNumberMargin(GadgetCodeEditor);
  ApplyWordWrap();
  ApplyConsoleFont();

  // 16: shortcuts and file drops of window 0 and the pop-outs.
  AddWindowShortcuts(WindowMain);
  AddWindowShortcuts(WindowPicoPicture);
  AddWindowShortcuts(WindowCommand);
  EnableWindowDrop(WindowMain, true);
  // The editor takes dropped text itself: a dropped file opens instead.
  EnableGadgetDrop(GadgetCodeEditor, true);

  // 17: the console, then the tool windows; each hidden at first.
  BuildConsoleWindow();
  if (WindowExists(WindowConsole)) {
    AddWindowShortcuts(WindowConsole);
    ApplyConsoleFont();
    ApplyConsoleColours();
    LayoutConsoleWindow();
    ApplyConsoleWordWrap();
    SetConsoleInputLabel(u"Input:");
    EnableConsoleInput(false);
  }
  BuildToolWindows();
  RefreshPulseDistanceWindow();
  FlushWifiPasswordNotes(); // what reading the saved passwords found, now that the log exists

  // 19: window 2, never shown. 20: its shortcuts and the Pop Out button hidden.
  BuildCodeWindow();
  AddWindowShortcuts(WindowCode);
  HideGadget(GadgetPopOutButton, true);

  // 21: the two timers of window 0.
  AddWindowTimer(WindowMain, TimerFast, TimerFastMs);
  AddWindowTimer(WindowMain, TimerSlow, TimerSlowMs);

  // 18: each tool window's font and always-on-top flag (with its box); then the modules
  // the program in the editor uses.
  for (int index = 1; index <= ToolWindowCount; ++index) {
    ApplyToolWindowFont(index);
    ApplyModuleWindowOnTop(index);
  }
  DetectUsedModules();

  // 22: the remembered places, then the console's on-top flag.
  RestoreWindowPlaces();
  if (WindowExists(WindowConsole))
    ApplyConsoleOnTop();

  // 23: window 0 is shown before any message can be. From here on a window shown for the
  // first time without a remembered place goes where it covers no other.
  HideWindow(WindowMain, false);
  SetWindowShowHook(&PlaceWindowOnFirstShow);
  SetStatusText(u"Drive A: is " + DriveARoot + u"   (Options > Drive A:)");

  // 24: the project open at the last exit, without its main program.
  ReopenProjectAtStart();

  // 25: a chosen drive A: folder that has gone is reported once.
  Text& missing = Settings.Board.MissingDriveAFolder;
  if (!missing.empty()) {
    MessageDialog(u"Tavrino - Drive A:",
                  u"The Drive A: folder\n" + missing + u"\ncan't be found, so Tavrino is using\n" +
                      DriveARoot + u"\n\nOptions > Drive A: chooses another.",
                  MessageIconWarning);
    missing.clear();
  }

  // 26 to 28: the main window's final place and size, dividers, pop-outs, menu marks;
  // then the board list (it builds the board menu and sets the board button).
  ArrangeMainWindowAtStart(); // it ends with the menu marks up to date
  SetEditorKeywords();
  LoadBoardList();

  // 29: the remembered board, when it is listed and usable.
  const Text& remembered = Settings.Program.HardwareSetting;
  if (!remembered.empty()) {
    for (int i = 0; i < BoardCount && i < (int)BoardNames.size(); i++) {
      if (!EqualsNoCase(BoardNames[i], remembered))
        continue;
      if (i != SelectedBoard && i < (int)BoardHasFiles.size() && BoardHasFiles[i])
        SelectBoardByIndex(i);
      break;
    }
  }

  // 30: trace, run buttons, title, the first status text.
  if (Settings.Program.StartTrace)
    SetTrace(1);
  UpdateRunButtons();
  UpdateMainTitle();
  SetStatusText(u"Type a program or open a .bas file (File > Open, drag and drop, or command "
                u"line).");

  // 32: the console when it was shown at the last exit; window 0 stays the active one.
  if (Settings.Console.StartConsoleVisible) {
    ShowConsoleWindow(1);
    ActivateWindow(WindowMain);
  }
  // 31: the program named on the command line, else the last one when it still exists.
  // This opening keeps the command history just read from the settings (any later opening
  // empties it): else the history saved at exit never survives a start.
  if (!options.OpenNoProgram) {
    if (!options.Arguments.empty() && !options.Arguments[0].empty()) {
      std::error_code ec;
      std::filesystem::path full = std::filesystem::absolute(options.Arguments[0], ec);
      OpenProgramFile(Utf8ToText(ec ? options.Arguments[0] : full.string()), true);
    } else if (!Settings.Program.LastFileSetting.empty() &&
               !FileStamp(Settings.Program.LastFileSetting).empty()) {
      OpenProgramFile(Settings.Program.LastFileSetting, true);
    }
  }
  // Last of all, so no other status text covers it: where the unsaved program went when
  // the system ended Tavrino last time.
  ReportKeptUnsavedProgram();
  // A settings file that could not be read: where it was kept.
  ReportSettingsFileSetAside();
  Started = true;
  return 0;
}

void RunExitSequence() {
  if (ExitDone)
    return;
  ExitDone = true;
  // 1: nothing to give back for the timer resolution on this platform.
  // 2: the project's main program, then the settings file, whole and atomically
  // (BeforeSettingsSave gathers the state).
  SaveProjectMainFile();
  SaveSettings();
  // 3: the facilities.
  ShutdownFacilities();
  Started = false;
}

void ShutdownFacilities() {
  if (FacilitiesShut)
    return;
  FacilitiesShut = true;
  StopSoundEngine();
  SetWindowShowHook(nullptr);
  for (int window = WindowCount - 1; window >= 0; window--)
    if (WindowExists(window))
      CloseWindow(window);
}

void ShutdownFacilitiesAtExit() {
  if (FacilitiesShut)
    return;
  FacilitiesShut = true;
  StopSoundEngine();
}

int TavrinoMain(const StartOptions& options) {
  int argc = 1;
  char name[] = "tavrino";
  char* defaultArgv[] = {name, nullptr};
  int& toolkitArgc = options.ToolkitArgc ? *options.ToolkitArgc : argc;
  char** toolkitArgv = options.ToolkitArgv ? options.ToolkitArgv : defaultArgv;
  // SIGTERM and SIGINT end Tavrino as File > Exit does, without asking.
  CatchQuitSignals();
  if (!InitToolkit(toolkitArgc, toolkitArgv)) {
    std::fprintf(stderr, "Tavrino: the window toolkit cannot start (is there a display?)\n");
    return 1;
  }
  if (StartTavrino(options) == 0) {
    RunMainLoop();
    RunExitSequence();
  }
  ShutdownFacilities();
  ShutdownToolkit();
  return 0;
}

} // namespace tav
