// Builds the shell's windows on the headless toolkit as start-up does, from a clean
// toolkit and the start values of the settings.
#pragma once
#include "core/ids.h"
#include "core/run_state.h"
#include "platform/ui/headless/headless_ui.h"
#include "display/display.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "shell/toolbars.h"
#include "shell/windows.h"

#include <gtest/gtest.h>

namespace tav {

inline void ResetShellWindowState() {
    HeadlessResetUi();
    ResetSettings(Settings);
    ShellHookTable = ShellHooks{};
    MenuDataTable = MenuDataSources{};
    MenuBuilding = 0;
    ModulesMenuKey.clear();
    LastLayoutText.clear();
    SerialTerminalShown = I2cDevicesShown = ServosShown = Ws2812Shown = KeypadShown = 0;
    PulseDistanceShown = PicoDeviceShown = Ds18b20Shown = IrRemoteShown = WifiSimShown = 0;
    RunState = kStopped;
    Paused = 0;
    TraceOn = 0;
    ResetConsoleState();
    DisplayWindowShown = 0;
}

// Start-up's window steps, in start-up's order. arrange: also show window 0 and place
// everything as the end of start-up does.
inline void BuildShellWindows(bool arrange = true) {
    ASSERT_TRUE(BuildMainWindow());
    BuildMainMenu();
    BuildMainToolbar();
    CreateStatusBar(0, WindowMain); // as the status bar's own set-up makes it
    AddStatusBarField(0, 450);
    AddStatusBarField(0, -1);
    BuildMainWindowGadgets();
    BuildPopupMenus();
    AddWindowShortcuts(WindowMain);
    AddWindowShortcuts(WindowPicoPicture);
    AddWindowShortcuts(WindowCommand);
    BuildConsoleWindow();
    BuildToolWindows();
    BuildCodeWindow();
    RestoreWindowPlaces();
    if (arrange) {
        HideWindow(WindowMain, false);
        ArrangeMainWindowAtStart();
    }
}

class ShellWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetShellWindowState(); }
    void TearDown() override { ResetShellWindowState(); }
};

} // namespace tav
