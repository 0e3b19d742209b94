// The real pointer (XTEST) rests on every gadget, toolbar button and status field of every
// window Tavrino can open, with the program stopped, running and paused: no check of the
// window toolkit may fail on the way (main.cpp fails a test for any), and a status field
// cut short still shows its whole text as a tooltip.
#include <functional>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "deploy/check_and_deploy.h"
#include "editor/find_replace.h"
#include "editor/watch_window.h"
#include "hardware/buses.h"
#include "hardware/char_lcd.h"
#include "hardware/gamepad.h"
#include "hardware/hardware.h"
#include "hardware/wii.h"
#include "shell/autosave.h"
#include "shell/main_window.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "wifi/network_messages.h"
#include "wifi/web_server.h"

namespace tav {
namespace {

// Gadget numbers the shell gives and those the toolkit chooses (UiAny) lie below this.
constexpr int kGadgetNumbersBelow = 10400;
// How long the mouse rests on a gadget: the toolkit handles the move, the enter and the
// motion events meanwhile (a tooltip's wait is longer: the status fields wait for theirs).
constexpr int kRestMs = 25;

struct WindowOpener {
  int Window;
  std::function<void()> Open;
};

class MouseVisitGui : public DesktopTavrinoTest {
protected:
  // The mouse rests at the screen point.
  static void RestAt(int x, int y, int ms = kRestMs) {
    MovePointer(x, y);
    Settle(ms);
  }
  // The mouse rests on every shown gadget of the window where it can reach it; the number
  // of gadgets visited.
  static int VisitGadgets(int window) {
    int visited = 0;
    for (int gadget = 0; gadget < kGadgetNumbersBelow; ++gadget) {
      if (!GadgetExists(gadget) || GadgetWindow(gadget) != window || IsGadgetHidden(gadget))
        continue;
      int x = 0, y = 0;
      if (!UncoveredPoint(gadget, x, y))
        continue;
      RestAt(x, y);
      ++visited;
    }
    return visited;
  }
  // The mouse rests on every button of the toolbar.
  static void VisitToolBar(int toolbar) {
    if (!ToolBarExists(toolbar))
      return;
    for (int id = MenuIdNew; id <= MenuIdAppearanceEsc; ++id) {
      const UiRect r = ToolBarButtonScreenRect(toolbar, id);
      if (r.Width > 0 && r.Height > 0)
        RestAt(r.X + r.Width / 2, r.Y + r.Height / 2);
    }
  }
  // The mouse rests on each field of the main window's status bar until the toolkit shows
  // the field's whole text (each is cut short) as a tooltip, then moves on.
  static void VisitStatusFields() {
    const std::string title = TextToUtf8(GetWindowTitle(WindowMain));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRectTitled(title.c_str(), x, y, w, h));
    const int bar = StatusBarHeight(kMainStatusBar);
    ASSERT_GT(bar, 0);
    const int middle = y + h - bar / 2;
    for (const int fieldX : {x + 225, x + 450 + (w - 450) / 2}) {
      // Away first, so each field's tooltip is its own.
      RestAt(x + w / 2, y + h / 2);
      SettleUntil([] { return !TooltipShown(); });
      MovePointer(fieldX, middle);
      EXPECT_TRUE(SettleUntil(TooltipShown))
          << "no tooltip on the status field at x " << fieldX - x;
    }
  }
  // Every window the user or a program can open, each shown on its own: the mouse visits
  // it, then it is closed with its close box.
  void VisitEveryWindow(const char* state) {
    SCOPED_TRACE(state);
    // Both status fields too narrow for their text.
    SetStatusText(Text(300, u'S'));
    StatusBarText(kMainStatusBar, kStatusFieldOutput, u"Last output: " + Text(300, u'O'));
    VisitStatusFields();
    VisitToolBar(0);
    EXPECT_GT(VisitGadgets(WindowMain), 5);
    const std::vector<WindowOpener> openers = {
        {WindowConsole, [] { ShowConsoleWindowNow(1); }},
        {WindowFindReplace, [] { OpenFindReplaceWindow(); }},
        {WindowSerialTerminal, [] { ShowModuleWindow(ModuleSerialTerminal, 1); }},
        {WindowI2cDevices, [] { ShowModuleWindow(ModuleI2cDevices, 1); }},
        {WindowServos, [] { ShowModuleWindow(ModuleServos, 1); }},
        {WindowWs2812, [] { ShowModuleWindow(ModuleWs2812, 1); }},
        {WindowKeypad, [] { ShowModuleWindow(ModuleKeypad, 1); }},
        {WindowPulseDistance, [] { ShowModuleWindow(ModulePulseDistance, 1); }},
        {WindowPicoDevice, [] { ShowPicoDeviceWindow(1); }},
        {WindowAutosave, [] { OpenAutosaveWindow(0, 0); }},
        {WindowDs18b20, [] { ShowModuleWindow(ModuleDs18b20, 1); }},
        {WindowIrRemote, [] { ShowModuleWindow(ModuleIrRemote, 1); }},
        {WindowWifiSim, [] { ShowModuleWindow(ModuleWifiSim, 1); }},
        {WindowDisplay, [] { ShowModuleWindow(ModuleDisplay, 1); }},
        {WindowNetworkMessages, [] { ShowNetworkMessagesWindow(1); }},
        {WindowWebBrowser, [] { ShowWebBrowserWindow(1); }},
        {WindowDeploy, [] { ShowDeployWindow(1); }},
        {WindowWhatWorks, [] { Menu(MenuIdWhatWorks); }},
        {WindowCharacterLcd, [] { DrawLcdWindow(); }},
        {WindowWii, [] { ShowWiiWindow(); }},
        {WindowI2cMaster, [] { ShowI2cMasterWindow(); }},
        {WindowCodeAppearance, [] { Menu(MenuIdCodeAppearance); }},
        {WindowCamera, [] { ShowModuleWindow(ModuleCamera, 1); }},
        {WindowPicoPicture, [] { ShowPopOutWindow(WindowPicoPicture, 1); }},
        {WindowCommand, [] { ShowPopOutWindow(WindowCommand, 1); }},
        {WindowGps, [] { ShowModuleWindow(ModuleGps, 1); }},
        {WindowGamepad, [] { ShowGamepadWindowNow(); }},
        {WindowColourPicker, [] { Menu(MenuIdColourPicker); }},
        {WindowCharacterMap, [] { Menu(MenuIdCharacterMap); }},
        {WindowModules, [] { Menu(MenuIdModules); }},
        {WindowWatch, [] { ShowWatchWindow(1); }},
    };
    for (const WindowOpener& opener : openers) {
      SCOPED_TRACE("window " + std::to_string(opener.Window));
      opener.Open();
      // A window a program's statement builds hidden (the LCD's) is shown as the program
      // would show it.
      if (WindowExists(opener.Window) && !IsWindowVisible(opener.Window))
        HideWindow(opener.Window, false, false);
      const int window = opener.Window;
      if (!SettleUntil([window] { return OnScreen(window); })) {
        ADD_FAILURE() << "the window was not shown";
        continue;
      }
      if (window == WindowConsole)
        VisitToolBar(1);
      EXPECT_GT(VisitGadgets(window), 0) << "no gadget of the window could be reached";
      SimulateCloseRequest(window);
      // A window its close box leaves open (a pop-out of the main window) is hidden.
      if (!SettleUntil([window] { return !IsWindowVisible(window); }, 2000))
        HideWindow(window, true);
      SettleUntil([window] { return !OnScreen(window); });
    }
  }
};

TEST_F(MouseVisitGui, NoToolkitAssertionWhileTheMouseVisitsEveryGadget) {
  SetEditorText(u"' an edit\r\n");
  VisitEveryWindow("stopped");

  Run(u"DO\r\n  PRINT STRING$(200, \"x\"); i\r\n  i = i + 1\r\n  PAUSE 100\r\nLOOP\r\n");
  ASSERT_TRUE(SettleUntil([] { return RunState != kStopped; }));
  VisitEveryWindow("running");

  Menu(MenuIdPause);
  ASSERT_TRUE(SettleUntil([] { return Paused != 0; }));
  VisitEveryWindow("paused");
  EXPECT_NE(RunState, kStopped);
  StopRunningProgram();
}

} // namespace
} // namespace tav
