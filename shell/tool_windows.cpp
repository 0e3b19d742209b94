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
    if (GetWindowState(WindowMain) != WindowState::Normal)
        SetWindowState(WindowMain, WindowState::Normal);

    // The main window at the top left of the first desktop, 1000 x 660 when the desktop has
    // room for it with the board picture beside it, else narrower and lower (down to its
    // smallest size): it stays a normal window, so the pop-outs and tool windows find room
    // beside and below it instead of covering its editor.
    int x = 40, y = 40, width = 1000, height = 660;
    const std::vector<UiRect> desktops = MonitorWorkAreas();
    const int frameW = std::max(0, WindowOuterWidth(WindowMain) - WindowWidth(WindowMain));
    const int frameH = std::max(0, WindowOuterHeight(WindowMain) - WindowHeight(WindowMain));
    if (!desktops.empty()) {
        const UiRect &d = desktops.front();
        // The board picture's width with its frame, the gap, and room for frames a window
        // manager draws outside the sizes the toolkit knows.
        const int picoW = WindowExists(WindowPicoPicture) ? 528 + 2 * frameW + 8 + 16 : 0;
        x = d.X;
        y = d.Y;
        width = std::max(760, std::min(1000, d.Width - picoW - frameW));
        height = std::max(480, std::min(660, d.Height - frameH));
        // The Command window goes under the board picture when that column has room for
        // it, else under the main window, which is made lower for it.
        if (WindowExists(WindowCommand)) {
            const int cmdW = std::max(WindowOuterWidth(WindowCommand),
                                      WindowWidth(WindowCommand) + frameW) + 16;
            const int cmdH = std::max(WindowOuterHeight(WindowCommand),
                                      WindowHeight(WindowCommand) + 30) + 8;
            const bool besideFits = d.Width - (width + frameW + 8) >= cmdW &&
                                    572 + 30 + 8 + cmdH <= d.Height;
            if (!besideFits)
                height = std::max(480, std::min(height, d.Height - frameH - cmdH - 8));
        }
    }
    ResizeWindow(WindowMain, x, y, width, height);

    auto layOut = [&layout] {
        LayoutMainWindow();
        if (GadgetExists(GadgetCodeSplitter)) {
            layout.SavedCodeSplit = GadgetHeight(GadgetCodeSplitter) * 70 / 100;
            SetGadgetState(GadgetCodeSplitter, layout.SavedCodeSplit);
        }
        if (GadgetExists(GadgetPanelSplitter)) {
            layout.SavedPanelSplit = GadgetWidth(GadgetPanelSplitter) / 2;
            SetGadgetState(GadgetPanelSplitter, layout.SavedPanelSplit);
        }
        LayoutContainers();
    };
    layOut();

    if (WindowExists(WindowPicoPicture))
        ResizeWindow(WindowPicoPicture, UiKeep, UiKeep, 528, 572);
    if (WindowExists(WindowConsole))
        SizeToolWindowsToFonts(1);
    for (int index = 1; index <= ToolWindowCount; ++index) {
        Settings.Program.ToolWindowX[index] = -1;
        Settings.Program.ToolWindowY[index] = -1;
    }
    // The pop-outs, then the console and the tool windows that are shown, each where it
    // covers none placed before it; hidden ones are placed when next shown.
    PlaceShownWindowsAfresh();
    layout.CodeWindowX = layout.CodeWindowY = -1;
    layout.CodeWindowWidth = 640;
    layout.CodeWindowHeight = 600;

    RememberWindowPlacement();
    SetStatusText(u"Window layout reset");
}

} // namespace tav
