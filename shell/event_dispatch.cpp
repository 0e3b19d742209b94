#include "shell/event_dispatch.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "audio/audio.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "deploy/check_and_deploy.h"
#include "deploy/monitor.h"
#include "deploy/serial_link.h"
#include "display/display.h"
#include "editor/break_on.h"
#include "editor/breakpoints.h"
#include "editor/checker.h"
#include "editor/code_appearance.h"
#include "editor/code_editor.h"
#include "editor/editing_aids.h"
#include "editor/find_replace.h"
#include "editor/variables_view.h"
#include "editor/watch_window.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "hardware/com_ports.h"
#include "hardware/camera.h"
#include "hardware/char_lcd.h"
#include "hardware/gamepad.h"
#include "hardware/gps.h"
#include "hardware/wii.h"
#include "interpreter/command_box.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "shell/autosave.h"
#include "shell/boards.h"
#include "shell/char_map.h"
#include "shell/colour_picker.h"
#include "shell/wifi_passwords.h"
#include "language/drives.h"
#include "language/flash_slots.h"
#include "language/input_statement.h"
#include "shell/console.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/module_detect.h"
#include "shell/pico_device.h"
#include "shell/program_file.h"
#include "shell/projects.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/tool_windows.h"
#include "shell/toolbars.h"
#include "shell/what_works.h"
#include "shell/uf2_files.h"
#include "shell/windows.h"
#include "wifi/network_messages.h"
#include "wifi/web_server.h"
#include "wifi/wifi.h"

