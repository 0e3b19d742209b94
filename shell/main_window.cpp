#include "shell/main_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/clock.h"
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

// While start-up arranges the main window it lays the gadgets out several times over;
// the Command window's layout, the board picture and the menu marks are made once, by
// the last step, instead of after each one.
bool ArrangingAtStart = false;

// A window manager maximises a window some time after it is asked to. While Reset Window
// Layout places the other windows, the main window counts with the place it is about to
// take (MaximisingTo, outer place and inner size); the dividers are set afresh once the
// toolkit reports the window maximised at another height (DividersAwaitMaximise, the
// height of the divided area before).
bool MaximisingMain = false;
UiRect MaximisingTo;
bool DividersAwaitMaximise = false;
int DividedHeightBefore = 0;

// The frame of the maximised main window (outer less inner size), once seen; the frame Reset
// Window Layout counted with, checked once the window is reported maximised.
bool MaximisedFrameKnown = false;
int MaximisedFrameW = 0, MaximisedFrameH = 0;
bool ResetFrameCheckOwed = false;
int ResetFrameW = 0, ResetFrameH = 0;
int64_t ResetFrameSince = 0; // ms, when the reset maximised the window

// Reset Window Layout gives the main window its normal place and size, then maximises it.
// Until the toolkit reports it maximised, the place it reports may still be an older one
// (the window manager's answers to an earlier move or activation arriving late): the place
// given stays the remembered one meanwhile. A window manager that never maximises releases
// it after a while.
bool MainPlaceHeld = false;
int64_t MainPlaceHeldSince = 0;
constexpr int64_t kMainPlaceHoldMs = 10000;

