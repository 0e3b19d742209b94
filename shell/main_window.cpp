#include "shell/main_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ids.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {
namespace {

LayoutSettings& Layout() { return Settings.Layout; }

bool IsNormalWindow(int window) {
    return WindowExists(window) && GetWindowState(window) == WindowState::Normal;
}

// The cell of a font: the width of "MMMMMMMMMM" / 10 to the nearest whole number, and the
// height of "Mg"; 8 x 16 when the font cannot be measured.
TextSize FontCell(int font) {
    TextSize cell{8, 16};
    if (!FontExists(font))
        return cell;
    const TextSize wide = MeasureText(font, u"MMMMMMMMMM");
    const TextSize tall = MeasureText(font, u"Mg");
    const int width = RoundToInt32(wide.Width / 10.0);
    if (width > 0 && tall.Height > 0)
        cell = {width, tall.Height};
    return cell;
}

void CallHook(void (*hook)()) {
    if (hook)
        hook();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Layout

void LayoutMainWindow() {
    if (!WindowExists(WindowMain) || !GadgetExists(GadgetCodeSplitter))
        return;
    const int w = WindowWidth(WindowMain);
    const int h = WindowHeight(WindowMain);
    const int t = ToolBarExists(ToolbarMain) ? ToolBarHeight(ToolbarMain) : 0;
    const int s = StatusBarHeight(kMainStatusBar);
    ResizeGadget(GadgetCodeSplitter, 8, t + 8, std::max(0, w - 16), std::max(0, h - t - s - 16));
    if (Layout().PinsPanelShown && Layout().VariablesPanelShown)
        ResetPanelSplit();
    LayoutContainers();
    LastLayoutText = WindowLayoutString();
}

void LayoutContainers() {
    if (GadgetExists(GadgetEditorArea)) {
        const int w = GadgetWidth(GadgetEditorArea), h = GadgetHeight(GadgetEditorArea);
        ResizeGadget(GadgetProgramLabel, 0, 3, std::max(0, w - 92), 18);
        ResizeGadget(GadgetPopOutButton, w - 90, 0, 90, 22);
        ResizeGadget(GadgetCodeEditor, 0, 24, w, std::max(0, h - 24));
    }
    if (GadgetExists(GadgetPicturePanel)) {
        const int w = GadgetWidth(GadgetPicturePanel), h = GadgetHeight(GadgetPicturePanel);
        ResizeGadget(GadgetHardwareLabel, 0, 4, 62, 18);
        ResizeGadget(GadgetBoardButton, 64, 0, 200, 24);
        ResizeGadget(GadgetPictureHint, 272, 4, std::max(0, w - 272), 18);
        ResizeGadget(GadgetBoardPicture, 0, 28, w, std::max(0, h - 28));
    }
    if (GadgetExists(GadgetPinsPanel)) {
        const int w = GadgetWidth(GadgetPinsPanel), h = GadgetHeight(GadgetPinsPanel);
        ResizeGadget(GadgetPinsLabel, 0, 0, w, 18);
        ResizeGadget(GadgetPinsList, 0, 20, w, std::max(0, h - 20));
    }
    if (GadgetExists(GadgetVariablesPanel)) {
        const int w = GadgetWidth(GadgetVariablesPanel), h = GadgetHeight(GadgetVariablesPanel);
        ResizeGadget(GadgetVariablesLabel, 0, 0, w, 18);
        ResizeGadget(GadgetVariablesList, 0, 20, w, std::max(0, h - 20));
    }
    CallHook(ShellHookTable.LayoutCommandWindow);
    CallHook(ShellHookTable.DrawPicoPicture);
}

void LayoutPanels() {
    LayoutSettings& layout = Layout();
    const bool pins = layout.PinsPanelShown, vars = layout.VariablesPanelShown;
    if (MenuExists(MenuBarMain)) {
        SetMenuItemState(MenuBarMain, MenuIdViewPins, pins);
        SetMenuItemState(MenuBarMain, MenuIdViewVariables, vars);
    }
    if (GadgetExists(GadgetCodeSplitter)) {
        const int height = GadgetHeight(GadgetCodeSplitter);
        const int position = GetGadgetState(GadgetCodeSplitter);
        if (pins || vars) {
            // The editor fills the area: give the panels back their room.
            if (layout.SavedCodeSplit >= 1 && position >= height - 12)
                SetGadgetState(GadgetCodeSplitter, layout.SavedCodeSplit);
        } else {
            layout.SavedCodeSplit = position;
            SetGadgetState(GadgetCodeSplitter, height);
        }
    }
    HideGadget(GadgetPinsPanel, !pins);
    HideGadget(GadgetVariablesPanel, !vars);
    if (GadgetExists(GadgetPanelSplitter)) {
        const int width = GadgetWidth(GadgetPanelSplitter);
        if (pins && vars) {
            if (layout.SavedPanelSplit > 40 && layout.SavedPanelSplit < width - 40)
                SetGadgetState(GadgetPanelSplitter, layout.SavedPanelSplit);
            ResetPanelSplit();
        } else if (pins) {
            SetGadgetState(GadgetPanelSplitter, width);
        } else if (vars) {
            SetGadgetState(GadgetPanelSplitter, 0);
        }
    }
    LayoutContainers();
    LastLayoutText = WindowLayoutString();
}

void TogglePanel(int menuId) {
    LayoutSettings& layout = Layout();
    if (layout.PinsPanelShown && layout.VariablesPanelShown && GadgetExists(GadgetPanelSplitter))
        layout.SavedPanelSplit = GetGadgetState(GadgetPanelSplitter);
    if (menuId == MenuIdViewPins)
        layout.PinsPanelShown = !layout.PinsPanelShown;
    else
        layout.VariablesPanelShown = !layout.VariablesPanelShown;
    LayoutPanels();
}

void ResetPanelSplit() {
    if (!GadgetExists(GadgetPanelSplitter))
        return;
    const int width = GadgetWidth(GadgetPanelSplitter);
    if (width < 101)
        return;
    const int position = GetGadgetState(GadgetPanelSplitter);
    if (position < 40 || position > width - 40) {
        const int split = width * 45 / 100;
        SetGadgetState(GadgetPanelSplitter, split);
        Layout().SavedPanelSplit = split;
    }
}

Text WindowLayoutString() {
    const int values[8] = {GadgetWidth(GadgetEditorArea),     GadgetHeight(GadgetEditorArea),
                           GadgetWidth(GadgetPicturePanel),   GadgetHeight(GadgetPinsPanel),
                           GadgetHeight(GadgetVariablesPanel), GadgetWidth(GadgetPinsPanel),
                           GadgetWidth(GadgetCommandPanel),   GadgetHeight(GadgetCommandPanel)};
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (i)
            text += ',';
        text += std::to_string(values[i]);
    }
    return Utf8ToText(text);
}

// ---------------------------------------------------------------------------------------
// Pop-outs

void ShowPopOutWindow(int window, int show) {
    if (!WindowExists(window))
        return;
    if (show) {
        if (GetWindowState(window) == WindowState::Minimized)
            SetWindowState(window, WindowState::Normal);
        HideWindow(window, false, false);
    } else {
        RememberWindowPlacement();
        HideWindow(window, true);
    }
    if (window == WindowPicoPicture)
        Layout().PicoWindowShown = show != 0;
    else
        Layout().BreakWindowShown = show != 0;
    if (show && window == WindowPicoPicture)
        CallHook(ShellHookTable.DrawPicoPicture);
    if (MenuExists(MenuBarMain))
        UpdateMenuChecks();
}

void PlacePopOutWindows(int useDefault) {
    LayoutSettings& layout = Layout();
    const int mainX = WindowX(WindowMain), mainY = WindowY(WindowMain);
    const int mainW = WindowWidth(WindowMain), mainH = WindowHeight(WindowMain);
    for (int window : {WindowPicoPicture, WindowCommand}) {
        if (!WindowExists(window))
            continue;
        int& rememberedX = window == WindowPicoPicture ? layout.PicoWindowX : layout.BreakWindowX;
        int& rememberedY = window == WindowPicoPicture ? layout.PicoWindowY : layout.BreakWindowY;
        const int w = WindowWidth(window), h = WindowHeight(window);
        auto reachable = [&](int x, int y) {
            // Both ends of the title bar must lie on a monitor.
            return IsPointOnMonitor(x, y) && IsPointOnMonitor(x + w - 40, y + 20);
        };
        int x = rememberedX, y = rememberedY;
        if (useDefault || x == -1 || !reachable(x, y)) {
            if (window == WindowPicoPicture) {
                x = mainX + mainW - w - 30;
                y = mainY + 90;
            } else {
                x = mainX + 30;
                y = mainY + mainH - h - 70;
            }
        }
        if (reachable(x, y))
            ResizeWindow(window, x, y, UiKeep, UiKeep);
        else
            CentreOverMainWindow(window);
        rememberedX = WindowX(window);
        rememberedY = WindowY(window);
    }
}

void BringPopOutsToFront() {
    RememberWindowPlacement();
    PlacePopOutWindows(0);
    ShowPopOutWindow(WindowPicoPicture, 1);
    ShowPopOutWindow(WindowCommand, 1);
    for (int window : {WindowPicoPicture, WindowCommand, WindowMain}) {
        if (WindowExists(window))
            ActivateWindow(window);
    }
}

int IsWindowShown(int window) { return WindowExists(window) && IsWindowVisible(window) ? 1 : 0; }

void ShowBoardMenu() {
    if (RunState != kStopped || !MenuExists(PopupBoardList) || !GadgetExists(GadgetBoardButton))
        return;
    const UiRect rect = GadgetScreenRect(GadgetBoardButton);
    DisplayPopupMenu(PopupBoardList, WindowPicoPicture, rect.X, rect.Y + rect.Height);
}

// ---------------------------------------------------------------------------------------
// Placement

int IsPointOnMonitor(int x, int y) {
    const int px = x + 60, py = y + 10;
    for (const UiRect& m : MonitorRects()) {
        if (px >= m.X && px < m.X + m.Width && py >= m.Y && py < m.Y + m.Height)
            return 1;
    }
    return 0;
}

void CentreOverMainWindow(int window) {
    if (!WindowExists(window) || !WindowExists(WindowMain))
        return;
    // Integer division drops the fraction toward zero (-3 / 2 gives -1).
    const int x = WindowX(WindowMain) + (WindowWidth(WindowMain) - WindowWidth(window)) / 2;
    const int y = WindowY(WindowMain) + (WindowHeight(WindowMain) - WindowHeight(window)) / 2;
    ResizeWindow(window, x, y, UiKeep, UiKeep);
}

void RememberWindowPlacement() {
    LayoutSettings& layout = Layout();
    if (IsNormalWindow(WindowMain)) {
        layout.MainWindowX = WindowX(WindowMain);
        layout.MainWindowY = WindowY(WindowMain);
        layout.MainWindowWidth = WindowWidth(WindowMain);
        layout.MainWindowHeight = WindowHeight(WindowMain);
    }
    if (IsNormalWindow(WindowConsole)) {
        layout.ConsoleWindowX = WindowX(WindowConsole);
        layout.ConsoleWindowY = WindowY(WindowConsole);
        layout.ConsoleWindowWidth = WindowWidth(WindowConsole);
        layout.ConsoleWindowHeight = WindowHeight(WindowConsole);
    }
    auto shownNormal = [](int window) { return IsNormalWindow(window) && IsWindowVisible(window); };
    if (shownNormal(WindowPicoPicture)) {
        layout.PicoWindowX = WindowX(WindowPicoPicture);
        layout.PicoWindowY = WindowY(WindowPicoPicture);
    }
    if (shownNormal(WindowCommand)) {
        layout.BreakWindowX = WindowX(WindowCommand);
        layout.BreakWindowY = WindowY(WindowCommand);
    }
    for (int index = 1; index <= ToolWindowCount; ++index) {
        const int window = ToolWindowNumber(index);
        if (shownNormal(window)) {
            Settings.Program.ToolWindowX[index] = WindowX(window);
            Settings.Program.ToolWindowY[index] = WindowY(window);
        }
    }
}

void SizeToolWindowsToFonts(int includeConsole) {
    if (includeConsole && WindowExists(WindowConsole)) {
        const TextSize cell = FontCell(FontConsole);
        const int toolbar = ToolBarExists(ToolbarConsole) ? ToolBarHeight(ToolbarConsole) : 0;
        ResizeWindow(WindowConsole, UiKeep, UiKeep, std::max(80 * cell.Width + 30, 420),
                     toolbar + 25 * cell.Height + 66);
        LayoutConsoleWindowNow();
    }
    if (WindowExists(WindowSerialTerminal)) {
        const TextSize cell = FontCell(FontSerialTerminal);
        ResizeWindow(WindowSerialTerminal, UiKeep, UiKeep, std::max(80 * cell.Width + 30, 480),
                     25 * cell.Height + 76);
        CallHook(ShellHookTable.LayoutSerialTerminalWindow);
    }
    if (WindowExists(WindowI2cDevices)) {
        const TextSize cell = FontCell(FontI2cBusLog);
        ResizeWindow(WindowI2cDevices, UiKeep, UiKeep, std::max(80 * cell.Width + 30, 780),
                     10 * cell.Height + 422);
        CallHook(ShellHookTable.LayoutI2cDevicesWindow);
    }
}

void ActivateWindowByNumber(int window) {
    if (!WindowExists(window))
        return;
    switch (window) {
    case WindowConsole:
        ShowConsoleWindowNow(1);
        return;
    case WindowCode:
        return;
    case WindowI2cDevices:
        ShowI2cDevicesWindow(1);
        return;
    case WindowSerialTerminal:
    case WindowServos:
    case WindowWs2812:
    case WindowKeypad:
    case WindowPulseDistance:
    case WindowPicoDevice:
    case WindowDs18b20:
    case WindowIrRemote:
    case WindowWifiSim: {
        static void (*const show[])(int) = {
            ShowSerialTerminalWindow, nullptr,           ShowServosWindow,
            ShowWs2812Window,         ShowKeypadWindow,  ShowPulseDistanceWindow,
            ShowPicoDeviceWindow,     nullptr,           ShowDs18b20Window,
            ShowIrRemoteWindow,       ShowWifiSimWindow};
        show[window - WindowSerialTerminal](1);
        ActivateWindow(window);
        return;
    }
    default:
        if (GetWindowState(window) == WindowState::Minimized)
            SetWindowState(window, WindowState::Normal);
        ActivateWindow(window);
        return;
    }
}

void SetCodeWindowDetached(int detach) {
    // The editor never leaves container 0 (the detached window is not used).
    (void)detach;
}

void LayoutCodeWindow() {
    // Window 2 never holds the editor, so it has nothing to place.
}

// ---------------------------------------------------------------------------------------
// Start-up and exit

void RestoreWindowPlaces() {
    const LayoutSettings& layout = Layout();
    if (WindowExists(WindowMain) && layout.MainWindowX != -1 &&
        IsPointOnMonitor(layout.MainWindowX, layout.MainWindowY))
        ResizeWindow(WindowMain, layout.MainWindowX, layout.MainWindowY, UiKeep, UiKeep);
    if (WindowExists(WindowConsole)) {
        if (layout.ConsoleWindowX != -1 &&
            IsPointOnMonitor(layout.ConsoleWindowX, layout.ConsoleWindowY))
            ResizeWindow(WindowConsole, layout.ConsoleWindowX, layout.ConsoleWindowY,
                         layout.ConsoleWindowWidth, layout.ConsoleWindowHeight);
        else
            ResizeWindow(WindowConsole, UiKeep, UiKeep, layout.ConsoleWindowWidth,
                         layout.ConsoleWindowHeight);
        LayoutConsoleWindowNow();
        SizeToolWindowsToFonts(0);
    }
    for (int index = 1; index <= ToolWindowCount; ++index) {
        const int x = Settings.Program.ToolWindowX[index];
        const int y = Settings.Program.ToolWindowY[index];
        const int window = ToolWindowNumber(index);
        if (x != -1 && WindowExists(window) && IsPointOnMonitor(x, y))
            ResizeWindow(window, x, y, UiKeep, UiKeep);
    }
}

void ArrangeMainWindowAtStart() {
    LayoutSettings& layout = Layout();
    RememberWindowPlacement();
    if (layout.StartMaximised)
        SetWindowState(WindowMain, WindowState::Maximized);
    LayoutMainWindow();
    if (GadgetExists(GadgetCodeSplitter)) {
        const int height = GadgetHeight(GadgetCodeSplitter);
        if (layout.StartCodeSplit >= 1 && layout.StartCodeSplit <= height) {
            SetGadgetState(GadgetCodeSplitter, layout.StartCodeSplit);
            layout.SavedCodeSplit = layout.StartCodeSplit;
        } else {
            SetGadgetState(GadgetCodeSplitter, height * 70 / 100);
        }
    }
    if (GadgetExists(GadgetPanelSplitter)) {
        const int width = GadgetWidth(GadgetPanelSplitter);
        if (layout.StartPanelSplit >= 1 && layout.StartPanelSplit < width) {
            SetGadgetState(GadgetPanelSplitter, layout.StartPanelSplit);
            layout.SavedPanelSplit = layout.StartPanelSplit;
        } else {
            SetGadgetState(GadgetPanelSplitter, width / 2);
        }
    }
    LayoutContainers();
    PlacePopOutWindows(0);
    ShowPopOutWindow(WindowPicoPicture, layout.PicoWindowShown ? 1 : 0);
    ShowPopOutWindow(WindowCommand, layout.BreakWindowShown ? 1 : 0);
    UpdateMenuChecks();
    LayoutPanels();
}

void TakeLayoutIntoSettings() {
    LayoutSettings& layout = Layout();
    RememberWindowPlacement();
    if (WindowExists(WindowMain))
        layout.StartMaximised = GetWindowState(WindowMain) == WindowState::Maximized;
    if (GadgetExists(GadgetCodeSplitter) && (layout.PinsPanelShown || layout.VariablesPanelShown))
        layout.SavedCodeSplit = GetGadgetState(GadgetCodeSplitter);
    if (GadgetExists(GadgetPanelSplitter) && layout.PinsPanelShown && layout.VariablesPanelShown)
        layout.SavedPanelSplit = GetGadgetState(GadgetPanelSplitter);
}

} // namespace tav