namespace tav {
namespace {

// Drive > Show in the file manager: the folder without its trailing "/" in the file manager.
void ShowDriveFolder(Text folder) {
  while (folder.size() > 1 && folder.back() == u'/')
    folder.pop_back();
  if (!ShowFolderInFileManager(folder))
    SetStatusText(u"No file manager could be started to show " + folder);
}

bool ProgramStopped() { return RunState == kStopped; }

// Actions that would load another program into the statement table are refused while
// a nested event loop runs under a statement that is still executing (a FUNCTION's
// event pump, a pause inside a FUNCTION): the table must stay as it is until that
// statement has finished.
bool RefuseWhileStatementBusy() {
  if (!StatementTableBusy())
    return false;
  SetStatusText(u"Not now: the program is inside a FUNCTION - let it finish, or stop it first");
  return true;
}

// The text of a menu item as the user reads it: no access marks, no shortcut.
Text MenuCommandName(int id) {
  Text text = GetMenuItemText(MenuBarMain, id);
  if (text.empty())
    return u"This command";
  Text name;
  for (size_t i = 0; i < text.size() && text[i] != u'\t'; i++) {
    if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&')
      continue;
    name += text[i];
  }
  while (!name.empty() && (name.back() == u' ' || name.back() == u'.'))
    name.pop_back();
  return name.empty() ? u"This command" : name;
}

// A module item of the Window menu: the module whose window the item toggles.
void ToggleModuleFromMenu(int id) {
  static const struct {
    int Id, Module;
  } items[] = {{MenuIdWindowSerialTerminal, ModuleSerialTerminal},
               {MenuIdWindowI2cDevices, ModuleI2cDevices},
               {MenuIdWindowServos, ModuleServos},
               {MenuIdWindowWs2812, ModuleWs2812},
               {MenuIdWindowKeypad, ModuleKeypad},
               {MenuIdWindowPulseDistance, ModulePulseDistance},
               {MenuIdWindowDs18b20, ModuleDs18b20},
               {MenuIdWindowIrRemote, ModuleIrRemote},
               {MenuIdWindowWifiSim, ModuleWifiSim},
               {MenuIdWindowDisplay, ModuleDisplay}};
  for (const auto& item : items)
    if (item.Id == id)
      ToggleModuleWindow(item.Module, ModuleWindows[item.Module]);
}

// The Character LCD or Wii controller window from the Window menu: hidden when shown, else
// shown (with what the program last put there) and made the active window.
void ToggleDeviceWindow(int window) {
  const bool shown = WindowExists(window) && IsWindowVisible(window);
  if (window == WindowCharacterLcd)
    ShowCharacterLcdWindow(!shown);
  else if (shown)
    HideWiiWindow();
  else if (WiiController.OpenType != kWiiNone)
    ShowWiiWindow();
  if (!shown && WindowExists(window) && IsWindowVisible(window))
    ActivateWindowByNumber(window);
}

void ToggleOption(bool& flag, int id) {
  flag = !flag;
  SetMenuItemState(MenuBarMain, id, flag);
}

// ------------------------------------------------------------------------------------
// Close

void RouteClose(int window) {
  switch (window) {
  case WindowConsole: ShowConsoleWindow(0); return;
  case WindowFindReplace: CloseFindWindow(); return;
  case WindowCodeAppearance: CloseCodeAppearanceDialog(); return;
  case WindowPicoPicture:
  case WindowCommand: ShowPopOutWindow(window, 0); return;
  case WindowSerialTerminal: ShowSerialTerminalWindow(0); return;
  case WindowI2cDevices: ShowI2cDevicesWindow(0); return;
  case WindowServos: ShowServosWindow(0); return;
  case WindowWs2812: ShowWs2812Window(0); return;
  case WindowGps: ShowGpsWindow(0); return;
  case WindowKeypad: ShowKeypadWindow(0); return;
  case WindowPulseDistance: ShowPulseDistanceWindow(0); return;
  case WindowDs18b20: ShowDs18b20Window(0); return;
  case WindowIrRemote: ShowIrRemoteWindow(0); return;
  case WindowWifiSim: ShowWifiSimWindow(0); return;
  case WindowPicoDevice: ShowPicoDeviceWindow(0); return;
  case WindowAutosave: FinishAutosave(0); return;
  case WindowWebBrowser: ShowWebBrowserWindow(0); return;
  case WindowDisplay: ShowDisplayWindow(0); return;
  case WindowNetworkMessages: ShowNetworkMessagesWindow(0); return;
  case WindowDeploy: ShowDeployWindow(0); return;
  case WindowWatch: ShowWatchWindow(0); return;
  case WindowCharacterLcd: ShowCharacterLcdWindow(false); return;
  case WindowWii: HideWiiWindow(); return;
  case WindowWhatWorks:
  case WindowModules:
    // Built again when next asked for.
    if (WindowExists(window))
      CloseWindow(window);
    return;
  default:
    // Every other window is hidden, never destroyed, and asks nothing.
    if (WindowExists(window))
      HideWindow(window, true);
    return;
  }
}

// ------------------------------------------------------------------------------------
// Size, activate, move, deactivate, drop

void RouteSize(int window) {
  switch (window) {
  case WindowMain:
    LayoutMainWindow();
    RedoResetPlacesIfFrameChanged();
    break;
  case WindowSerialTerminal: LayoutSerialTerminalWindow(); break;
  case WindowI2cDevices: LayoutI2cDevicesWindow(); break;
  case WindowServos: ServosWindowResized(); break;
  case WindowConsole: LayoutConsoleWindow(); break;
  case WindowWatch: LayoutWatchWindow(); break;
  case WindowWhatWorks:
    if (GadgetExists(GadgetWhatWorksText))
      ResizeGadget(GadgetWhatWorksText, 0, 0, WindowWidth(WindowWhatWorks),
                   WindowHeight(WindowWhatWorks));
    break;
  default: break;
  }
  // A window that grew (the Display for a larger panel) stays on its screen.
  if (window != WindowMain)
    KeepWindowOnScreen(window);
  RememberWindowPlacement();
}

void RouteDeactivate(int window) {
  // The Modules pop-up closes as soon as it loses activation.
  if (window == WindowModules && WindowExists(WindowModules))
    CloseWindow(WindowModules);
}

void RouteDrop(const Text& paths) {
  Text first = paths.substr(0, paths.find(u'\n'));
  if (first.empty())
    return;
  if (ProgramStopped())
    OpenProgramFile(first);
}

void RouteEditorNote(const WindowEvent& event) {
  if (event.Gadget == GadgetCodeEditor)
    NoteProgramTextChange(event.Editor);
}

// ------------------------------------------------------------------------------------
// Menu items, toolbar buttons and shortcuts

// The console's Esc: a running program gets the key, otherwise it breaks or continues.
void ConsoleEsc() {
  if ((RunState == kRunning || RunState == kTimedWait) && !Paused && !CommandBoxActive)
    KeyBuffer += char16_t(27);
  else
    BreakOrContinue();
}

void ConsoleCtrlC() {
  if (RunState != kStopped && !PicoTerminal.MonitoringRealPico) {
    BreakOrContinue();
    return;
  }
  int focus = GetActiveGadget();
  if (focus == GadgetConsoleOutput || focus == GadgetConsoleInput)
    CopyTextSelection(focus);
}

void StartRunFromMenu() {
  if (ProgramStopped() && RefuseWhileStatementBusy())
    return;
  RunProgram();
}

void StepFromMenu(int mode) {
  if (ProgramStopped() && RefuseWhileStatementBusy())
    return;
  StepProgram(mode);
}

void ShowAbout() {
  MessageDialog(u"Tavrino - About",
                u"Tavrino (Ver 1.2a)\n\nA workbench for MMBasic programs on PicoMite and WebMite "
                u"boards: write, check and run them on a simulated board, then send them to a "
                u"real one.",
                MessageIconInformation);
}

void ResetPinColours() {
  Settings.Board.PinLedColourTable.fill(-1);
  if (ShellHookTable.DrawPicoPicture)
    ShellHookTable.DrawPicoPicture();
  SetStatusText(u"Pin LED colours set back to the defaults");
}

void ToggleSdCard() {
  ToggleOption(Settings.Board.SdCardPresent, MenuIdSdCardInserted);
  if (!Settings.Board.SdCardPresent && CurrentDrive == 1)
    CurrentDrive = 0;
  SetStatusText(Settings.Board.SdCardPresent ? u"SD card in"
                                             : u"SD card out: drive B: gives 'SD card not found'");
}

// Returns 1 when Tavrino must quit.
int RouteMenu(const WindowEvent& event) {
  const int id = event.MenuId;
  // Enter in the command box took its line at the press.
  if (id == MenuIdCommandEnter && event.Gadget == GadgetCommandBox) {
    RunCommandBoxLine(&event.Data);
    return 0;
  }
  // A shortcut of a disabled menu item does nothing.
  if (!MenuCommandEnabled(id))
    return 0;
  // While a real board is monitored the console's keys go to it.
  if (MonitorHandleMenu(id))
    return 0;
  switch (id) {
  case MenuIdExit: return ConfirmSaveChanges() ? 1 : 0;
  case MenuIdAutosaveSave: FinishAutosave(1); return 0;
  case MenuIdAutosaveSaveRun: FinishAutosave(2); return 0;
  case MenuIdAutosaveCancel: FinishAutosave(0); return 0;
  case MenuIdFlashNuke: FlashNuke(); return 0;
  case MenuIdLoadUf2: LoadUf2Info(); return 0;
  case MenuIdViewConsole: ShowConsoleWindow(ConsoleShown ? 0 : 1); return 0;
  case MenuIdRun: StartRunFromMenu(); return 0;
  case MenuIdPause: PauseProgram(); return 0;
  case MenuIdBreak: BreakOrContinue(); return 0;
  case MenuIdStop: StopRunningProgram(); return 0;
  case MenuIdStep:
  case MenuIdStepF11: StepFromMenu(kStepOne); return 0;
  case MenuIdStepOver: StepFromMenu(kStepOver); return 0;
  case MenuIdSkipLine: StepFromMenu(kSkipLine); return 0;
  case MenuIdTrace: SetTrace(TraceOn ? 0 : 1); return 0;
  case MenuIdConsoleClear:
    ClearConsole();
    FlushConsoleOutput();
    return 0;
  case MenuIdConsoleCopyAll: CopyConsoleToClipboard(); return 0;
  case MenuIdConsoleCopySelected: CopyConsoleSelection(); return 0;
  case MenuIdConsoleEsc: ConsoleEsc(); return 0;
  case MenuIdConsoleCtrlC: ConsoleCtrlC(); return 0;
  case MenuIdConsoleEnter: ConsoleInputEntered(); return 0;
  case MenuIdCommandEnter: RunCommandBoxLine(); return 0;
  case MenuIdCommandUp: CommandHistoryMove(-1); return 0;
  case MenuIdCommandDown: CommandHistoryMove(1); return 0;
  case MenuIdConsoleSave: SaveConsoleText(); return 0;
  case MenuIdConsoleFont: ChooseConsoleFont(); return 0;
  case MenuIdConsoleColours:
    if (MenuExists(PopupConsoleColours))
      DisplayPopupMenu(PopupConsoleColours, WindowConsole);
    return 0;
  case MenuIdConsoleTextColour:
  case MenuIdConsoleBackColour:
  case MenuIdConsoleGreenOnBlack:
  case MenuIdConsoleAmberOnBlack:
  case MenuIdConsoleBlackOnWhite:
  case MenuIdConsoleWhiteOnGrey: ChooseConsoleColours(id); return 0;
  case MenuIdViewPins:
  case MenuIdViewVariables: TogglePanel(id); return 0;
  case MenuIdBringPopOuts: BringPopOutsToFront(); return 0;
  case MenuIdWindowMain: ActivateWindowByNumber(WindowMain); return 0;
  case MenuIdWindowConsole: ActivateWindowByNumber(WindowConsole); return 0;
  case MenuIdWindowPicoDevice: ActivateWindowByNumber(WindowPicoDevice); return 0;
  case MenuIdWindowPicoPicture:
    ShowPopOutWindow(WindowPicoPicture, IsWindowShown(WindowPicoPicture) ? 0 : 1);
    return 0;
  case MenuIdWindowCommand:
    ShowPopOutWindow(WindowCommand, IsWindowShown(WindowCommand) ? 0 : 1);
    return 0;
  case MenuIdViewSerialTerminal: ShowSerialTerminalWindow(!SerialTerminalShown); return 0;
  case MenuIdSerialEnter: SerialTerminalSend(); return 0;
  case MenuIdViewI2cDevices: ShowI2cDevicesWindow(!I2cDevicesShown); return 0;
  case MenuIdViewServos: ShowServosWindow(!ServosShown); return 0;
  case MenuIdViewWs2812: ShowWs2812Window(!Ws2812Shown); return 0;
  case MenuIdWindowGps: ToggleModuleWindow(ModuleGps, WindowGps); return 0;
  case MenuIdWindowCamera: ToggleModuleWindow(ModuleCamera, WindowCamera); return 0;
  case MenuIdWindowCharacterLcd: ToggleDeviceWindow(WindowCharacterLcd); return 0;
  case MenuIdWindowWii: ToggleDeviceWindow(WindowWii); return 0;
  case MenuIdWindowSerialTerminal:
  case MenuIdWindowI2cDevices:
  case MenuIdWindowServos:
  case MenuIdWindowWs2812:
  case MenuIdWindowKeypad:
  case MenuIdWindowPulseDistance:
  case MenuIdWindowDs18b20:
  case MenuIdWindowIrRemote:
  case MenuIdWindowWifiSim:
  case MenuIdWindowDisplay: ToggleModuleFromMenu(id); return 0;
  case MenuIdModules: OpenModulesDialog(); return 0;
  case MenuIdWhatWorks: ShowWhatWorks(); return 0;
  case MenuIdResetWindowLayout: ResetWindowLayout(); return 0;
  case MenuIdColourPicker: ShowColourPicker(); return 0;
  case MenuIdCharacterMap: ShowCharacterMap(); return 0;
  case MenuIdGpsEnter: ApplyGpsWindowValues(); return 0;
  case MenuIdBrowserEnter: BrowserGoPressed(); return 0;
  case MenuIdViewKeypad: ShowKeypadWindow(!KeypadShown); return 0;
  case MenuIdViewPulseDistance: ShowPulseDistanceWindow(!PulseDistanceShown); return 0;
  case MenuIdViewDs18b20: ShowDs18b20Window(!Ds18b20Shown); return 0;
  case MenuIdViewIrRemote: ShowIrRemoteWindow(!IrRemoteShown); return 0;
  case MenuIdViewWifiSim: ShowWifiSimWindow(!WifiSimShown); return 0;
  case MenuIdViewPicoDevice: ShowPicoDeviceWindow(!PicoDeviceShown); return 0;
  case MenuIdViewDisplay:
    ShowDisplayWindow(DisplayWindowShown ? 0 : 1);
    if (DisplayWindowShown) ActivateWindow(WindowDisplay); // asked for: it takes the keys
    return 0;
  case MenuIdCapitaliseKeywords:
    ToggleOption(Settings.Editor.CapitaliseKeywords, id);
    return 0;
  case MenuIdOpenUsedModules: ToggleOption(Settings.Program.OpenUsedModulesOnLoad, id); return 0;
  case MenuIdMuteSound:
    ToggleOption(Settings.Board.SoundMuted, id);
    RefreshSoundVolumes();
    return 0;
  case MenuIdAutoComplete: ToggleOption(Settings.Editor.AutoCompleteBlocks, id); return 0;
  case MenuIdAutoClose: ToggleOption(Settings.Editor.AutoCloseBrackets, id); return 0;
  case MenuIdAutoIndent: ToggleOption(Settings.Editor.AutoIndentLines, id); return 0;
  case MenuIdSaveOnRun: ToggleOption(Settings.Program.SaveOnRunOption, id); return 0;
  case MenuIdBackups: ToggleOption(Settings.Program.BackupsOption, id); return 0;
  case MenuIdVariableCase: ToggleOption(Settings.Editor.VariableCaseFollowsDim, id); return 0;
  case MenuIdPinHoverTips:
    ToggleOption(Settings.Board.PinHoverTipsOption, id);
    if (ShellHookTable.DrawPicoPicture)
      ShellHookTable.DrawPicoPicture();
    return 0;
  case MenuIdShowUnusedPinNames:
    ToggleOption(Settings.Board.ShowUnusedPinNames, id);
    if (ShellHookTable.DrawPicoPicture)
      ShellHookTable.DrawPicoPicture();
    return 0;
  case MenuIdResetPinColours: ResetPinColours(); return 0;
  case MenuIdWordWrap:
    ToggleOption(Settings.Editor.EditorWordWrap, id);
    ApplyWordWrap();
    return 0;
  case MenuIdBlockGuides:
    ToggleOption(Settings.Editor.BlockGuideLines, id);
    ApplyBlockGuides();
    return 0;
  case MenuIdCapitaliseNow: CapitaliseAllKeywords(); return 0;
  case MenuIdCommentSelected: CommentSelectedLinesCommand(1); return 0;
  case MenuIdUncommentSelected: CommentSelectedLinesCommand(0); return 0;
  case MenuIdCut:
  case MenuIdCopy:
  case MenuIdPaste:
  case MenuIdSelectAll:
  case MenuIdUndo:
  case MenuIdRedo: EditorMenuAction(id); return 0;
  case MenuIdCodeFont: ChooseCodeFont(); return 0;
  case MenuIdCodeAppearance: OpenCodeAppearanceDialog(); return 0;
  case MenuIdFindReplace: OpenFindReplaceWindow(); return 0;
  case MenuIdFindNext: FindNextFromMenu(0); return 0;
  case MenuIdFindPrevious: FindNextFromMenu(1); return 0;
  case MenuIdFindEnter: FindNext(0); return 0;
  case MenuIdFindEsc: CloseFindWindow(); return 0;
  case MenuIdSdCardInserted: ToggleSdCard(); return 0;
  case MenuIdRecentClear:
    Settings.Program.RecentFileList.clear();
    BuildMainMenu();
    return 0;
  case MenuIdAbout: ShowAbout(); return 0;
  case MenuIdNew: NewProgram(); return 0;
  case MenuIdOpen: OpenProgramCommand(); return 0;
  case MenuIdSave: FileSave(); return 0;
  case MenuIdSaveAs: SaveProgramAs(); return 0;
  case MenuIdCloseFile: CloseProgramFile(); return 0;
  case MenuIdReload: ReloadProgramFile(); return 0;
  case MenuIdDeploy: StartDeployFromMenu(); return 0;
  case MenuIdModulesEnter: ApplyModuleChoices(); return 0;
  case MenuIdClearBreakpoint:
    if (BreakpointMenuLine() > 0)
      ToggleBreakpoint(BreakpointMenuLine());
    return 0;
  case MenuIdClearAllBreakpoints:
    ClearAllBreakpoints();
    SetStatusText(u"All breakpoints cleared");
    return 0;
  case MenuIdWindowWatch: ShowWatchWindow(WatchWindowShown ? 0 : 1); return 0;
  case MenuIdWatchEnter:
    if (GadgetExists(GadgetWatchExpression))
      AddWatch(GetGadgetText(GadgetWatchExpression));
    return 0;
  case MenuIdAddWatch: AddWatchFromSelection(); return 0;
  case MenuIdModulesEsc:
    if (WindowExists(WindowModules))
      CloseWindow(WindowModules);
    return 0;
  case MenuIdAppearanceEsc: CodeAppearanceEvent(GadgetAppearanceCancel); return 0;
  case MenuIdShowDriveA:
    EnsureDriveAFolder();
    ShowDriveFolder(DriveARoot);
    return 0;
  case MenuIdShowDriveB:
    EnsureDriveBFolder();
    ShowDriveFolder(DriveBRoot);
    return 0;
  case MenuIdChooseDriveA: ChooseDriveAFolder(); return 0;
  case MenuIdDriveADefault: UseDriveAFolder(Text()); return 0;
  case MenuIdChooseDriveB: ChooseDriveBFolder(); return 0;
  case MenuIdDriveBDefault: UseDriveBFolder(Text()); return 0;
  case MenuIdProjectLater:
  case MenuIdDriveANow:
  case MenuIdProjectNow:
  case MenuIdDriveBNow: return 0; // disabled items
  default: break;
  }
  if (HandleI2cDevicesMenu(id))
    return 0;
  if (id >= MenuIdRecentFirst && id <= MenuIdRecentLast) {
    OpenRecentFile(id - MenuIdRecentFirst);
    return 0;
  }
  // The board menus: only while no program runs.
  if (id >= MenuIdBoardFirst && id <= MenuIdBoardLast) {
    if (ProgramStopped() && !RefuseWhileStatementBusy())
      SelectBoardByIndex(id - MenuIdBoardFirst);
    return 0;
  }
  if (id >= MenuIdDriveARecentFirst && id <= MenuIdDriveARecentLast) {
    UseRecentDriveAFolder(id - MenuIdDriveARecentFirst);
    return 0;
  }
  if (id >= MenuIdDriveBRecentFirst && id <= MenuIdDriveBRecentLast) {
    UseRecentDriveBFolder(id - MenuIdDriveBRecentFirst);
    return 0;
  }
  if ((id == MenuIdOpen || (id >= MenuIdNewProject && id <= MenuIdCloseProject)) &&
      !ProgramStopped())
    return 0;
  if (id == MenuIdNewProject) {
    NewProject();
    return 0;
  }
  if (id == MenuIdOpenProject) {
    OpenProjectDialog();
    return 0;
  }
  if (id == MenuIdCloseProject) {
    CloseProject();
    return 0;
  }
  if (id == MenuIdCheck) {
    if (!RefuseWhileStatementBusy())
      CheckProgramCommand();
    return 0;
  }
  FeatureNotAvailable(MenuCommandName(id));
  return 0;
}

// ------------------------------------------------------------------------------------
// Gadgets

// Console input rules, on each change of box 23's text.
void ConsoleInputChanged() {
  if (PicoTerminal.MonitoringRealPico) {
    MonitorInputChanged();
    return;
  }
  if (RunState != kRunning && RunState != kTimedWait)
    return; // stopped, or INPUT waits: the text stays until Enter
  Text text = ConsoleInputText();
  if (text.empty())
    return;
  KeyBuffer += text;
  SetConsoleInputText(Text());
}

// A control whose action belongs to a part this build does not have: say so, once per
// press of a button, box or chooser. Typing, mouse moves and clicks or double-clicks on
// logs, lists, labels and canvases ask for nothing and say nothing.
void GadgetNotAvailable(const WindowEvent& event) {
  GadgetKind kind = GetGadgetKind(event.Gadget);
  bool control = kind == GadgetKind::Button || kind == GadgetKind::CheckBox ||
                 kind == GadgetKind::Option || kind == GadgetKind::TrackBar ||
                 kind == GadgetKind::Combo || kind == GadgetKind::Spin;
  bool press = event.Type == EventType::LeftClick || event.Type == EventType::Change ||
               event.Type == EventType::None;
  if (!control || !press)
    return;
  Text caption = kind == GadgetKind::Button || kind == GadgetKind::CheckBox ||
                         kind == GadgetKind::Option
                     ? GetGadgetText(event.Gadget)
                     : Text();
  Text name;
  for (char16_t c : caption)
    if (c != u'&')
      name += c;
  FeatureNotAvailable(name.empty() ? Text(u"This control") : u"\"" + name + u"\"");
}

void RouteGadget(const WindowEvent& event) {
  const int g = event.Gadget;
  // Focus moving onto or off a control is no press, no tick and no choice: a click that
  // focuses a button arrives as its own click, and switching windows moves the focus
  // again. Only the command box acts on focus (its keyboard shortcuts).
  if (event.Type == EventType::Focus || event.Type == EventType::LostFocus) {
    if (g == GadgetCommandBox) {
      if (event.Type == EventType::Focus)
        AddCommandBoxShortcuts();
      else
        RemoveCommandBoxShortcuts();
    }
    return;
  }
  for (int index = 1; index <= ToolWindowCount; index++) {
    if (g == ModuleOnTopGadget(index)) {
      Settings.Program.ToolWindowOnTop[index] = GetGadgetState(g) != 0;
      ApplyModuleWindowOnTop(index);
      return;
    }
  }
  if (GadgetWindow(g) == WindowFindReplace) {
    FindReplaceGadgetEvent(event);
    return;
  }
  if (HandlePicoDeviceGadget(event))
    return;
  if (GadgetWindow(g) == WindowModules) {
    // The boxes are read when USE SELECTED is pressed.
    if (g == GadgetModulesUse)
      ApplyModuleChoices();
    return;
  }
  if (GadgetWindow(g) == WindowCharacterMap) {
    CharacterMapEvent(event);
    return;
  }
  if (GadgetWindow(g) == WindowColourPicker) {
    ColourPickerEvent(event);
    return;
  }
  if (GadgetWindow(g) == WindowCodeAppearance) {
    CodeAppearanceEvent(g);
    return;
  }
  switch (g) {
  case GadgetAutosaveSave: FinishAutosave(1); return;
  case GadgetAutosaveSaveRun: FinishAutosave(2); return;
  case GadgetAutosaveCancel: FinishAutosave(0); return;
  case GadgetConsoleOnTop:
    ConsoleOnTop = GetGadgetState(GadgetConsoleOnTop) ? 1 : 0;
    ApplyConsoleOnTop();
    return;
  case GadgetConsoleWordWrap:
    ConsoleWordWrap = GetGadgetState(GadgetConsoleWordWrap) ? 1 : 0;
    ApplyConsoleWordWrap();
    return;
  case GadgetConsoleInput:
    if (event.Type == EventType::Change)
      ConsoleInputChanged();
    return;
  case GadgetConsoleMonitor: MonitorCheckBoxChanged(); return;
  case GadgetBoardButton:
    if (event.Type == EventType::LeftClick && ProgramStopped())
      ShowBoardMenu();
    return;
  // The code window stays in the main window (both buttons are never on screen).
  case GadgetPopOutButton: SetCodeWindowDetached(1); return;
  case GadgetDockButton: SetCodeWindowDetached(0); return;
  case GadgetCommandBox: return; // typing is read on Enter
  case GadgetCommandRun:
    RunCommandBoxLine();
    if (GadgetExists(GadgetCommandBox))
      SetActiveGadget(GadgetCommandBox);
    return;
  case GadgetSerialClear: SetGadgetText(GadgetSerialLog, Text()); return;
  case GadgetSerialSend: SerialTerminalSend(); return;
  // Read by Send (and Enter).
  case GadgetSerialPort:
  case GadgetSerialAddCr:
  case GadgetSerialSendText:
  case GadgetSerialLog: return;
  case GadgetSerialFont:
  case GadgetI2cLogFont:
    ChooseToolWindowFont(g == GadgetSerialFont ? 1 : 2);
    return;
  case GadgetGpsSet: ApplyGpsWindowValues(); return;
  // Read by Set (and Enter).
  case GadgetGpsLatitude:
  case GadgetGpsLongitude:
  case GadgetGpsAltitude:
  case GadgetGpsSpeed:
  case GadgetGpsTrack:
  case GadgetGpsSatellites:
  case GadgetGpsFix:
  case GadgetGpsMoving:
  case GadgetGpsStatus: return;
  case GadgetDeployCopyLog:
    SetClipboardText(Utf8ToText(Deploy.DeployLogText));
    SetStatusText(u"Deploy log copied to the clipboard");
    return;
  case GadgetDeployClose: ShowDeployWindow(0); return;
  case GadgetDeployStart: CheckAndDeploy(); return;
  case GadgetDeployRefresh: ListComPorts(); return;
  // Read when Check and Deploy starts (Cancel is watched while it runs).
  case GadgetDeployPort:
  case GadgetDeployMethod:
  case GadgetDeployVerify:
  case GadgetDeployRun:
  case GadgetDeploySaveTo:
  case GadgetDeployLibrary:
  case GadgetDeployCrunch:
  case GadgetDeployOptionList:
  case GadgetDeploySteps:
  case GadgetDeployLog:
  case GadgetDeployCancel: return;
  case GadgetDisplayPanel:
  case GadgetDisplayOrientation:
    if (event.Type == EventType::Change || event.Type == EventType::LeftClick ||
        event.Type == EventType::None) {
      Text panel = GetGadgetState(GadgetDisplayPanel) <= 0 ? Text()
                                                           : GetGadgetText(GadgetDisplayPanel);
      SetLcdPanel(panel, GetGadgetText(GadgetDisplayOrientation));
    }
    return;
  case GadgetDisplayCsSet: SetDisplayCsPins(GetGadgetText(GadgetDisplayCsPins)); return;
  case GadgetBoardPicture: HandleBoardPictureMouse(event); return;
  case GadgetWifiWebBrowser: ShowWebBrowserWindow(1); return;
  case GadgetWifiMessages: ShowNetworkMessagesWindow(1); return;
  // The debugger: the Variables view, the editor's mouse, the Watch window.
  case GadgetVariablesList:
    if (event.Type == EventType::LeftDoubleClick)
      EditVariableValue();
    return;
  case GadgetCodeEditor: EditorMouseEvent(event); return;
  case GadgetWatchAdd:
    AddWatch(GetGadgetText(GadgetWatchExpression));
    return;
  case GadgetWatchRemove:
    RemoveWatch();
    return;
  case GadgetWatchExpression:
  case GadgetWatchList: return;
  default: break;
  }
  if (GadgetWindow(g) == WindowWifiSim) {
    HandleWifiSimEvent(g);
    return;
  }
  if (HandlePulseDistanceGadget(g) || HandleI2cDevicesGadget(g, int(event.Type)) ||
      HandleI2cMasterGadget(g) || HandleDs18b20Gadget(g) || HandleKeypadGadget(g) ||
      HandleIrRemoteGadget(g))
    return;
  if (HandleCameraWindowEvent(event) || HandleGamepadWindowEvent(g) || HandleWiiWindowEvent(g))
    return;
  if (HandleNetworkMessagesGadget(g, event.Type) || HandleWebBrowserGadget(g, event.Type))
    return;
  if (g >= GadgetBreakOnHeader && g <= GadgetBreakRowsLast) {
    BreakOnGadgetEvent(event);
    return;
  }
  if (g == GadgetCodeEditor || g == GadgetConsoleOutput)
    return; // mouse and focus traffic of views with nothing to do yet
  GadgetNotAvailable(event);
}

} // namespace

void NoteProgramTextChange(const EditorNotification& note) {
  if (note.Code != EditorNote::Modified || EditorTextLoading || EditorManyChanges)
    return;
  if (!(note.ModificationType & (SciModInsertText | SciModDeleteText)))
    return;
  ProgramModified = EditorGetAllText() != LoadedProgramText ? 1 : 0;
}

void FeatureNotAvailable(const Text& feature) {
  SetStatusText(feature + u" is not available in this version of Tavrino yet");
}

namespace {
// With nothing to do the two timers of window 0 tick once a second instead of some twenty
// times: nothing runs, no board is watched, nothing on screen moves by itself (the camera
// and GPS windows, a blinking LCD cursor, a replay of network messages), no drag is under
// way and no event but a tick came for a while. Every other event brings the usual pace
// back at once, so what a user does is served as before; an idle Tavrino then wakes the
// processor twice a second instead of twenty times.
constexpr int64_t kTimersQuietAfterMs = 5000;
constexpr int kQuietTickMs = 1000;
int64_t LastNonTimerEventMs = 0;
bool TimersQuiet = false;

bool TimersHaveWork() {
  return RunState != kStopped || PicoTerminal.MonitoringRealPico || WatchdogDeadline != 0 ||
         ReplayActive || MarginDragging || DirtyFirstLine >= 0 || !HeldConsoleLines.empty() ||
         BoardPicture.MouseOver || (CharacterLcd.Initialised && (CharacterLcd.CursorMode & 2)) ||
         (WindowExists(WindowCamera) && IsWindowVisible(WindowCamera)) ||
         (WindowExists(WindowGps) && IsWindowVisible(WindowGps)) ||
         IsLeftMouseButtonDown(); // a touch held still on the Display window
}

void SetTimerPace(bool quiet) {
  if (quiet == TimersQuiet || !WindowExists(WindowMain))
    return;
  TimersQuiet = quiet;
  AddWindowTimer(WindowMain, TimerFast, quiet ? kQuietTickMs : TimerFastMs);
  AddWindowTimer(WindowMain, TimerSlow, quiet ? kQuietTickMs : TimerSlowMs);
}

// After each tick: the pace the timers' work needs now.
void PaceTimers() {
  if (TimersHaveWork())
    SetTimerPace(false);
  else if (NowMs() - LastNonTimerEventMs >= kTimersQuietAfterMs)
    SetTimerPace(true);
}
} // namespace

void FastTimerWork() {
  // The board picture's tip once the mouse has rested on a pin.
  BoardPictureTimerTick();
  // The editor's deferred restyling, declarations, fold levels and case fixes.
  EditorTimerTick();
  // A margin drag whose button-up went astray.
  EndMissedMarginDrag();
  // Console: the Copy Selected button, held lines after a drag, the focus rule.
  if (ConsoleShown && GadgetExists(GadgetConsoleOutput)) {
    UpdateCopySelectedButton();
    FlushHeldConsoleLines();
    ApplyConsoleFocusRule(RunState != kStopped || PicoTerminal.MonitoringRealPico);
  }
  // Layout: the panels again when a container changed its size.
  Text layout = WindowLayoutString();
  if (layout != LastLayoutText) {
    LastLayoutText = layout;
    LayoutContainers();
  }
  RefreshDisplayWindow();
  RefreshServoWindowIfChanged();
  LcdWindowTick();
  RefreshCameraWindow();
  // Touch works while no program runs too (GUI TEST TOUCH, TOUCH( ) from the command box).
  PollDisplayTouch();
  // Recorded network traffic whose time has come.
  ReplayDueNetworkMessages();
  PaceTimers();
}

void SlowTimerWork() {
  RefreshI2cDevicesWindow();
  GpsTimerTick();
  // Variables and Watch: while a program runs, at most about a twentieth of the time.
  if (RunState == kStopped || Paused || (ViewsOnScreen && NowMs() >= NextSlowRefresh)) {
    SlowRefreshStart = NowMs();
    RefreshVariablesWindow();
    RefreshWatchWindow();
    int64_t now = NowMs();
    NextSlowRefresh = now + 19 * (now - SlowRefreshStart);
  }
}

void ShowRunOutputNow() {
  FlushConsoleOutput();
  RefreshVariablesWindow();
  RefreshWatchWindow();
  RefreshDisplayWindow();
  DrawWindowsNow();
}

namespace {
bool SystemEndDone = false;
bool UnsavedKeptAtSystemRequest = false;
} // namespace

void KeepUnsavedProgramAtSystemRequest() {
  if (UnsavedKeptAtSystemRequest)
    return;
  UnsavedKeptAtSystemRequest = true;
  const Text kept = KeepUnsavedProgram();
  if (!kept.empty()) {
    const std::string note = "Tavrino: the unsaved program was kept in " + TextToUtf8(kept) + "\n";
    std::fputs(note.c_str(), stderr);
    // The next start says where it went (the settings are written on the way out).
    Settings.Program.KeptUnsavedProgram = kept;
  }
}

int EndAtSystemRequest() {
  if (SystemEndDone)
    return 1;
  SystemEndDone = true;
  StopRunningProgram();
  KeepUnsavedProgramAtSystemRequest();
  return 1;
}

namespace {
// An exception escaping an event's handling is a fault of ours: it stops the program (or
// shows in the status bar) and is logged, and Tavrino with the user's work goes on.
void ReportEventFault(std::string_view what) {
  const Text message = u"Internal error: " + Utf8ToText(what);
  LogActivity(message);
  if (StopRunWithMessage(message))
    SetStatusText(message);
}

int DispatchEvent(const WindowEvent& event) {
  // The console shows everything printed so far before anything reacts to the user.
  FlushConsoleOutput();
  if (event.Kind != EventKind::Timer) {
    LastNonTimerEventMs = NowMs();
    SetTimerPace(false);
  }
  switch (event.Kind) {
  case EventKind::Close:
    if (event.Window == WindowMain)
      return ConfirmSaveChanges() ? 1 : 0;
    RouteClose(event.Window);
    return 0;
  case EventKind::Timer:
    if (event.Timer == TimerFast)
      FastTimerWork();
    else if (event.Timer == TimerSlow)
      SlowTimerWork();
    return 0;
  case EventKind::Size: RouteSize(event.Window); return 0;
  case EventKind::Activate:
    if (event.Window == WindowPicoDevice)
      RefreshPicoDeviceWindow();
    CheckProgramFileOnDisk();
    return 0;
  case EventKind::Move: RememberWindowPlacement(); return 0;
  case EventKind::Menu: return RouteMenu(event);
  case EventKind::Deactivate: RouteDeactivate(event.Window); return 0;
  case EventKind::Gadget: RouteGadget(event); return 0;
  case EventKind::Drop: RouteDrop(event.Data); return 0;
  case EventKind::Editor: RouteEditorNote(event); return 0;
  case EventKind::WebNavigate:
    if (event.Gadget == GadgetBrowserView) OnBrowserNavigate(event.Data);
    return 0;
  case EventKind::Quit: return EndAtSystemRequest();
  default: return 0;
  }
}

} // namespace

int HandleEvent(WindowEvent event) {
  try {
    return DispatchEvent(event);
  } catch (const std::exception& e) {
    ReportEventFault(e.what());
  } catch (...) {
    ReportEventFault("unknown exception");
  }
  return 0;
}

void ResetEventDispatch() {
  QuitRequested = 0;
  SystemEndDone = false;
  UnsavedKeptAtSystemRequest = false;
  TimersQuiet = false;
  LastNonTimerEventMs = NowMs();
  NextSlowRefresh = 0;
  SlowRefreshStart = 0;
}

} // namespace tav
