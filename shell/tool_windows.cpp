#include "shell/tool_windows.h"

#include <algorithm>
#include <vector>

#include "core/ids.h"
#include "core/settings_record.h"
#include "display/display.h"
#include "editor/break_on.h"
#include "hardware/hardware.h"
#include "platform/ui/ui.h"
#include "shell/main_window.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "wifi/network_messages.h"
#include "wifi/web_server.h"

namespace tav {

namespace {

struct ToolFont {
    int Font = -1;
    int Gadget = -1;
};

// The font and the gadget it is set on for a tool-window index; Font -1 for indexes
// without a font of their own.
ToolFont ToolFontOf(int index) {
    if (index == 1)
        return {FontSerialTerminal, GadgetSerialLog};
    if (index == 2)
        return {FontI2cBusLog, GadgetI2cBusLog};
    return {};
}

constexpr int kStyleMask = FontBold | FontItalic;

bool IsToolWindow(int window) {
    for (int index = 1; index <= ToolWindowCount; ++index)
        if (ToolWindowNumber(index) == window)
            return true;
    return false;
}

// The height of a shown window's title bar (with the frame's top and bottom edges), as the
// window manager draws it round the window.
int TitleBarHeight(int window) {
    constexpr int kUsualTitleBar = 24; // when the window manager has not told it yet
    const int frame = WindowOuterHeight(window) - WindowHeight(window);
    return frame > 0 ? frame : kUsualTitleBar;
}

void PlaceWindowsOverMainWindow();

} // namespace

void ApplyToolWindowFont(int index) {
    const ToolFont place = ToolFontOf(index);
    if (place.Font < 0)
        return;
    ProgramSettings &p = Settings.Program;
    if (p.ToolWindowFontName[index].empty())
        p.ToolWindowFontName[index] = u"Consolas";
    if (p.ToolWindowFontSize[index] < 6 || p.ToolWindowFontSize[index] > 72)
        p.ToolWindowFontSize[index] = 10;
    if (LoadFont(place.Font, p.ToolWindowFontName[index], p.ToolWindowFontSize[index],
                 p.ToolWindowFontStyle[index] & kStyleMask) < 0)
        return;
    if (GadgetExists(place.Gadget))
        SetGadgetFont(place.Gadget, place.Font);
}

void ChooseToolWindowFont(int index) {
    if (ToolFontOf(index).Font < 0)
        return;
    ProgramSettings &p = Settings.Program;
    FontChoice font;
    font.Name = p.ToolWindowFontName[index];
    font.Size = p.ToolWindowFontSize[index];
    font.Style = p.ToolWindowFontStyle[index] & kStyleMask;
    if (!FontRequester(font))
        return;
    p.ToolWindowFontName[index] = font.Name;
    p.ToolWindowFontSize[index] = font.Size;
    p.ToolWindowFontStyle[index] = font.Style & kStyleMask;
    ApplyToolWindowFont(index);
    SizeToolWindowsToFonts(0);
}

void ResetToolWindows() {
    ClearConsoleForNewProgram();
    // The device windows of modules 1 to 9, each through its own show procedure.
    for (int module = ModuleSerialTerminal; module <= ModuleWifiSim; ++module)
        if (ModuleShown(module))
            ShowModuleWindow(module, 0);
    ShowWebBrowserWindow(0);
    ShowNetworkMessagesWindow(0);
    ShowDisplayWindow(0);
    // A new program has none of the old one's variables: every row is cleared, not only
    // the three always shown.
    if (GadgetExists(GadgetBreakVariableBase))
        for (int row = 3; row < kBreakRows; ++row)
            ClearBreakOnRow(row);
    ResetBreakOnRows();
}

void ResetWindowLayout() {
    if (!WindowExists(WindowMain))
        return;
    LayoutSettings &layout = Settings.Layout;
    NoteWindowPlaced(-1);
    if (GetWindowState(WindowMain) != WindowState::Normal)
        SetWindowState(WindowMain, WindowState::Normal);

    // Restored, the main window is 1000 x 660, centred on the first desktop and never above
    // or left of it. That is its remembered normal place, whatever a window manager reports
    // while it maximises the window.
    int x = 40, y = 40;
    const std::vector<UiRect> desktops = MonitorRects();
    if (!desktops.empty()) {
        const UiRect &d = desktops.front();
        x = std::max(d.X + (d.Width - 1000) / 2, d.X);
        y = std::max(d.Y + (d.Height - 660) / 2, d.Y);
    }
    ResizeWindow(WindowMain, x, y, 1000, 660);
    layout.MainWindowX = x;
    layout.MainWindowY = y;
    layout.MainWindowWidth = 1000;
    layout.MainWindowHeight = 660;

    auto layOut = [] {
        LayoutMainWindow();
        SetDefaultDividers();
        LayoutContainers();
    };
    layOut();
    layout.PicoWindowX = layout.PicoWindowY = -1;
    layout.BreakWindowX = layout.BreakWindowY = -1;
    MaximiseMainWindowForPlacing();
    layOut();
    PlaceWindowsOverMainWindow();
    DonePlacingOverMainWindow();
    layout.CodeWindowX = layout.CodeWindowY = -1;
    layout.CodeWindowWidth = 640;
    layout.CodeWindowHeight = 600;

    RememberWindowPlacement();
    SetStatusText(u"Window layout reset");
}

void RedoResetPlacesIfFrameChanged() {
    if (!MaximisedFrameDiffersFromReset())
        return;
    PlaceWindowsOverMainWindow();
    DonePlacingOverMainWindow();
    RememberWindowPlacement();
}

namespace {

// Reset Window Layout's places over the maximised main window: the pop-outs, then the
// console and every other window.
void PlaceWindowsOverMainWindow() {
    // The Command window keeps the width of its contents (its panel is 700 wide, 6 pixels
    // in from each side).
    if (WindowExists(WindowPicoPicture))
        ResizeWindow(WindowPicoPicture, UiKeep, UiKeep, 528, 572);
    PlacePopOutWindows(1);
    ShowPopOutWindow(WindowPicoPicture, 1);
    ShowPopOutWindow(WindowCommand, 1);

    // The windows centred over the main window: a hidden one goes to the middle (it is
    // placed afresh when next shown); of those shown, the first goes to the middle and each
    // later one down and right of the one before by a title bar's height, and they are
    // raised in that order, so that none hides another's title bar.
    std::vector<int> centred;
    auto centre = [&centred](int window) {
        if (!WindowExists(window))
            return;
        if (!IsWindowVisible(window) || centred.empty()) {
            CentreOverMainWindow(window);
        } else {
            const int before = centred.back();
            const int step = TitleBarHeight(before);
            ResizeWindow(window, WindowX(before) + step, WindowY(before) + step, UiKeep, UiKeep);
        }
        // Each shown one clear of the main window's bars now, the first included: the
        // size events that follow the reset would move a window still on them, and only
        // when its size changed, so the cascade would come out differently from one
        // reset to the next.
        PlaceClearOfMainBars(window);
        if (IsWindowVisible(window))
            centred.push_back(window);
    };
    if (WindowExists(WindowConsole)) {
        SizeToolWindowsToFonts(1);
        centre(WindowConsole);
    }
    for (int index = 1; index <= ToolWindowCount; ++index) {
        Settings.Program.ToolWindowX[index] = -1;
        Settings.Program.ToolWindowY[index] = -1;
        centre(ToolWindowNumber(index));
    }
    // The other windows shown (the Display, the web windows, Watch...) as well: where they
    // stood, they could hide the maximised window's menu bar.
    for (int window = WindowCode + 1; window < WindowCount; ++window)
        if (window != WindowPicoPicture && window != WindowCommand && WindowExists(window) &&
            IsWindowVisible(window) && !IsToolWindow(window))
            centre(window);
    if (centred.size() > 1) {
        for (int window : centred)
            ActivateWindow(window);
        ActivateWindow(WindowMain);
    }
    // The windows shown now keep the places just given; the others are placed afresh when
    // next shown (out of the editor's way where there is room).
    for (int window = 1; window < WindowCount; ++window)
        if (WindowExists(window) && IsWindowVisible(window))
            NoteWindowPlaced(window, true);
}

} // namespace

} // namespace tav