// The main window's outer place and inner size, as the placement rules use them.
UiRect MainPlace() {
    if (MaximisingMain)
        return MaximisingTo;
    return {WindowX(WindowMain), WindowY(WindowMain), WindowWidth(WindowMain),
            WindowHeight(WindowMain)};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Layout

namespace {
constexpr int kMinPanelHeight = 110; // the Pins and Variables panels: label and a few rows
constexpr int kMinEditorHeight = 90; // the code editor: label and a few lines
} // namespace

void LayoutMainWindow() {
    if (!WindowExists(WindowMain) || !GadgetExists(GadgetCodeSplitter))
        return;
    const int w = WindowWidth(WindowMain);
    const int h = WindowHeight(WindowMain);
    const int t = ToolBarExists(ToolbarMain) ? ToolBarHeight(ToolbarMain) : 0;
    const int s = StatusBarHeight(kMainStatusBar);
    const int oldHeight = GadgetHeight(GadgetCodeSplitter);
    const int oldPosition = GetGadgetState(GadgetCodeSplitter);
    const int newHeight = std::max(0, h - t - s - 16);
    ResizeGadget(GadgetCodeSplitter, 8, t + 8, std::max(0, w - 16), newHeight);
    // A taller or shorter window changes the editor's height: the panels below keep
    // theirs, down to a usable minimum, and the editor keeps a few lines.
    const bool panelShown = Layout().PinsPanelShown || Layout().VariablesPanelShown;
    if (panelShown && oldHeight > 0 && newHeight != oldHeight && oldPosition < oldHeight - 12) {
        const int panelHeight = std::max(oldHeight - oldPosition, std::min(kMinPanelHeight, newHeight / 3));
        const int position = std::max(std::min(kMinEditorHeight, newHeight / 2), newHeight - panelHeight);
        SetGadgetState(GadgetCodeSplitter, position);
    }
    if (GetWindowState(WindowMain) == WindowState::Maximized) {
        MaximisedFrameKnown = true;
        MaximisedFrameW = std::max(0, WindowOuterWidth(WindowMain) - w);
        MaximisedFrameH = std::max(0, WindowOuterHeight(WindowMain) - h);
    }
    if (DividersAwaitMaximise && GetWindowState(WindowMain) == WindowState::Maximized &&
        newHeight != DividedHeightBefore) {
        DividersAwaitMaximise = false;
        SetDefaultDividers();
    }
    if (Layout().PinsPanelShown && Layout().VariablesPanelShown)
        ResetPanelSplit();
    LayoutContainers();
    LastLayoutText = WindowLayoutString();
}

void SetDefaultDividers() {
    LayoutSettings& layout = Layout();
    if (GadgetExists(GadgetCodeSplitter)) {
        layout.SavedCodeSplit = GadgetHeight(GadgetCodeSplitter) * 70 / 100;
        SetGadgetState(GadgetCodeSplitter, layout.SavedCodeSplit);
    }
    if (GadgetExists(GadgetPanelSplitter)) {
        layout.SavedPanelSplit = GadgetWidth(GadgetPanelSplitter) / 2;
        SetGadgetState(GadgetPanelSplitter, layout.SavedPanelSplit);
    }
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
        // "Hardware:" whole, colon included, in a font wider than the 62 pixels allow for: the
        // button and the hint move right by what it takes more.
        const int more = std::max(0, GadgetNeededWidth(GadgetHardwareLabel) - 62);
        ResizeGadget(GadgetHardwareLabel, 0, 4, 62 + more, 18);
        ResizeGadget(GadgetBoardButton, 64 + more, 0, 200, 24);
        ResizeGadget(GadgetPictureHint, 272 + more, 4, std::max(0, w - 272 - more), 18);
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
    if (ArrangingAtStart)
        return;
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
    if (ArrangingAtStart)
        return;
    if (show && window == WindowPicoPicture)
        CallHook(ShellHookTable.DrawPicoPicture);
    if (MenuExists(MenuBarMain))
        UpdateMenuChecks();
}

namespace {

constexpr int kPopOutGap = 8; // pixels between the main window and a pop-out beside it
constexpr int kTitleAllowance = 30; // a window manager's title bar and frame
constexpr int kRightMargin = 24;    // keeps a title bar's right end reachable

struct UiPoint {
    int X = UiKeep, Y = UiKeep;
};

// The monitor holding the main window's centre (else the first one).
UiRect MainMonitor() {
    const std::vector<UiRect> monitors = MonitorRects();
    if (monitors.empty())
        return {0, 0, 0, 0};
    const int cx = WindowX(WindowMain) + WindowOuterWidth(WindowMain) / 2;
    const int cy = WindowY(WindowMain) + WindowOuterHeight(WindowMain) / 2;
    for (const UiRect& m : monitors)
        if (cx >= m.X && cx < m.X + m.Width && cy >= m.Y && cy < m.Y + m.Height)
            return m;
    return monitors.front();
}

// A pop-out without a remembered place goes beside the main window, never over the
// editor: the main window and a column holding the Pico window with the Command window
// under it are centred together on the main window's monitor when it is wide enough
// for the Pico window (the main window moves for that only while no pop-out has a place
// of its own). A Command window wider than the room beside keeps to the monitor's right
// edge, reaching over the bottom of the main window (its panels and status bar), never
// the editor. UiKeep when the monitor has no room: the Part's place over the main
// window is used.
UiPoint PlaceBesideMainWindow(int window, bool mayMoveMain) {
    const UiRect m = MainMonitor();
    const int mainW = WindowOuterWidth(WindowMain), mainH = WindowOuterHeight(WindowMain);
    const int picoW = WindowExists(WindowPicoPicture) ? WindowOuterWidth(WindowPicoPicture) : 0;
    // A hidden window's outer size may not hold the title bar the window manager adds.
    const int picoH = WindowExists(WindowPicoPicture) ? WindowOuterHeight(WindowPicoPicture) + kTitleAllowance : 0;
    const int cmdW = WindowExists(WindowCommand) ? WindowOuterWidth(WindowCommand) : 0;
    const int cmdH = WindowExists(WindowCommand) ? WindowOuterHeight(WindowCommand) + kTitleAllowance : 0;
    const int columnH = picoH + (picoH > 0 && cmdH > 0 ? kPopOutGap : 0) + cmdH;
    // The right end of a title bar must stay well inside the monitor (IsPointOnMonitor).
    if (m.Width <= 0 || mainW + kPopOutGap + picoW + kRightMargin > m.Width ||
        cmdW + kRightMargin > m.Width ||
        columnH > m.Height || mainH > m.Height)
        return {};
    int mainX = WindowX(WindowMain), mainY = WindowY(WindowMain);
    const bool fitsAsItStands = mainX >= m.X &&
                                mainX + mainW + kPopOutGap + picoW + kRightMargin <= m.X + m.Width &&
                                mainY >= m.Y && mainY + columnH <= m.Y + m.Height;
    if (!fitsAsItStands) {
        if (!mayMoveMain)
            return {};
        mainX = m.X + (m.Width - (mainW + kPopOutGap + picoW + kRightMargin)) / 2;
        mainY = m.Y + (m.Height - std::max(mainH, columnH)) / 2;
        ResizeWindow(WindowMain, mainX, mainY, UiKeep, UiKeep);
        mainX = WindowX(WindowMain);
        mainY = WindowY(WindowMain);
    }
    UiPoint place;
    place.X = mainX + mainW + kPopOutGap;
    place.Y = mainY;
    if (window == WindowCommand) {
        place.X = std::min(place.X, m.X + m.Width - cmdW - kRightMargin);
        place.Y = mainY + picoH + kPopOutGap;
    }
    return place;
}

} // namespace

void PlacePopOutWindows(int useDefault) {
    LayoutSettings& layout = Layout();
    // Neither pop-out has a place of its own yet (first start, Reset Window Layout).
    const bool mayMoveMain = layout.PicoWindowX == -1 && layout.BreakWindowX == -1;
    const UiRect main = MainPlace();
    const int mainX = main.X, mainY = main.Y, mainW = main.Width, mainH = main.Height;
    for (int window : {WindowPicoPicture, WindowCommand}) {
        if (!WindowExists(window))
            continue;
        int& rememberedX = window == WindowPicoPicture ? layout.PicoWindowX : layout.BreakWindowX;
        int& rememberedY = window == WindowPicoPicture ? layout.PicoWindowY : layout.BreakWindowY;
        const int w = WindowWidth(window), h = WindowHeight(window);
        auto reachable = [&](int x, int y) {
            // Both ends of the title bar must lie on a monitor: the point 60 pixels in from
            // its left end and the point (x + w - 40, y + 20), 40 in from its right end.
            // IsPointOnMonitor looks 60 right and 10 down of the point it is given.
            const auto clampInt = [](int64_t v) {
                return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
            };
            return IsPointOnMonitor(x, y) && IsPointOnMonitor(clampInt(int64_t(x) + w - 40 - 60),
                                                              clampInt(int64_t(y) + 20 - 10));
        };
        int x = rememberedX, y = rememberedY;
        if (useDefault || x == -1 || !reachable(x, y)) {
            // Without a place of its own a pop-out goes beside the main window, else where
            // it covers no other window and not the editor; the default places (asked for
            // by Reset Window Layout) lie over the main window.
            const UiPoint beside =
                useDefault ? UiPoint{} : PlaceBesideMainWindow(window, mayMoveMain);
            if (beside.X != UiKeep) {
                x = beside.X;
                y = beside.Y;
            } else if (!useDefault && PlaceWindowUncovering(window)) {
                x = WindowX(window);
                y = WindowY(window);
            } else if (window == WindowPicoPicture) {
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
    // 64-bit sums: a place near the int limit must not wrap onto a monitor.
    const int64_t px = int64_t(x) + 60, py = int64_t(y) + 10;
    for (const UiRect& m : MonitorRects()) {
        if (px >= m.X && px < int64_t(m.X) + m.Width && py >= m.Y && py < int64_t(m.Y) + m.Height)
            return 1;
    }
    return 0;
}

void CentreOverMainWindow(int window) {
    if (!WindowExists(window) || !WindowExists(WindowMain))
        return;
    // Integer division drops the fraction toward zero (-3 / 2 gives -1).
    const UiRect main = MainPlace();
    const int x = main.X + (main.Width - WindowWidth(window)) / 2;
    const int y = main.Y + (main.Height - WindowHeight(window)) / 2;
    ResizeWindow(window, x, y, UiKeep, UiKeep);
}

void RememberWindowPlacement() {
    LayoutSettings& layout = Layout();
    if (MainPlaceHeld &&
        (!WindowExists(WindowMain) || GetWindowState(WindowMain) == WindowState::Maximized ||
         NowMs() - MainPlaceHeldSince > kMainPlaceHoldMs))
        MainPlaceHeld = false;
    if (!MainPlaceHeld && IsNormalWindow(WindowMain)) {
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

namespace {

// Windows that have had a place this session: placed on a first show, or given their
// remembered place at start.
std::set<int> PlacedWindows;
// Windows cascaded over the main window for want of room: not counted as taken.
std::set<int> Cascaded;
// The places Tavrino gave windows itself (first show, Reset Window Layout): a window still
// there was not moved by the user since.
std::map<int, std::pair<int, int>> OwnPlaces;
// Their inner sizes there (width, height), as last seen: a size event that makes one larger
// is a window that grew. (Inner sizes are those Tavrino gives; the frame round them may be
// reported late.)
std::map<int, std::pair<int, int>> OwnSizes;
int CascadeStep = 0; // the next cascaded window's offset over the main window

constexpr int kWindowGap = 8;

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
           b.Y < a.Y + a.Height;
}

bool Inside(const UiRect& r, const UiRect& area) {
    return r.X >= area.X && r.Y >= area.Y && r.X + r.Width <= area.X + area.Width &&
           r.Y + r.Height <= area.Y + area.Height;
}

// The windows the first-show placement is for: every window the user keeps beside the
// main window while working. Not the main window and its pop-outs (placed by their own
// rules), dialogs that sit over the main window, the Modules pop-up at the mouse, or the
// detached code window that is never shown.
bool PlacedOnFirstShow(int window) {
    switch (window) {
    case WindowMain:
    case WindowCode:
    case WindowAutosave:
    case WindowCodeAppearance:
    case WindowPicoPicture:
    case WindowCommand:
    case WindowModules: return false;
    default: return window > 0 && window < WindowCount;
    }
}

// The room on the screen: the work area of the monitor holding the main window's centre.
UiRect MainWorkArea() {
    const std::vector<UiRect> areas = MonitorWorkAreas();
    if (areas.empty())
        return {0, 0, 0, 0};
    const int cx = WindowX(WindowMain) + WindowOuterWidth(WindowMain) / 2;
    const int cy = WindowY(WindowMain) + WindowOuterHeight(WindowMain) / 2;
    for (const UiRect& a : areas)
        if (cx >= a.X && cx < a.X + a.Width && cy >= a.Y && cy < a.Y + a.Height)
            return a;
    return areas.front();
}

// A window's rectangle on the screen with the frame the window manager puts round it. A
// window not shown yet may not know its frame: it is taken as the main window's.
UiRect OuterRect(int window) {
    const int frameW = std::max(0, WindowOuterWidth(WindowMain) - WindowWidth(WindowMain));
    const int outerW = std::max(WindowOuterWidth(window), WindowWidth(window) + frameW);
    const int outerH =
        std::max(WindowOuterHeight(window), WindowHeight(window) + kTitleAllowance + frameW / 2);
    return {WindowX(window), WindowY(window), outerW, outerH};
}

// What a new window must not cover: the main window and every other shown window.
std::vector<UiRect> TakenRects(int except) {
    std::vector<UiRect> taken;
    for (int window = 0; window < WindowCount; ++window)
        if (window != except && window != WindowCode && !Cascaded.count(window) &&
            WindowExists(window) &&
            IsWindowVisible(window) && GetWindowState(window) != WindowState::Minimized)
            taken.push_back(OuterRect(window));
    return taken;
}

// The free place for a w x h window nearest to the main window (beside it, then below
// it...), false when the screen has no such room.
bool FindFreePlace(const UiRect& area, const std::vector<UiRect>& taken, const UiRect& main,
                   int w, int h, UiRect& place) {
    std::vector<int> xs{area.X, area.X + area.Width - w}, ys{area.Y, area.Y + area.Height - h};
    for (const UiRect& r : taken) {
        xs.push_back(r.X + r.Width + kWindowGap);
        xs.push_back(r.X - w - kWindowGap);
        xs.push_back(r.X);
        ys.push_back(r.Y + r.Height + kWindowGap);
        ys.push_back(r.Y - h - kWindowGap);
        ys.push_back(r.Y);
    }
    bool found = false;
    int64_t best = 0;
    for (int x : xs)
        for (int y : ys) {
            const UiRect r{x, y, w, h};
            if (!Inside(r, area))
                continue;
            bool free = true;
            for (const UiRect& t : taken)
                free = free && !Overlap(r, t);
            if (!free)
                continue;
            // The gap between the window and the main window, then top to bottom.
            const int64_t dx = std::max({0, main.X - (x + w), x - (main.X + main.Width)});
            const int64_t dy = std::max({0, main.Y - (y + h), y - (main.Y + main.Height)});
            const int64_t score = (dx + dy) * 1000000 + int64_t(y - area.Y) * 1000 + (x - area.X);
            if (!found || score < best) {
                found = true;
                best = score;
                place = r;
            }
        }
    return found;
}

// The place moved the least that keeps r inside the area (its top left corner when it is
// larger than the area).
UiRect KeptInside(UiRect r, const UiRect& area) {
    r.X = std::max(area.X, std::min(r.X, area.X + area.Width - r.Width));
    r.Y = std::max(area.Y, std::min(r.Y, area.Y + area.Height - r.Height));
    return r;
}

} // namespace

void NoteWindowPlaced(int window, bool byTavrino) {
    if (window < 0) {
        PlacedWindows.clear();
        Cascaded.clear();
        OwnPlaces.clear();
        OwnSizes.clear();
        CascadeStep = 0;
        DividersAwaitMaximise = false;
        MainPlaceHeld = false;
    } else {
        PlacedWindows.insert(window);
        if (byTavrino) {
            OwnPlaces[window] = {WindowX(window), WindowY(window)};
            OwnSizes[window] = {WindowWidth(window), WindowHeight(window)};
        } else {
            OwnPlaces.erase(window);
            OwnSizes.erase(window);
        }
    }
}

bool PlaceWindowUncovering(int window, bool overPanels) {
    if (!WindowExists(window) || !WindowExists(WindowMain) ||
        GetWindowState(WindowMain) == WindowState::Minimized)
        return false;
    const UiRect area = MainWorkArea();
    if (area.Width <= 0 || area.Height <= 0)
        return false;
    const UiRect own = OuterRect(window);
    const UiRect main = OuterRect(WindowMain);
    std::vector<UiRect> taken = TakenRects(window);
    UiRect place;
    bool found = FindFreePlace(area, taken, main, own.Width, own.Height, place);
    if (!found && overPanels && GadgetExists(GadgetCodeEditor)) {
        // Over the main window's panels and status bar, never over its editor or anything
        // above it (the title, menu and tool bars).
        taken.erase(std::remove_if(taken.begin(), taken.end(),
                                   [&](const UiRect& r) {
                                       return r.X == main.X && r.Y == main.Y &&
                                              r.Width == main.Width && r.Height == main.Height;
                                   }),
                    taken.end());
        const UiRect editor = GadgetScreenRect(GadgetCodeEditor);
        taken.push_back({main.X, main.Y, main.Width, editor.Y + editor.Height - main.Y});
        found = FindFreePlace(area, taken, main, own.Width, own.Height, place);
    }
    if (found)
        ResizeWindow(window, place.X, place.Y, UiKeep, UiKeep);
    return found;
}

namespace {

void PlaceOrCascade(int window) {
    if (PlaceWindowUncovering(window, false))
        return;
    // The console and the Watch window may be shorter to find room beside the main window
    // (down to half their height, 300 pixels at least).
    if (window == WindowConsole || window == WindowWatch) {
        const int height = WindowHeight(window);
        for (int shorter = height * 9 / 10; shorter >= std::max(300, height / 2);
             shorter = shorter * 9 / 10) {
            ResizeWindow(window, UiKeep, UiKeep, UiKeep, shorter);
            if (PlaceWindowUncovering(window, false))
                return;
        }
        ResizeWindow(window, UiKeep, UiKeep, UiKeep, height);
    }
    if (PlaceWindowUncovering(window, true))
        return;
    const UiRect area = MainWorkArea();
    if (area.Width <= 0 || area.Height <= 0)
        return;
    // No room: cascaded down the main window from its top left; the console and the Watch
    // window no taller than the main window, so they cover nothing beside it.
    const UiRect main = OuterRect(WindowMain);
    Cascaded.insert(window);
    const int step = 30 * (CascadeStep++ % 8);
    if (window == WindowConsole || window == WindowWatch) {
        const int frameH = OuterRect(window).Height - WindowHeight(window);
        const int room = main.Height - 60 - step - frameH;
        if (WindowHeight(window) > room)
            ResizeWindow(window, UiKeep, UiKeep, UiKeep, std::max(300, room));
    }
    const UiRect own = OuterRect(window);
    const UiRect place =
        KeptInside({main.X + 40 + step, main.Y + 60 + step, own.Width, own.Height}, area);
    ResizeWindow(window, place.X, place.Y, UiKeep, UiKeep);
}

} // namespace

void PlaceWindowOnFirstShow(int window) {
    if (!PlacedOnFirstShow(window) || PlacedWindows.count(window) || !WindowExists(WindowMain))
        return;
    PlaceOrCascade(window);
    NoteWindowPlaced(window, true);
}

void MaximiseMainWindowForPlacing() {
    if (!WindowExists(WindowMain))
        return;
    // A maximised window takes the work area of its monitor, its frame included. A window
    // manager may draw a thinner frame round a maximised window than round a normal one:
    // the frame last seen on the maximised window counts, else the present one, and the
    // places are given again should the frame turn out otherwise
    // (MaximisedFrameDiffersFromReset).
    const UiRect area = MainWorkArea();
    int frameW = std::max(0, WindowOuterWidth(WindowMain) - WindowWidth(WindowMain));
    int frameH = std::max(0, WindowOuterHeight(WindowMain) - WindowHeight(WindowMain));
    if (MaximisedFrameKnown) {
        frameW = MaximisedFrameW;
        frameH = MaximisedFrameH;
    }
    ResetFrameW = frameW;
    ResetFrameH = frameH;
    ResetFrameCheckOwed = true;
    ResetFrameSince = NowMs();
    MainPlaceHeld = true;
    MainPlaceHeldSince = NowMs();
    SetWindowState(WindowMain, WindowState::Maximized);
    if (area.Width <= 0)
        return;
    MaximisingMain = true;
    MaximisingTo = {area.X, area.Y, std::max(0, area.Width - frameW),
                    std::max(0, area.Height - frameH)};
    DividersAwaitMaximise = true;
    DividedHeightBefore = GadgetHeight(GadgetCodeSplitter);
}

void DonePlacingOverMainWindow() { MaximisingMain = false; }

bool MaximisedFrameDiffersFromReset() {
    if (!ResetFrameCheckOwed || !WindowExists(WindowMain) ||
        GetWindowState(WindowMain) != WindowState::Maximized)
        return false;
    ResetFrameCheckOwed = false;
    // A maximise reported long after the reset: the user may have moved windows since.
    if (NowMs() - ResetFrameSince > kMainPlaceHoldMs)
        return false;
    if (MaximisedFrameW == ResetFrameW && MaximisedFrameH == ResetFrameH)
        return false;
    // The places again, over the main window as it stands now.
    const UiRect area = MainWorkArea();
    MaximisingMain = area.Width > 0;
    MaximisingTo = {area.X, area.Y, std::max(0, area.Width - MaximisedFrameW),
                    std::max(0, area.Height - MaximisedFrameH)};
    return true;
}


namespace {

// The main window's title, menu and tool bars on the screen; all 0 when it is not shown.
UiRect MainBarsRect() {
    if (!WindowExists(WindowMain) || !IsWindowVisible(WindowMain) ||
        GetWindowState(WindowMain) == WindowState::Minimized || !GadgetExists(GadgetCodeSplitter))
        return {0, 0, 0, 0};
    const UiRect main = OuterRect(WindowMain);
    const int below = GadgetScreenRect(GadgetCodeSplitter).Y; // the toolbar ends above
    if (MaximisingMain) {
        // Where they will be once the window manager has maximised the window: the frame
        // the places count with (the whole of it, its lower edge too, so never less than
        // the bars take then) and the gadgets above the editor's area.
        const UiRect area = MainWorkArea();
        return {area.X, area.Y, area.Width,
                std::max(0, area.Height - MaximisingTo.Height) + GadgetY(GadgetCodeSplitter)};
    }
    return {main.X, main.Y, main.Width, std::max(0, below - main.Y)};
}

// The title bar of every other shown window of Tavrino's (its frame's top edge included),
// which a window Tavrino placed keeps clear of when it grows: a title bar covered can be
// neither read nor grabbed.
std::vector<UiRect> OtherTitleBars(int window) {
    std::vector<UiRect> bars;
    for (int other = 1; other < WindowCount; ++other) {
        if (other == window || other == WindowCode || !WindowExists(other) ||
            !IsWindowVisible(other) || GetWindowState(other) == WindowState::Minimized)
            continue;
        const UiRect outer = OuterRect(other);
        const int title = WindowOuterHeight(other) - WindowHeight(other);
        bars.push_back({outer.X, outer.Y, outer.Width, title > 0 ? title : kTitleAllowance});
    }
    return bars;
}

// The area two rectangles share, in pixels.
int64_t SharedArea(const UiRect& a, const UiRect& b) {
    const int64_t w = int64_t(std::min(a.X + a.Width, b.X + b.Width)) - std::max(a.X, b.X);
    const int64_t h = int64_t(std::min(a.Y + a.Height, b.Y + b.Height)) - std::max(a.Y, b.Y);
    return w > 0 && h > 0 ? w * h : 0;
}

// A window Tavrino placed that lies over bars moves the least way that keeps it wholly inside
// the area, clear of every one of bars, over as little of titleBars as can be (none where
// the screen has room), and covering no other window of ours where it can (unless
// avoidOthers is false); where no place inside the area clears bars it stays.
UiRect ClearOfBars(int window, const UiRect& r, const UiRect& area,
                   const std::vector<UiRect>& bars, const std::vector<UiRect>& titleBars,
                   bool avoidOthers = true) {
    auto onBar = [&bars](const UiRect& m) {
        for (const UiRect& b : bars)
            if (b.Width > 0 && b.Height > 0 && Overlap(m, b))
                return true;
        return false;
    };
    auto titlesCovered = [&titleBars](const UiRect& m) {
        int64_t covered = 0;
        for (const UiRect& t : titleBars)
            covered += SharedArea(m, t);
        return covered;
    };
    if (!onBar(r) && titlesCovered(r) == 0)
        return r;
    const UiRect main = OuterRect(WindowMain);
    std::vector<UiRect> others;
    if (avoidOthers)
        for (const UiRect& t : TakenRects(window))
            if (t.X != main.X || t.Y != main.Y || t.Width != main.Width ||
                t.Height != main.Height)
                others.push_back(t);
    auto covers = [&others](const UiRect& m) {
        for (const UiRect& t : others)
            if (Overlap(m, t))
                return true;
        return false;
    };
    // The places that touch a bar's edge or the area's edge, either way, on each axis.
    std::vector<int> xs{r.X, area.X, area.X + area.Width - r.Width};
    std::vector<int> ys{r.Y, area.Y, area.Y + area.Height - r.Height};
    for (const std::vector<UiRect>* list : {&bars, &titleBars})
        for (const UiRect& b : *list) {
            xs.push_back(b.X - r.Width);
            xs.push_back(b.X + b.Width);
            ys.push_back(b.Y - r.Height);
            ys.push_back(b.Y + b.Height);
        }
    UiRect best = r;
    bool found = false;
    std::tuple<int64_t, bool, int64_t> bestCost;
    for (int x : xs)
        for (int y : ys) {
            const UiRect m{x, y, r.Width, r.Height};
            if (!Inside(m, area) || onBar(m))
                continue;
            const std::tuple<int64_t, bool, int64_t> cost{
                titlesCovered(m), covers(m),
                std::abs(int64_t(x) - r.X) + std::abs(int64_t(y) - r.Y)};
            if (!found || cost < bestCost) {
                found = true;
                bestCost = cost;
                best = m;
            }
        }
    return best;
}

} // namespace

void KeepWindowOnScreen(int window) {
    if (!WindowExists(window) || window == WindowMain || !IsWindowVisible(window) ||
        GetWindowState(window) != WindowState::Normal)
        return;
    const UiRect area = MainWorkArea();
    if (area.Width <= 0)
        return;
    const UiRect r = OuterRect(window);
    UiRect kept = KeptInside(r, area);
    const auto own = OwnPlaces.find(window);
    const bool placedByTavrino = own != OwnPlaces.end() && own->second.first == r.X &&
                                 own->second.second == r.Y;
    if (placedByTavrino) {
        // Clear of the main window's bars; and once it grew, of every other window's title
        // bar too where the screen has room for that. (Only a window that grows: one placed
        // over another's title bar on purpose, as Reset's cascade places the windows under
        // it, stays.)
        const auto size = OwnSizes.find(window);
        const int width = WindowWidth(window), height = WindowHeight(window);
        const bool grew = size != OwnSizes.end() &&
                          (width > size->second.first || height > size->second.second);
        kept = ClearOfBars(window, kept, area, {MainBarsRect()},
                           grew ? OtherTitleBars(window) : std::vector<UiRect>());
    }
    if (kept.X != r.X || kept.Y != r.Y)
        ResizeWindow(window, kept.X, kept.Y, UiKeep, UiKeep);
    if (placedByTavrino) {
        own->second = {WindowX(window), WindowY(window)};
        OwnSizes[window] = {WindowWidth(window), WindowHeight(window)};
    }
}

void PlaceClearOfMainBars(int window) {
    if (!WindowExists(window) || window == WindowMain || !IsWindowVisible(window))
        return;
    const UiRect area = MainWorkArea();
    if (area.Width <= 0)
        return;
    const UiRect r = OuterRect(window);
    const UiRect kept =
        ClearOfBars(window, KeptInside(r, area), area, {MainBarsRect()}, {}, false);
    if (kept.X != r.X || kept.Y != r.Y)
        ResizeWindow(window, kept.X, kept.Y, UiKeep, UiKeep);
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
        {
            ResizeWindow(WindowConsole, layout.ConsoleWindowX, layout.ConsoleWindowY,
                         layout.ConsoleWindowWidth, layout.ConsoleWindowHeight);
            NoteWindowPlaced(WindowConsole);
        } else
            ResizeWindow(WindowConsole, UiKeep, UiKeep, layout.ConsoleWindowWidth,
                         layout.ConsoleWindowHeight);
        LayoutConsoleWindowNow();
        SizeToolWindowsToFonts(0);
    }
    for (int index = 1; index <= ToolWindowCount; ++index) {
        const int x = Settings.Program.ToolWindowX[index];
        const int y = Settings.Program.ToolWindowY[index];
        const int window = ToolWindowNumber(index);
        if (x != -1 && WindowExists(window) && IsPointOnMonitor(x, y)) {
            ResizeWindow(window, x, y, UiKeep, UiKeep);
            NoteWindowPlaced(window);
        }
    }
}

void ArrangeMainWindowAtStart() {
    LayoutSettings& layout = Layout();
    struct Arranging {
        Arranging() { ArrangingAtStart = true; }
        ~Arranging() { ArrangingAtStart = false; }
    } arranging;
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
            SetGadgetState(GadgetCodeSplitter, int(int64_t(height) * 70 / 100));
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
    // The last step: the Command window's layout and the board picture come with it.
    ArrangingAtStart = false;
    UpdateMenuChecks();
    LayoutPanels();
}

void TakeLayoutIntoSettings() {
    LayoutSettings& layout = Layout();
    RememberWindowPlacement();
    // A maximise asked for and not yet carried out counts as done.
    if (WindowExists(WindowMain))
        layout.StartMaximised =
            MainPlaceHeld || GetWindowState(WindowMain) == WindowState::Maximized;
    if (GadgetExists(GadgetCodeSplitter) && (layout.PinsPanelShown || layout.VariablesPanelShown))
        layout.SavedCodeSplit = GetGadgetState(GadgetCodeSplitter);
    if (GadgetExists(GadgetPanelSplitter) && layout.PinsPanelShown && layout.VariablesPanelShown)
        layout.SavedPanelSplit = GetGadgetState(GadgetPanelSplitter);
}

} // namespace tav
