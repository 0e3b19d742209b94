/*
 * Opens the program's windows from one table of titles, start sizes and styles, fills them with
 * gadgets, and shows or hides some of them. A builder first calls Into to choose the parent for
 * what follows, then the Make helpers, which share that choice through three file variables. The
 * main window comes first, because the other windows are opened as its children, and its gadgets
 * are made in a second step. Building a tool window and showing it are separate steps: the show
 * procedures set a shown flag, which ModuleShown and ModuleKey read back. Functions in
 * ShellHookTable, where set, take the place of the console's and the display's own flags and
 * procedures.
 */
#include "shell/windows.h"

#include <algorithm>

#include "core/ids.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "platform/ui/ui.h"
#include "display/display.h"
#include "hardware/buses.h"
#include "shell/console.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "shell/toolbars.h"
#include "wifi/web_server.h"
#include "wifi/wifi.h"

namespace tav {

// The entries are optional, so the code below tests an entry before calling it. Where the console
// or display entries are empty, the plain flags and functions of those parts are used instead; an
// empty IsWebMiteBoard counts as 0 and an empty RefreshPicoDeviceWindow is passed over.
ShellHooks ShellHookTable;

// A row is found by its place, not by the number in its first column, so the rows must stand in
// the order of the window numbers: What works is window 19 and stands at index 19. A new window
// needs its row at the matching index. The Character LCD's size is worked out from 16 by 2 cells:
// 16 * 14 + 28 = 252 wide and 2 * 28 + 28 = 84 high.
const WindowSpec WindowTable[33] = {
    {WindowMain, u"Tavrino (Ver 1.2a)", 1000, 660, WindowStyle::M},
    {WindowConsole, u"Tavrino - Console", 560, 380, WindowStyle::S},
    {WindowCode, u"Tavrino - Code", 640, 600, WindowStyle::S},
    {WindowFindReplace, u"Find/Replace", 560, 218, WindowStyle::T},
    {WindowSerialTerminal, u"Tavrino - Serial Terminal", 560, 360, WindowStyle::F},
    {WindowI2cDevices, u"Tavrino - I2C Devices", 780, 600, WindowStyle::F},
    {WindowServos, u"Tavrino - Servos", 530, 88, WindowStyle::F},
    {WindowWs2812, u"Tavrino - WS2812 LEDs", 420, 88, WindowStyle::F},
    {WindowKeypad, u"Tavrino - Keypad", 278, 264, WindowStyle::F},
    {WindowPulseDistance, u"Tavrino - Pulse / Distance", 420, 250, WindowStyle::F},
    {WindowPicoDevice, u"Tavrino - Pico Device", 560, 566, WindowStyle::F},
    {WindowAutosave, u"Tavrino - AUTOSAVE", 640, 440, WindowStyle::D},
    {WindowDs18b20, u"Tavrino - DS18B20 Temperature", 420, 170, WindowStyle::F},
    {WindowIrRemote, u"Tavrino - IR Remote", 300, 520, WindowStyle::F},
    {WindowWifiSim, u"Tavrino - WiFi Sim", 470, 640, WindowStyle::F},
    {WindowDisplay, u"Tavrino - Display", 560, 70, WindowStyle::F},
    {WindowNetworkMessages, u"Tavrino - Network Messages", 560, 600, WindowStyle::F},
    {WindowWebBrowser, u"Tavrino - Web Browser", 720, 560, WindowStyle::F},
    {WindowDeploy, u"Tavrino - Check and Deploy to Pico", 600, 626, WindowStyle::F},
    {WindowWhatWorks, u"Tavrino - What works", 640, 560, WindowStyle::V},
    {WindowCharacterLcd, u"Tavrino - Character LCD", 16 * 14 + 28, 2 * 28 + 28, WindowStyle::VA},
    {WindowWii, u"Tavrino - Wii controller", 440, 330, WindowStyle::F},
    {WindowI2cMaster, u"Tavrino - I2C master (for I2C SLAVE)", 460, 300, WindowStyle::F},
    {WindowCodeAppearance, u"Tavrino - Code Appearance", 660, 500, WindowStyle::D},
    {WindowCamera, u"Tavrino - Camera", 340, 360, WindowStyle::F},
    {WindowPicoPicture, u"Tavrino - Pico", 528, 572, WindowStyle::F},
    {WindowCommand, u"Tavrino - Command and Breakpoints", 712, 294, WindowStyle::F},
    {WindowGps, u"Tavrino - GPS", 380, 282, WindowStyle::F},
    {WindowGamepad, u"Tavrino - USB gamepad", 470, 380, WindowStyle::F},
    {WindowColourPicker, u"Tavrino - Colour Picker", 380, 236, WindowStyle::F},
    {WindowCharacterMap, u"Tavrino - Character Map", 532, 300, WindowStyle::F},
    {WindowModules, u"Modules", 200, 52, WindowStyle::TH},
    {WindowWatch, u"Tavrino - Watch", 540, 260, WindowStyle::W},
};

// Gives nullptr for a number outside 0 to WindowCount - 1, which OpenStyledWindow turns into -1.
// WindowCount must not be larger than the number of rows in WindowTable, as this is the only range
// check before the table is indexed.
const WindowSpec* FindWindowSpec(int window) {
    if (window < 0 || window >= WindowCount)
        return nullptr;
    return &WindowTable[window];
}

// Turns a table style into the toolkit's flags. Styles with WindowInvisible open hidden and wait
// for a show call, so they can be filled with gadgets first; V, VA and T leave that flag out. A
// new style needs its own case, or it gets only the title bar and system menu.
uint32_t WindowStyleFlags(WindowStyle style) {
    const uint32_t titled = WindowTitleBar | WindowSystemMenu;
    switch (style) {
    case WindowStyle::M:
        return titled | WindowMinimizeBox | WindowMaximizeBox | WindowSizeable | WindowInvisible |
               WindowScreenCentered;
    // Differs from M only in being centred on the parent instead of the screen, as the main window
    // has no parent to be centred on.
    case WindowStyle::S:
        return titled | WindowMinimizeBox | WindowMaximizeBox | WindowSizeable | WindowInvisible |
               WindowParentCentered;
    // The style of most tool windows: it has no WindowSizeable, so the fixed gadget positions in
    // the builders below need no layout on a resize by the user.
    case WindowStyle::F:
        return titled | WindowMinimizeBox | WindowInvisible | WindowParentCentered;
    case WindowStyle::D:
        // The windows that wait for the user (AUTOSAVE, Code Appearance) lie above the
        // others while shown, those kept on top included.
        return titled | WindowInvisible | WindowParentCentered | WindowDialog;
    case WindowStyle::W:
        return titled | WindowMinimizeBox | WindowSizeable | WindowInvisible |
               WindowParentCentered;
    case WindowStyle::V:
        return titled | WindowMinimizeBox | WindowMaximizeBox | WindowSizeable |
               WindowParentCentered;
    // WindowNoActivate is particular to this style: the window can come up while the user goes on
    // typing in another one.
    case WindowStyle::VA:
        return titled | WindowMinimizeBox | WindowNoActivate | WindowParentCentered;
    case WindowStyle::T:
        return titled | WindowTool;
    case WindowStyle::TH:
        return titled | WindowTool | WindowInvisible;
    }
    // Reached only by a value that none of the cases names.
    return titled;
}

// A width or height of 0 or less stands for the table's size, so a caller can pass a saved size
// straight in: 0 by 500 for the Code window opens it 640 by 500. The result is negative for an
// unknown window, and callers test for < 0 before they create gadgets.
int OpenStyledWindow(int window, int width, int height, int x, int y) {
    const WindowSpec* spec = FindWindowSpec(window);
    if (!spec)
        return -1;
    if (width <= 0)
        width = spec->Width;
    if (height <= 0)
        height = spec->Height;
    // The main window is the parent of the others and has none itself (-1). It therefore has to be
    // open before any window whose style asks to be centred on its parent.
    const int parent = window == WindowMain ? -1 : WindowMain;
    uint32_t flags = WindowStyleFlags(spec->Style);
    // The Modules pop-up waits for the user's choice as a dialog does.
    if (window == WindowModules)
        flags |= WindowDialog;
    return OpenWindow(window, x, y, width, height, spec->Title, flags, parent);
}

// Makes a gadget wide enough for its text, moves what stands to the right of it and widens the
// window by the same amount. A gadget at x 100 that is 60 wide and needs 80 grows by 20: gadgets
// that start at 160 or later move 20 to the right, and the window gets 20 wider. It only ever
// widens, so a gadget with room to spare keeps its size.
void WidenForText(int gadget, bool sameRowsOnly) {
    constexpr int kLastGadget = 4095; // the numbered gadgets of the windows
    constexpr int kMargin = 10;       // the layout's margin at a window's edges
    const int window = GadgetWindow(gadget);
    // A negative answer means there is no window to work on, so the call does nothing.
    if (window < 0)
        return;
    const int width = GadgetWidth(gadget);
    const int grow = GadgetNeededWidth(gadget) - width;
    if (grow > 0) {
        // The old right edge is taken before anything is resized, since it decides which gadgets
        // count as standing to the right. One that starts left of this edge stays where it is,
        // even if it reaches past it.
        const int oldRight = GadgetX(gadget) + width;
        const int top = GadgetY(gadget), bottom = top + GadgetHeight(gadget);
        // The gadgets are found by trying the numbers from 0 to kLastGadget, so one with a higher
        // number, such as a number the toolkit chose itself, is not moved.
        for (int g = 0; g <= kLastGadget; ++g) {
            if (g == gadget || !GadgetExists(g) || GadgetWindow(g) != window ||
                GadgetX(g) < oldRight)
                continue;
            // A gadget shares the row when the two overlap vertically. With the widened one from y
            // 10 to 34, a gadget that starts at 34 or ends at 10 only touches it and stays put.
            if (sameRowsOnly && (GadgetY(g) >= bottom || GadgetY(g) + GadgetHeight(g) <= top))
                continue;
            ResizeGadget(g, GadgetX(g) + grow, UiKeep, UiKeep, UiKeep);
        }
        ResizeGadget(gadget, UiKeep, UiKeep, width + grow, UiKeep);
        ResizeWindow(window, UiKeep, UiKeep, WindowWidth(window) + grow, UiKeep);
    }
    // The toolkit may have widened it to its text already: the window holds it.
    const int right = GadgetX(gadget) + GadgetWidth(gadget) + kMargin;
    // Covers the case where grow was 0 but the gadget already reaches too far: one that ends at
    // 595 needs 605 with the margin, so a window of 600 becomes 605. A window that is wide enough
    // is not made smaller.
    if (right > WindowWidth(window))
        ResizeWindow(window, UiKeep, UiKeep, right, UiKeep);
}

namespace {

// Small builders, so that each gadget of the tables below reads as one line.
int gParentWindow = 0;
// The value -1 stands for no container: the gadget lies directly on the window.
int gParentGadget = -1;
// Matters for a container with several pages, such as the Web Browser's tabs; elsewhere it stays
// 0.
int gParentPage = 0;

// The choice holds for all Make calls until the next Into, also across functions, so a builder has
// to call this before its first gadget or its gadgets land in the window built last. Leaving out
// container puts the target back on the bare window. The container itself must have been made
// already.
void Into(int window, int container = -1, int page = 0) {
    gParentWindow = window;
    gParentGadget = container;
    gParentPage = page;
}

// The texts are taken by value and moved on: a text made for the call is not copied again.
int Make(GadgetKind kind, int number, int x, int y, int w, int h, Text text = {},
         uint32_t flags = 0) {
    // The parent is put together anew from the three variables on each call, so a gadget lands
    // where the latest Into pointed.
    return CreateGadget(kind, number, GadgetParent(gParentWindow, gParentGadget, gParentPage), x,
                        y, w, h, std::move(text), flags);
}

void Tip(int gadget, Text tip) { SetGadgetToolTip(gadget, std::move(tip)); }

int MakeLabel(int number, int x, int y, int w, int h, Text text, uint32_t flags = 0) {
    return Make(GadgetKind::Label, number, x, y, w, h, std::move(text), flags);
}
int MakeButton(int number, int x, int y, int w, int h, Text text, uint32_t flags = 0) {
    return Make(GadgetKind::Button, number, x, y, w, h, std::move(text), flags);
}
// Any value of ticked other than 0 ticks the box, which lets the int settings be passed as they
// are. The state is set through number and not through the returned g, so number has to be a real
// gadget number.
int MakeCheck(int number, int x, int y, int w, int h, Text text, int ticked = 0) {
    const int g = Make(GadgetKind::CheckBox, number, x, y, w, h, std::move(text));
    if (ticked)
        SetGadgetState(number, 1);
    return g;
}
int MakeField(int number, int x, int y, int w, int h, Text text = {}, uint32_t flags = 0) {
    return Make(GadgetKind::TextField, number, x, y, w, h, std::move(text), flags);
}
// Takes no text: an editor starts empty and is filled afterwards with SetGadgetText, as the TCP
// reply is.
int MakeEditor(int number, int x, int y, int w, int h, uint32_t flags = 0) {
    return Make(GadgetKind::TextEditor, number, x, y, w, h, {}, flags);
}
int MakeFrame(int number, int x, int y, int w, int h, Text text) {
    return Make(GadgetKind::Frame, number, x, y, w, h, std::move(text));
}
// The items go in before the choice is made, because chosen is a position among them, counted from
// 0. With the default -1 nothing is selected, as for the editable boxes where the user types.
int MakeCombo(int number, int x, int y, int w, int h, std::initializer_list<const char16_t*> items,
              int chosen = -1, uint32_t flags = 0) {
    const int g = Make(GadgetKind::Combo, number, x, y, w, h, {}, flags);
    for (const char16_t* item : items)
        AddGadgetItem(number, -1, item);
    if (chosen >= 0)
        SetGadgetState(number, chosen);
    return g;
}
// The range is set before the value, so that the value is judged against the slider's own limits
// and not the toolkit's starting ones. Callers pass a value that lies within minimum and maximum.
int MakeSlider(int number, int x, int y, int w, int h, int minimum, int maximum, int value) {
    const int g = Make(GadgetKind::TrackBar, number, x, y, w, h);
    SetGadgetRange(number, minimum, maximum);
    SetGadgetState(number, value);
    return g;
}
// A report list: columns given as title and width.
int MakeList(int number, int x, int y, int w, int h,
             std::initializer_list<std::pair<const char16_t*, int>> columns, uint32_t flags) {
    const int g = Make(GadgetKind::ListIcon, number, x, y, w, h, {}, flags);
    // Columns are numbered from 0 in the order given, so the order in the call is the order on
    // screen and the column number that later code must use.
    int position = 0;
    for (const auto& column : columns)
        AddGadgetColumn(number, position++, column.first, column.second);
    return g;
}

// The Break On table's eight rows, placed as the Command window's layout places them with
// even column widths; the Break On Part lays them out again with its own widths.
void BuildBreakOnRows() {
    // The five columns share what is left after the lamp, tick box and clear button: (700 - 72) /
    // 5 is 125 in whole numbers. Column 4 thus starts at 72 + 4 * 125 = 572, and its field, 123
    // wide, ends at 695, inside the panel's 700.
    const int width = 700;
    const int left = 72;
    const int columnWidth = (width - left) / 5;
    const int heights[5] = {24, 23, 24, 23, 23};
    // A row's gadgets have the numbers base + r, so each base must have BreakOnRowCount free
    // numbers after it. Rows stand 26 apart from y 72: the eighth starts at 254 and its 24 high
    // boxes end at 278, just inside the 282 high command panel. More rows would need a higher
    // panel and window.
    for (int r = 0; r < BreakOnRowCount; ++r) {
        const int y = 72 + 26 * r;
        auto columnX = [&](int c) { return left + c * columnWidth; };
        Make(GadgetKind::Canvas, GadgetBreakLampBase + r, 3, y + 3, 18, 18);
        Tip(GadgetBreakLampBase + r, u"Lights up when this row stopped the program");
        MakeCheck(GadgetBreakEnableBase + r, 29, y + 3, 18, 18, {}, 1);
        Tip(GadgetBreakEnableBase + r, u"Use this row's Break On (untick to keep it but not stop)");
        MakeButton(GadgetBreakClearBase + r, 48, y + 1, 22, 22, u"\u00D7");
        Tip(GadgetBreakClearBase + r, u"Clear this row: no variable, no Break On, no target");
        MakeCombo(GadgetBreakVariableBase + r, columnX(0), y, columnWidth - 2, heights[0], {});
        Tip(GadgetBreakVariableBase + r, u"Choose a variable to watch");
        MakeField(GadgetBreakValueBase + r, columnX(1), y, columnWidth - 2, heights[1], {},
                  GadgetReadOnly);
        // The blank entry 0 is the one chosen, so a new row has no condition to stop on although
        // its tick box starts ticked.
        MakeCombo(GadgetBreakConditionBase + r, columnX(2), y, columnWidth - 2, heights[2],
                  {u"", u"Value Change", u"Value Increase", u"Value Decrease", u"Equals Target",
                   u"> Target", u"< Target", u"Rising Edge", u"Falling Edge"},
                  0);
        Tip(GadgetBreakConditionBase + r,
            u"Stop the program on the line where this happens to the variable");
        MakeField(GadgetBreakTargetBase + r, columnX(3), y, columnWidth - 2, heights[3]);
        Tip(GadgetBreakTargetBase + r,
            u"The value for Equals Target (a number, or text for a string variable)");
        MakeField(GadgetBreakIndexBase + r, columnX(4), y, columnWidth - 2, heights[4]);
        Tip(GadgetBreakIndexBase + r, u"For an array, e.g. A(): the element to watch, e.g. 3 or "
                                      u"1,2; empty for any element (the one used is named when "
                                      u"it stops the program)");
    }
}

} // namespace

// Opens the bare window only; BuildMainWindowGadgets fills it later. A saved size below 760 by 480
// is raised to it, so 600 by 400 from the settings opens at 760 by 480. False means the window
// could not be opened, and then the gadget step returns without doing anything.
bool BuildMainWindow() {
    const LayoutSettings& layout = Settings.Layout;
    const int width = std::max(layout.MainWindowWidth, 760);
    const int height = std::max(layout.MainWindowHeight, 480);
    if (OpenStyledWindow(WindowMain, width, height) < 0)
        return false;
    // The same smallest size as the one put on the saved values above; the two must be changed
    // together, or the window could open smaller than the user may drag it.
    SetWindowSizeLimits(WindowMain, 760, 480, 0, 0);
    return true;
}

// Fills the main window and also opens the board picture and the Command window, which are built
// along with it. If one of those two cannot be opened, only its own gadgets are left out and the
// rest is still made. The dividers come last, because they take hold of panels that must exist by
// then.
void BuildMainWindowGadgets() {
    if (!WindowExists(WindowMain))
        return;
    // The editor area.
    Into(WindowMain);
    // The sizes in this function fit each other but are only starting ones: the children fill the
    // container exactly (910 + 90 = 1000 across, 24 + 176 = 200 down), and the dividers take over
    // the panels at the end.
    Make(GadgetKind::Container, GadgetEditorArea, 0, 0, 1000, 200);
    Into(WindowMain, GadgetEditorArea);
    MakeLabel(GadgetProgramLabel, 0, 3, 908, 18,
              u"Program  (double-click a line number for a breakpoint)");
    MakeButton(GadgetPopOutButton, 910, 0, 90, 22, u"Pop Out \u2197");
    Make(GadgetKind::CodeEditor, GadgetCodeEditor, 0, 24, 1000, 176);

    // The board picture pop-out.
    if (OpenStyledWindow(WindowPicoPicture) >= 0) {
        Into(WindowPicoPicture);
        // The panel covers the whole window, and what follows is put inside it, so the label,
        // button and canvas are placed from the panel's corner. The canvas starts at 28 and is 544
        // high, which fills the 572 exactly.
        Make(GadgetKind::Container, GadgetPicturePanel, 0, 0, 528, 572);
        Into(WindowPicoPicture, GadgetPicturePanel);
        MakeLabel(GadgetHardwareLabel, 0, 4, 62, 18, u"Hardware:");
        MakeButton(GadgetBoardButton, 64, 0, 200, 24, u"PicoMite");
        MakeLabel(GadgetPictureHint, 272, 4, 256, 18, u"(click an input's label to toggle it)");
        Make(GadgetKind::Canvas, GadgetBoardPicture, 0, 28, 528, 544);
    }

    // The Pins and Variables panels.
    Into(WindowMain);
    Make(GadgetKind::Container, GadgetPinsPanel, 0, 0, 500, 200);
    Into(WindowMain, GadgetPinsPanel);
    MakeLabel(GadgetPinsLabel, 0, 0, 500, 18, u"Pins in use");
    MakeList(GadgetPinsList, 0, 20, 500, 180, {{u"GP", 55}, {u"Pin", 45}, {u"Mode", 55}, {u"Value", 50}},
             GadgetGridLines);
    // Back to the bare window: without this the Variables panel would be created inside the Pins
    // panel, and the divider could not hold the two side by side.
    Into(WindowMain);
    Make(GadgetKind::Container, GadgetVariablesPanel, 0, 0, 500, 200);
    Into(WindowMain, GadgetVariablesPanel);
    MakeLabel(GadgetVariablesLabel, 0, 0, 500, 18, u"Variables");
    MakeList(GadgetVariablesList, 0, 20, 500, 180,
             {{u"Name", 80}, {u"Type", 60}, {u"Value", 70}, {u"Pin", 70}, {u"Use", 55},
              {u"Scope", 60}},
             GadgetGridLines);

    // Command and Breakpoints.
    if (OpenStyledWindow(WindowCommand) >= 0) {
        Into(WindowCommand);
        // Leaves a margin of 6 on every side of the 712 by 294 window. The Break On rows are
        // placed from this panel's corner, not from the window's.
        Make(GadgetKind::Container, GadgetCommandPanel, 6, 6, 700, 282);
        Into(WindowCommand, GadgetCommandPanel);
        MakeLabel(GadgetCommandLabel, 0, 6, 70, 18, u"Command:");
        MakeCombo(GadgetCommandBox, 72, 2, 400, 24, {}, -1, GadgetEditable);
        Tip(GadgetCommandBox, u"Type a statement or expression, e.g. ? MM.INFO(VERSION) or "
                              u"PIN(GP15) = 1, then Enter (Up / Down or the drop-down for the "
                              u"last 20)");
        MakeButton(GadgetCommandRun, 480, 2, 66, 24, u"Run");
        MakeLabel(GadgetBreakOnHeading, 2, 32, 600, 18, u"Set Conditional Breakpoints");
        // The header strip covers y 50 to 71, directly above the first Break On row at 72; moving
        // one means moving the other.
        Make(GadgetKind::Canvas, GadgetBreakOnHeader, 0, 50, 640, 21);
        BuildBreakOnRows();
        // The header and the heading use "Segoe UI" 9, the heading in bold.
        LoadFont(UiAny, u"Segoe UI", 9);
        // A negative result means the font could not be loaded; the heading then keeps the font it
        // was made with.
        const int bold = LoadFont(UiAny, u"Segoe UI", 9, FontBold);
        if (bold >= 0)
            SetGadgetFont(GadgetBreakOnHeading, bold);
    }

    // The two dividers: Pins | Variables, and the editor above them.
    Into(WindowMain);
    // The inner divider joins the two panels and has to exist before the outer one below, which
    // takes it as its second part.
    CreateSplitterGadget(GadgetPanelSplitter, GadgetParent(WindowMain), 0, 0, 1000, 200,
                         GadgetPinsPanel, GadgetVariablesPanel, GadgetVertical);
    CreateSplitterGadget(GadgetCodeSplitter, GadgetParent(WindowMain), 0, 0, 1000, 640,
                         GadgetEditorArea, GadgetPanelSplitter);
}

// Does nothing when the console is already there, so it can be called again without harm to the
// text in it. The gadgets are placed for the table's start size of 560 by 380.
void BuildConsoleWindow() {
    if (WindowExists(WindowConsole) || OpenStyledWindow(WindowConsole) < 0)
        return;
    // The toolbar comes before the gadgets because its height decides where they start. If it
    // could not be made, top is 0 and the tick boxes move up to the window's edge.
    BuildConsoleToolbar();
    const int top = ToolBarExists(ToolbarConsole) ? ToolBarHeight(ToolbarConsole) : 0;
    Into(WindowConsole);
    MakeCheck(GadgetConsoleOnTop, 8, top, 160, 20, u"Always On Top");
    Tip(GadgetConsoleOnTop, u"Keep the console above all other windows");
    MakeCheck(GadgetConsoleMonitor, 176, top, 230, 20, u"Monitor real-world device");
    Tip(GadgetConsoleMonitor, u"Show what the real Pico prints and send it the keys typed below "
                              u"(the serial port from Check and Deploy)");
    MakeCheck(GadgetConsoleWordWrap, 412, top, 110, 20, u"Word Wrap");
    Tip(GadgetConsoleWordWrap,
        u"Wrap long lines at the window's edge (PRINT @ rows line up best with this off)");
    // Output, input label and box: placed here as the console's layout would place them in
    // a window of the start size; the console lays them out again on every resize.
    const int w = 560, h = 380;
    // The height takes off the toolbar, the 24 of the tick box row and 40 for the input row.
    // Whatever top is, the output ends at y 340: with a toolbar of 30 it starts at 54 and is 286
    // high. The input box starts at 344 and ends at 376, inside the 380.
    MakeEditor(GadgetConsoleOutput, 0, top + 24, w, h - top - 24 - 40, GadgetReadOnly);
    // The settings hold these colours the Windows way, so both are converted before they reach
    // SetGadgetColor; a saved value passed directly would not be in the form the gadget expects.
    SetGadgetColor(GadgetConsoleOutput, ColorRole::Front,
                   WindowsColourToRgb(Settings.Console.ConsoleTextColour));
    SetGadgetColor(GadgetConsoleOutput, ColorRole::Back,
                   WindowsColourToRgb(Settings.Console.ConsoleBackColour));
    if (FontExists(FontConsole))
        SetGadgetFont(GadgetConsoleOutput, FontConsole);
    MakeLabel(GadgetConsoleInputLabel, 6, h - 32, 50, 24, u"Input:");
    const int labelFont = LoadFont(UiAny, u"Segoe UI", 10, FontBold);
    if (labelFont >= 0)
        SetGadgetFont(GadgetConsoleInputLabel, labelFont);
    MakeField(GadgetConsoleInput, 60, h - 36, w - 66, 32);
    SetGadgetColor(GadgetConsoleInput, ColorRole::Back, (255 << 16) | (252 << 8) | 205);
    const int inputFont = LoadFont(UiAny, u"Consolas", 12);
    if (inputFont >= 0)
        SetGadgetFont(GadgetConsoleInput, inputFont);
    // The box starts switched off and takes no typing until other code enables it.
    DisableGadget(GadgetConsoleInput, true);
    Tip(GadgetConsoleInput, u"Answers to INPUT / LINE INPUT: type here and press Enter");
    AddWindowShortcuts(WindowConsole);
}

namespace {

void BuildSerialTerminalWindow() {
    Into(WindowSerialTerminal);
    // Laid out from the window's size by the Serial Terminal's own layout.
    MakeEditor(GadgetSerialLog, 8, 34, 544, 284, GadgetReadOnly);
    SetGadgetColor(GadgetSerialLog, ColorRole::Back, (10 << 16) | (20 << 8) | 40);
    SetGadgetColor(GadgetSerialLog, ColorRole::Front, (120 << 16) | (210 << 8) | 255);
    MakeCheck(GadgetSerialOnTop, 6, 4, 140, 22, u"Always On Top");
    MakeButton(GadgetSerialFont, 150, 4, 80, 24, u"Font...");
    Tip(GadgetSerialFont, u"Choose the Serial Terminal font");
    MakeCombo(GadgetSerialPort, 8, 326, 80, 24, {u"COM1", u"COM2"}, 0);
    MakeField(GadgetSerialSendText, 94, 326, 270, 24);
    Tip(GadgetSerialSendText,
        u"Text sent to the program on this port (it reads it with LINE INPUT #, INPUT$ ...)");
    MakeCheck(GadgetSerialAddCr, 370, 328, 70, 20, u"Add CR", 1);
    MakeButton(GadgetSerialSend, 444, 326, 54, 24, u"Send", GadgetDefault);
    MakeButton(GadgetSerialClear, 502, 326, 50, 24, u"Clear");
    // Has to come after the last Make call, since it places the gadgets made above; the numbers
    // given to them there are only their starting places.
    LayoutSerialTerminalWindow();
}

void BuildI2cDevicesWindow() {
    Into(WindowI2cDevices);
    // Laid out from the window's size by the I2C Devices window's own layout.
    MakeList(GadgetI2cDeviceList, 8, 34, 240, 200, {{u"Address", 70}, {u"Device", 150}},
             GadgetKeepSelection);
    MakeButton(GadgetI2cAdd, 8, 240, 80, 24, u"Add \u25BE");
    MakeButton(GadgetI2cRemove, 94, 240, 80, 24, u"Remove");
    MakeLabel(GadgetI2cDeviceInfo, 256, 34, 516, 18, {});
    MakeLabel(GadgetI2cTemperatureLabel, 256, 60, 120, 18, u"Temperature (\u00B0C):");
    MakeField(GadgetI2cTemperature, 380, 56, 70, 22);
    MakeButton(GadgetI2cSetTemperature, 456, 56, 50, 24, u"Set");
    MakeLabel(GadgetI2cClockLabel, 256, 86, 300, 18, {});
    MakeButton(GadgetI2cSetPcTime, 560, 82, 120, 24, u"Set to PC time");
    // Bit p has the gadget number GadgetI2cInputBitBase + p, so eight numbers in a row must be
    // free. The boxes stand 48 apart and are 46 wide: P7 starts at 256 + 7 * 48 = 592 and ends at
    // 638.
    for (int p = 0; p < 8; ++p) {
        const Text caption = u"P" + DecimalText(p);
        MakeCheck(GadgetI2cInputBitBase + p, 256 + p * 48, 112, 46, 20, caption);
        Tip(GadgetI2cInputBitBase + p, u"Ticked = pin " + caption +
                                           u" is high from outside (untick = pulled low, e.g. "
                                           u"a pressed button)");
    }
    MakeLabel(GadgetI2cInputsLabel, 256, 136, 516, 18, {});
    MakeButton(GadgetI2cErase, 256, 158, 130, 24, u"Erase (all &&HFF)");
    MakeList(GadgetI2cRegisterList, 256, 186, 516, 160,
             {{u"Register", 210}, {u"Hex", 70}, {u"Decimal", 70}, {u"Binary", 140}},
             GadgetGridLines | GadgetKeepSelection);
    Tip(GadgetI2cRegisterList, u"Double-click a register to change its value");
    MakeCheck(GadgetI2cLogTraffic, 8, 354, 140, 20, u"Log bus traffic", 1);
    MakeButton(GadgetI2cLogClear, 152, 352, 60, 24, u"Clear");
    MakeEditor(GadgetI2cBusLog, 8, 380, 764, 212, GadgetReadOnly);
    // The font may not have been loaded, for instance when none was set up; the log then keeps the
    // toolkit's own font.
    if (FontExists(FontI2cBusLog))
        SetGadgetFont(GadgetI2cBusLog, FontI2cBusLog);
    MakeCheck(GadgetI2cOnTop, 6, 4, 140, 22, u"Always On Top");
    MakeButton(GadgetI2cLogFont, 220, 352, 90, 24, u"Log Font...");
    Tip(GadgetI2cLogFont, u"Choose the font of the bus log");
}

void BuildKeypadWindow() {
    Into(WindowKeypad);
    MakeCheck(GadgetKeypadOnTop, 6, 4, 140, 22, u"Always On Top");
    // The captions run row by row, four to a row, and must match KeypadKeyCount. Key 7 (B) is in
    // column 7 % 4 = 3 and row 7 / 4 = 1, so it stands at x 208, y 84. The place in this list is
    // also what is added to GadgetKeypadKeyBase.
    static const char16_t* const captions[KeypadKeyCount] = {
        u"1", u"2", u"3", u"A", u"4", u"5", u"6", u"B", u"7", u"8", u"9", u"C", u"*", u"0", u"#", u"D"};
    for (int k = 0; k < KeypadKeyCount; ++k)
        MakeButton(GadgetKeypadKeyBase + k, (k % 4) * 66 + 10, (k / 4) * 50 + 34, 60, 44,
                   captions[k]);
    MakeLabel(GadgetKeypadStatus, 10, 240, 258, 20, u"Waiting for a KEYPAD command");
}

// The sliders start at fixed values, 100 in 2 to 400 for the distance and 1500 in 1 to 20000 for
// the pulse, not at saved ones. The value labels beside them and the last reading are made empty,
// so other code has to fill them in.
void BuildPulseDistanceWindow() {
    Into(WindowPulseDistance);
    MakeCheck(GadgetPulseOnTop, 6, 4, 140, 22, u"Always On Top");
    MakeLabel(GadgetDistanceLabel, 10, 36, 400, 18, u"HC-SR04 distance, read by DISTANCE()");
    MakeSlider(GadgetDistanceSlider, 10, 56, 320, 30, 2, 400, 100);
    MakeLabel(GadgetDistanceValue, 340, 62, 70, 18, {});
    MakeCheck(GadgetNoEcho, 10, 88, 300, 22, u"No echo (DISTANCE returns -1)");
    MakeLabel(GadgetPulseLabel, 10, 120, 400, 18, u"Pulse width, read by PULSIN()");
    MakeSlider(GadgetPulseSlider, 10, 140, 320, 30, 1, 20000, 1500);
    MakeLabel(GadgetPulseValue, 340, 146, 70, 18, {});
    MakeCheck(GadgetNoPulse, 10, 172, 300, 22, u"No pulse (PULSIN times out, returns -1)");
    MakeLabel(GadgetPulseLastRead, 10, 204, 400, 18, {});
}

// The Check and Deploy window's rows as this desktop's font draws their texts (the places
// were made for a smaller font): each row's gadgets follow each other, so every text
// shows whole inside the window.
void FitDeployWindowTexts() {
    // First row: the port box, Refresh and the method choice after each other.
    ResizeGadget(GadgetDeployPort, UiKeep, UiKeep, 120, UiKeep);
    // The port box now ends at 78 + 120 = 198, so Refresh, 70 wide, can move left to 204 and end
    // at 274. That leaves room for a longer Method label, which starts at 282.
    ResizeGadget(GadgetDeployRefresh, 204, UiKeep, UiKeep, UiKeep);
    const int methodLabel = std::max(56, GadgetNeededWidth(GadgetDeployMethodLabel));
    ResizeGadget(GadgetDeployMethodLabel, 282, UiKeep, methodLabel, UiKeep);
    // The method box takes what the label leaves up to the right margin at 590: with a label of 56
    // it starts at 340 and is 250 wide, with one of 80 it starts at 364 and is 226 wide. If its
    // text needs more, the WidenForText call after it makes both box and window wider.
    ResizeGadget(GadgetDeployMethod, 284 + methodLabel, UiKeep, 590 - 284 - methodLabel, UiKeep);
    WidenForText(GadgetDeployMethod);
    WidenForText(GadgetDeployStart);
    // The third column of the two option rows starts right after the second column's texts.
    const int second = std::max(GadgetNeededWidth(GadgetDeployRun),
                                GadgetNeededWidth(GadgetDeployCrunch));
    // The column lies 6 after the wider of the two second-column texts, but not beyond its first
    // place at 390. A needed width of 130 gives 214 + 130 + 6 = 350; a width of 200 would give 420
    // and is held at 390.
    const int third = std::clamp(214 + second + 6, 214, 390);
    // Boxes made 170 wide are cut back to end 4 before the third column, so that they do not lie
    // over its gadgets: with the column at 350 they may be 132 wide at most.
    for (int box : {GadgetDeployRun, GadgetDeployCrunch})
        ResizeGadget(box, UiKeep, UiKeep, std::min(GadgetWidth(box), third - 214 - 4), UiKeep);
    const int labelWidth = std::max(66, GadgetNeededWidth(GadgetDeploySaveLabel));
    ResizeGadget(GadgetDeploySaveLabel, third, UiKeep, labelWidth, UiKeep);
    const int comboX = third + labelWidth + 2;
    // Normally fills up to 590: with the column at 350 and a label of 66 it starts at 418 and is
    // 172 wide. Where its text needs more, it goes past 590, and the loop at the end widens the
    // window to hold it.
    ResizeGadget(GadgetDeploySaveTo, comboX, UiKeep,
                 std::max(590 - comboX, GadgetNeededWidth(GadgetDeploySaveTo)), UiKeep);
    ResizeGadget(GadgetDeployOptionList, third, UiKeep, UiKeep, UiKeep);
    // Comes last because WidenForText works from the gadgets' present places and widths; run
    // before the column is moved, it would widen the window for places that no longer hold.
    for (int g : {GadgetDeploySaveTo, GadgetDeployOptionList})
        WidenForText(g);
}

// Creates the gadgets at their first places, with the choices taken from the saved deploy
// settings, and leaves the final places to FitDeployWindowTexts.
void BuildDeployWindow() {
    const DeploySettings& d = Settings.Deploy;
    Into(WindowDeploy);
    MakeLabel(GadgetDeployPortLabel, 10, 14, 66, 18, u"Pico port:");
    MakeCombo(GadgetDeployPort, 78, 10, 130, 24, {}, -1, GadgetEditable);
    MakeButton(GadgetDeployRefresh, 214, 10, 70, 24, u"Refresh");
    MakeLabel(GadgetDeployMethodLabel, 300, 14, 56, 18, u"Method:");
    // A saved method outside the three entries goes to the nearest one, so 7 selects entry 2 and
    // -1 selects entry 0. A fourth method needs the limit raised as well.
    MakeCombo(GadgetDeployMethod, 358, 10, 232, 24,
              {u"XMODEM (checked blocks)", u"AUTOSAVE (types the text in)",
               u"ZMODEM (exact length, checked)"},
              std::clamp(d.DeployMethod, 0, 2));
    MakeLabel(GadgetDeployBoardText, 10, 42, 580, 18, {});
    MakeLabel(GadgetDeployFirmwareText, 10, 62, 580, 18, {});
    MakeCheck(GadgetDeployVerify, 10, 84, 200, 22, u"Read it back and compare", d.DeployVerify);
    MakeCheck(GadgetDeployRun, 214, 84, 170, 22, u"RUN it afterwards", d.DeployRun);
    MakeLabel(GadgetDeploySaveLabel, 390, 88, 66, 18, u"Also save:");
    // Unlike the method, a value out of range is not moved to the nearest entry but falls back to
    // 0, memory only: a stray 7 must not turn into saving a file on drive A:.
    MakeCombo(GadgetDeploySaveTo, 458, 82, 132, 24,
              {u"No (memory only)", u"FLASH slot 1", u"FLASH slot 2", u"FLASH slot 3",
               u"A file on drive A:"},
              (d.DeploySaveTo >= 0 && d.DeploySaveTo <= 4) ? d.DeploySaveTo : 0);
    Tip(GadgetDeploySaveTo, u"After writing: FLASH OVERWRITE n, or SAVE the program as a file on "
                            u"the Pico's drive A: (named as in Tavrino)");
    MakeCheck(GadgetDeployLibrary, 10, 108, 200, 22, u"Send Tavrino's LIBRARY first",
              d.DeployLibrary);
    Tip(GadgetDeployLibrary, u"LIBRARY DELETE on the Pico, then Tavrino's library is sent and "
                             u"LIBRARY SAVE: the Pico's library is replaced");
    MakeCheck(GadgetDeployCrunch, 214, 108, 170, 22, u"CRUNCH the program", d.DeployCrunch);
    Tip(GadgetDeployCrunch, u"XMODEM / ZMODEM / AUTOSAVE CRUNCH: no comments, blank lines or "
                            u"spare spaces on the Pico (more room)");
    MakeCheck(GadgetDeployOptionList, 390, 108, 200, 22, u"Show the Pico's OPTION LIST",
              d.DeployOptionList);
    Tip(GadgetDeployOptionList, u"OPTION LIST is run on the Pico and put in the log");
    MakeList(GadgetDeploySteps, 10, 138, 580, 158, {{u"Step", 230}, {u"Result", 340}},
             GadgetGridLines);
    MakeLabel(GadgetDeployLogLabel, 10, 304, 580, 18,
              u"Serial log (also saved as deploy_log.txt in the Tavrino folder):");
    MakeEditor(GadgetDeployLog, 10, 324, 580, 248, GadgetReadOnly);
    const int logFont = LoadFont(UiAny, u"Consolas", 9);
    if (logFont >= 0)
        SetGadgetFont(GadgetDeployLog, logFont);
    MakeButton(GadgetDeployStart, 10, 584, 120, 30, u"Check and Deploy");
    MakeButton(GadgetDeployCancel, 136, 584, 90, 30, u"Cancel");
    // Starts switched off, as there is nothing to cancel while the window is only being built.
    DisableGadget(GadgetDeployCancel, true);
    MakeButton(GadgetDeployCopyLog, 232, 584, 90, 30, u"Copy Log");
    MakeButton(GadgetDeployClose, 500, 584, 90, 30, u"Close");
    // Must follow the last gadget, because it measures and moves gadgets from several rows of the
    // window.
    FitDeployWindowTexts();
}

// The slider counts in quarter degrees, as a track bar has whole numbers only: its range of -220
// to 500 stands for -55 to 125 C. Code that reads the slider has to divide by 4, and code that
// sets it has to multiply by 4.
void BuildDs18b20Window() {
    Into(WindowDs18b20);
    MakeCheck(GadgetDs18b20OnTop, 6, 4, 140, 22, u"Always On Top");
    MakeLabel(GadgetDs18b20Label, 10, 36, 400, 18, u"Temperature read by TEMPR() (all pins)");
    // Quarter degrees: the start temperature 21.5 C stands at 86.
    MakeSlider(GadgetDs18b20Slider, 10, 56, 320, 30, -220, 500, RoundToInt32(21.5 * 4));
    MakeLabel(GadgetDs18b20Value, 340, 62, 70, 18, {});
    MakeCheck(GadgetNoDs18b20Sensor, 10, 90, 300, 22, u"No sensor (TEMPR returns 1000)");
    MakeLabel(GadgetDs18b20LastReading, 10, 124, 400, 18, {});
}

void BuildIrRemoteWindow() {
    Into(WindowIrRemote);
    MakeCheck(GadgetIrOnTop, 6, 4, 140, 22, u"Always On Top");
    MakeLabel(GadgetIrDeviceLabel, 10, 38, 130, 18, u"Device code sent:");
    MakeField(GadgetIrDeviceCode, 140, 34, 80, 22, u"0", GadgetNumeric);
    // The keys stand three to a row, 94 apart across and 36 down: key 4 is in column 1 and row 1,
    // at x 104, y 102. Seven rows end at 312, above the loop back box at 322, so up to 21 keys
    // fit; more would need the gadgets below moved down.
    for (int k = 0; k < IrKeyCount; ++k) {
        const Text caption = Text(IrKeyNames[k]) + u"  (" + DecimalText(IrKeyCodes[k]) + u")";
        MakeButton(GadgetIrKeyBase + k, (k % 3) * 94 + 10, (k / 3) * 36 + 66, 88, 30, caption);
    }
    MakeCheck(GadgetIrLoopBack, 10, 322, 284, 22, u"IR SEND is heard by the receiver (loop back)",
              1);
    // The box's text is the window's widest: a smaller font keeps it whole.
    const int smallFont = LoadFont(UiAny, u"Segoe UI", 8);
    if (smallFont >= 0)
        SetGadgetFont(GadgetIrLoopBack, smallFont);
    MakeLabel(GadgetIrStatus, 10, 348, 280, 34, {});
    MakeEditor(GadgetIrLog, 10, 386, 280, 124, GadgetReadOnly);
    // Long log lines wrap rather than scroll the time stamps out of view.
    SetTextWordWrap(GadgetIrLog, true);
    // The status label was made empty; its text can be filled in only now that it exists.
    RefreshIrReceiverStatus();
}

// The address, gateway, signal and NTP time come from the settings, while latency and packet loss
// start at 0 on every build. A saved signal of -60 puts the slider at 35; one of -100 is first
// held to -95 and gives 0. The network list and the status are made empty here, and
// BuildToolWindow calls RefreshWifiSimWindow right after.
void BuildWifiSimWindow() {
    const WifiSettings& wifi = Settings.Wifi;
    Into(WindowWifiSim);
    MakeCheck(GadgetWifiOnTop, 6, 4, 140, 22, u"Always On Top");
    // The frames are not containers: Into still points at the window, so the gadgets seen inside a
    // frame are placed from the window's corner. Moving a frame does not take them along.
    MakeFrame(GadgetWifiNetworksFrame, 6, 30, 458, 196, u"Networks (what WEB SCAN finds)");
    MakeList(GadgetWifiNetworkList, 14, 50, 442, 104,
             {{u"Network", 130}, {u"Password", 100}, {u"Signal", 70}, {u"Channel", 60},
              {u"Security", 60}},
             GadgetGridLines | GadgetKeepSelection);
    MakeLabel(GadgetWifiNameLabel, 14, 165, 40, 18, u"Name");
    MakeField(GadgetWifiName, 56, 162, 140, 22);
    MakeLabel(GadgetWifiPasswordLabel, 204, 165, 60, 18, u"Password");
    MakeField(GadgetWifiPassword, 266, 162, 110, 22, {}, GadgetPassword);
    MakeLabel(GadgetWifiChannelLabel, 384, 165, 30, 18, u"Ch");
    MakeField(GadgetWifiChannel, 416, 162, 40, 22, u"6", GadgetNumeric);
    MakeCombo(GadgetWifiSecurity, 56, 192, 80, 24, {u"Open", u"WPA2"}, 1);
    MakeButton(GadgetWifiAddUpdate, 144, 191, 110, 26, u"Add / Update");
    MakeButton(GadgetWifiRemove, 260, 191, 90, 26, u"Remove");
    MakeFrame(GadgetWifiConnectionFrame, 6, 234, 458, 166, u"Connection");
    MakeLabel(GadgetWifiStatus, 14, 252, 444, 34, {});
    MakeButton(GadgetWifiConnect, 14, 292, 120, 26, u"Connect");
    Tip(GadgetWifiConnect,
        u"Connect to the chosen network, as if OPTION WIFI had been set for it");
    MakeButton(GadgetWifiDrop, 140, 292, 120, 26, u"Drop WiFi");
    MakeButton(GadgetWifiWebBrowser, 266, 292, 96, 26, u"Web Browser...");
    Tip(GadgetWifiWebBrowser, u"Send requests to the program's web server (WEB TCP INTERRUPT)");
    MakeButton(GadgetWifiMessages, 366, 292, 90, 26, u"Messages...");
    Tip(GadgetWifiMessages,
        u"MQTT messages, UDP packets, replies for TCP CLIENT REQUEST, save and replay");
    MakeLabel(GadgetWifiIpLabel, 14, 329, 70, 18, u"IP address");
    MakeField(GadgetWifiIp, 86, 326, 120, 22, wifi.WifiIp);
    MakeLabel(GadgetWifiGatewayLabel, 216, 329, 60, 18, u"Gateway");
    MakeField(GadgetWifiGateway, 278, 326, 120, 22, wifi.WifiGateway);
    MakeLabel(GadgetWifiSignalLabel, 14, 361, 70, 18, u"Signal");
    // The slider stands for -95 to -30 dBm: its value is the signal + 95.
    MakeSlider(GadgetWifiSignal, 92, 356, 274, 30, 0, 65, std::clamp(wifi.WifiSignal, -95, -30) + 95);
    MakeLabel(GadgetWifiSignalValue, 372, 361, 86, 18, {});
    MakeFrame(GadgetWifiConditionsFrame, 6, 408, 458, 126, u"Conditions");
    MakeLabel(GadgetWifiLatencyLabel, 14, 430, 76, 18, u"Latency");
    MakeSlider(GadgetWifiLatency, 92, 424, 274, 30, 0, 2000, 0);
    MakeLabel(GadgetWifiLatencyValue, 372, 430, 86, 18, {});
    MakeLabel(GadgetWifiLossLabel, 14, 462, 76, 18, u"Packet loss");
    MakeSlider(GadgetWifiLoss, 92, 456, 274, 30, 0, 100, 0);
    MakeLabel(GadgetWifiLossValue, 372, 462, 86, 18, {});
    MakeLabel(GadgetWifiNtpLabel, 14, 493, 76, 18, u"NTP time");
    MakeField(GadgetWifiNtpTime, 92, 490, 150, 22, wifi.NtpTimeOverride);
    // The hint has a line of its own: beside the field it would not fit the frame.
    MakeLabel(GadgetWifiNtpHint, 92, 514, 366, 18, u"dd/mm/yyyy hh:mm:ss  (blank: PC clock)");
    MakeEditor(GadgetWifiActivity, 6, 542, 458, 90, GadgetReadOnly);
    // A line that says how a password is kept is read whole, not scrolled to.
    SetTextWordWrap(GadgetWifiActivity, true);
}

// As in the WiFi Sim window, the frames only draw a border and all places count from the window's
// corner. The topic, message, sender and packet fields start with sample texts. The status line
// starts empty, and BuildToolWindow has RefreshMqttStatus called once the gadgets are there.
void BuildNetworkMessagesWindow() {
    Into(WindowNetworkMessages);
    MakeFrame(GadgetMqttFrame, 6, 6, 548, 104, u"MQTT broker");
    MakeLabel(GadgetMqttStatus, 14, 26, 532, 18, {});
    MakeLabel(GadgetMqttTopicLabel, 14, 54, 40, 18, u"Topic");
    MakeField(GadgetMqttTopic, 56, 51, 180, 22, u"tavrino/test");
    MakeLabel(GadgetMqttMessageLabel, 244, 54, 56, 18, u"Message");
    MakeField(GadgetMqttMessage, 302, 51, 244, 22, u"Hello");
    MakeButton(GadgetMqttSend, 14, 78, 170, 26, u"Send to the program");
    MakeFrame(GadgetUdpFrame, 6, 116, 548, 80, u"UDP");
    MakeLabel(GadgetUdpFromLabel, 14, 140, 40, 18, u"From");
    MakeField(GadgetUdpFrom, 56, 137, 120, 22, u"192.168.1.20");
    MakeLabel(GadgetUdpPacketLabel, 184, 140, 56, 18, u"Packet");
    MakeField(GadgetUdpPacket, 242, 137, 304, 22, u"ping");
    MakeButton(GadgetUdpSend, 14, 164, 170, 26, u"Send to the program");
    MakeFrame(GadgetTcpReplyFrame, 6, 202, 548, 126, u"Reply to WEB TCP CLIENT REQUEST");
    // The sample text put in next is a whole HTTP reply: the empty line made by the doubled CR LF
    // ends the headers, and what comes after it is the body. An edited reply needs that empty line
    // too.
    MakeEditor(GadgetTcpReply, 14, 222, 532, 98);
    // The editor's lines are joined with LF; the reply keeps its CR LF line ends.
    SetGadgetText(GadgetTcpReply, u"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n"
                                  u"{\"city\":\"Sydney\",\"temp\":21.5}");
    MakeLabel(GadgetNetworkLogLabel, 8, 336, 540, 18,
              u"Log (ms since the program started; # = sent by the program)");
    MakeEditor(GadgetNetworkLog, 6, 356, 548, 200, GadgetReadOnly);
    MakeButton(GadgetNetworkSaveLog, 6, 564, 120, 26, u"Save Log...");
    MakeButton(GadgetNetworkReplay, 132, 564, 120, 26, u"Replay File...");
    MakeButton(GadgetNetworkStopReplay, 258, 564, 120, 26, u"Stop Replay");
}

void BuildDisplayWindow() {
    Into(WindowDisplay);
    MakeLabel(GadgetDisplayPanelLabel, 8, 12, 40, 18, u"Panel");
    // "(none)" is entry 0 and the panel names follow it, so the name at position n of
    // PanelTableNames stands at entry n + 1.
    MakeCombo(GadgetDisplayPanel, 50, 8, 130, 24, {u"(none)"}, 0);
    for (const Text& name : PanelTableNames())
        AddGadgetItem(GadgetDisplayPanel, -1, name);
    MakeCombo(GadgetDisplayOrientation, 186, 8, 110, 24,
              {u"LANDSCAPE", u"PORTRAIT", u"RLANDSCAPE", u"RPORTRAIT"}, 0);
    MakeLabel(GadgetDisplayInfo, 8, 38, 404, 18, {});
    // The label's whole text needs more than 84 pixels in the usual desktop fonts: the
    // field gives up some of its width (its pins still show).
    MakeLabel(GadgetDisplayCsLabel, 300, 12, 104, 18, u"Panels' CS pins");
    MakeField(GadgetDisplayCsPins, 406, 9, 100, 22, LcdCsPinsText);
    Tip(GadgetDisplayCsPins,
        u"Several panels on one SPI bus: each panel's CS pin, e.g. GP20, GP21. The program picks "
        u"a panel with PIN(GP20) = 0. A T marks the panel with the touch controller, e.g. GP20, "
        u"GP21T (none: the first). Empty: one panel");
    MakeButton(GadgetDisplayCsSet, 510, 8, 42, 24, u"Set");
    // Only a placeholder of 1 by 1 pixel; it must exist before the panel is set at the end of this
    // function.
    Make(GadgetKind::ImageView, GadgetDisplayImage, 8, 62, 1, 1);
    // The panel kept from the last run: its pins, then the panel itself (which sizes the
    // window and sets the choosers).
    if (!LcdCsPinsText.empty())
        SetDisplayCsPins(LcdCsPinsText);
    // The two names are passed as fresh copies, so they keep their values during the call even if
    // PanelName and PanelOrientation are changed by it.
    SetLcdPanel(Text(PanelName), Text(PanelOrientation));
}

void BuildWebBrowserWindow() {
    Into(WindowWebBrowser);
    MakeLabel(GadgetBrowserHost, 8, 13, 130, 18, u"http://" + Settings.Wifi.WifiIp,
              GadgetRightAlign);
    MakeCombo(GadgetBrowserAddress, 142, 9, 470, 24, {u"/"}, -1, GadgetEditable);
    // The box has "/" in its list but nothing chosen, so the text is set separately; otherwise the
    // address would start out blank.
    SetGadgetText(GadgetBrowserAddress, u"/");
    MakeButton(GadgetBrowserGo, 620, 8, 92, 26, u"Go", GadgetDefault);
    MakeLabel(GadgetBrowserHint, 8, 40, 704, 18, kBrowserStartHint);
    // The tabs have to be added before Into can name them by page: the page view goes on page 0
    // and the raw exchange on page 1, in the order of the two AddGadgetItem calls.
    Make(GadgetKind::Panel, GadgetBrowserTabs, 6, 62, 708, 490);
    AddGadgetItem(GadgetBrowserTabs, -1, u"Page");
    AddGadgetItem(GadgetBrowserTabs, -1, u"Request and reply");
    Into(WindowWebBrowser, GadgetBrowserTabs, 0);
    Make(GadgetKind::WebView, GadgetBrowserView, 0, 0, 700, 462);
    Into(WindowWebBrowser, GadgetBrowserTabs, 1);
    MakeEditor(GadgetBrowserExchange, 0, 0, 700, 462, GadgetReadOnly);
}

void BuildPicoDeviceWindow() {
    Into(WindowPicoDevice);
    MakeCheck(GadgetPicoDeviceOnTop, 6, 4, 130, 22, u"Always On Top");
    MakeLabel(GadgetPicoBoardInfo, 146, 8, 404, 18, {});
    MakeLabel(GadgetFlashSlotsLabel, 10, 36, 540, 18,
              u"Flash slots (FLASH SAVE / LOAD / RUN / CHAIN / ERASE n)");
    MakeList(GadgetFlashSlotList, 10, 56, 540, 100,
             {{u"Slot", 40}, {u"First line", 270}, {u"Bytes", 70}, {u"Saved", 145}},
             GadgetGridLines | GadgetKeepSelection);
    MakeButton(GadgetSlotSave, 10, 160, 130, 24, u"Save Program Here");
    MakeButton(GadgetSlotLoad, 146, 160, 130, 24, u"Load Into Editor");
    MakeButton(GadgetSlotRun, 282, 160, 90, 24, u"Run");
    MakeButton(GadgetSlotErase, 378, 160, 90, 24, u"Erase");
    MakeLabel(GadgetLibraryLabel, 10, 196, 330, 18, u"Library: empty");
    MakeButton(GadgetLibraryList, 350, 192, 96, 24, u"List Library");
    MakeButton(GadgetLibraryDelete, 452, 192, 98, 24, u"Delete Library");
    MakeLabel(GadgetDriveALabel, 10, 222, 540, 18, u"Drive A:");
    MakeList(GadgetDriveAList, 10, 242, 540, 138,
             {{u"Name", 280}, {u"Bytes", 90}, {u"Modified", 150}},
             GadgetGridLines | GadgetKeepSelection);
    Tip(GadgetDriveAList, u"Double-click a folder to open it, or a program to LOAD it");
    MakeButton(GadgetDriveAFromPc, 10, 386, 104, 24, u"From PC...");
    Tip(GadgetDriveAFromPc, u"ZMODEM RECEIVE \"*\": copy files from the PC to drive A:");
    MakeButton(GadgetDriveAToPc, 118, 386, 104, 24, u"To PC...");
    Tip(GadgetDriveAToPc, u"XMODEM SEND: copy the selected file to the PC");
    MakeButton(GadgetDriveADelete, 226, 386, 80, 24, u"Delete");
    MakeButton(GadgetDriveAOpenFolder, 310, 386, 110, 24, u"Open Folder");
    MakeButton(GadgetDriveARefresh, 424, 386, 80, 24, u"Refresh");
    MakeButton(GadgetPicoReset, 10, 420, 150, 26, u"Reset (power cycle)");
    Tip(GadgetPicoReset,
        u"Restart the Pico; OPTION AUTORUN then runs the program or a flash slot");
    MakeButton(GadgetPicoUpdateFirmware, 166, 420, 220, 26, u"Update Firmware (BOOTSEL)");
    MakeLabel(GadgetActivityLabel, 10, 454, 540, 18, u"Activity");
    // The WiFi password notes test for this very gadget: before it exists they wait in
    // PendingNotes, and FlushWifiPasswordNotes passes them on once it is there. Creating it later
    // in the start-up only makes them wait longer; without it they would not be shown.
    MakeEditor(GadgetActivityLog, 10, 474, 540, 84, GadgetReadOnly | GadgetWordWrap);
}

// The hint is made empty, so the code that brings this window up has to supply its text.
void BuildAutosaveWindow() {
    Into(WindowAutosave);
    MakeLabel(GadgetAutosaveHint, 10, 8, 620, 36, {});
    MakeEditor(GadgetAutosaveText, 10, 48, 620, 346);
    MakeButton(GadgetAutosaveSave, 10, 404, 140, 26, u"Save (F1)");
    MakeButton(GadgetAutosaveSaveRun, 156, 404, 140, 26, u"Save and Run (F2)");
    MakeButton(GadgetAutosaveCancel, 490, 404, 140, 26, u"Cancel (Esc)");
}

} // namespace

// Builds one window of the range from the Serial Terminal to Check and Deploy; other numbers are
// ignored, as these windows have builders elsewhere. A window that exists is left alone, so a
// repeated call neither doubles its gadgets nor loses their contents. A new window in the range
// needs a case here, or it would open empty.
void BuildToolWindow(int window) {
    if (window < WindowSerialTerminal || window > WindowDeploy || WindowExists(window))
        return;
    if (OpenStyledWindow(window) < 0)
        return;
    switch (window) {
    case WindowSerialTerminal:
        BuildSerialTerminalWindow();
        break;
    case WindowI2cDevices:
        BuildI2cDevicesWindow();
        break;
    case WindowServos:
        Into(WindowServos);
        // The canvas starts below the tick box at 28 and is 60 high, which together make the 88 of
        // the window table.
        Make(GadgetKind::Canvas, GadgetServoCanvas, 0, 28, 530, 60);
        MakeCheck(GadgetServosOnTop, 6, 4, 140, 22, u"Always On Top");
        break;
    case WindowWs2812:
        Into(WindowWs2812);
        Make(GadgetKind::Canvas, GadgetWs2812Canvas, 0, 28, 420, 60);
        MakeCheck(GadgetWs2812OnTop, 6, 4, 140, 22, u"Always On Top");
        break;
    case WindowKeypad:
        BuildKeypadWindow();
        break;
    case WindowPulseDistance:
        BuildPulseDistanceWindow();
        break;
    case WindowPicoDevice:
        BuildPicoDeviceWindow();
        break;
    case WindowAutosave:
        BuildAutosaveWindow();
        break;
    case WindowDs18b20:
        BuildDs18b20Window();
        break;
    case WindowIrRemote:
        BuildIrRemoteWindow();
        break;
    case WindowWifiSim:
        BuildWifiSimWindow();
        // The refresh writes into gadgets, so it follows the builder.
        RefreshWifiSimWindow();
        break;
    case WindowDisplay:
        BuildDisplayWindow();
        break;
    case WindowNetworkMessages:
        BuildNetworkMessagesWindow();
        RefreshMqttStatus();
        break;
    case WindowWebBrowser:
        BuildWebBrowserWindow();
        break;
    case WindowDeploy:
        BuildDeployWindow();
        break;
    default:
        break;
    }
    AddWindowShortcuts(window);
}

// Creates the windows without showing them, since their styles open hidden. One that was built
// earlier is skipped by BuildToolWindow, and one that cannot be opened does not stop the rest.
void BuildToolWindows() {
    // The Pico Device window, which holds the Activity log, comes near the end. WiFi password
    // notes made while the earlier windows are built therefore wait in the pending list instead of
    // going to the log.
    static const int order[] = {WindowSerialTerminal, WindowI2cDevices,    WindowServos,
                                WindowWs2812,         WindowKeypad,        WindowPulseDistance,
                                WindowDeploy,         WindowDs18b20,       WindowIrRemote,
                                WindowWifiSim,        WindowNetworkMessages, WindowDisplay,
                                WindowWebBrowser,     WindowPicoDevice,    WindowAutosave};
    for (int window : order)
        BuildToolWindow(window);
}

// Uses the saved size, and the table's 640 by 600 where a saved value is 0 or less. Only the Dock
// button is made here: the editor is not created a second time, as BuildMainWindowGadgets has
// already made it inside GadgetEditorArea.
void BuildCodeWindow() {
    if (WindowExists(WindowCode))
        return;
    const LayoutSettings& layout = Settings.Layout;
    if (OpenStyledWindow(WindowCode, layout.CodeWindowWidth, layout.CodeWindowHeight) < 0)
        return;
    Into(WindowCode);
    MakeButton(GadgetDockButton, 4, 3, 90, 24, u"Dock \u2199");
    Tip(GadgetDockButton, u"Put the code window back in the main window");
    AddWindowShortcuts(WindowCode);
}

// ---------------------------------------------------------------------------------------
// Show procedures

namespace {

// The common part of the show procedures. A window that was not built leaves both the flag and the
// menus as they were, so the flag cannot say shown for a window that is not there. Any show other
// than 0 is stored as 1, and shownFlag may be null for a window without a flag.
void ShowToolWindow(int window, int show, int* shownFlag) {
    if (!WindowExists(window))
        return;
    if (shownFlag)
        *shownFlag = show ? 1 : 0;
    if (show) {
        // A minimised window is brought back to normal first; making it visible alone would leave
        // it minimised, and the user would see nothing open.
        if (GetWindowState(window) == WindowState::Minimized)
            SetWindowState(window, WindowState::Normal);
        HideWindow(window, false, false);
    } else {
        HideWindow(window, true);
    }
    // Comes after the flag and the window have their new state, so that the menu ticks are worked
    // out from that and not from the old one.
    UpdateMenuChecks();
}

} // namespace

// The list is refreshed before the window appears, so the user does not see an old list change.
// Hiding needs no refresh.
void ShowI2cDevicesWindow(int show) {
    if (show && WindowExists(WindowI2cDevices))
        RefreshI2cDeviceList();
    ShowToolWindow(WindowI2cDevices, show, &I2cDevicesShown);
}
void ShowKeypadWindow(int show) { ShowToolWindow(WindowKeypad, show, &KeypadShown); }
// Tests for the window itself, since the refresh hook below must not run for a window that was not
// built. The hook is called after showing, and not at all when hiding.
void ShowPicoDeviceWindow(int show) {
    if (!WindowExists(WindowPicoDevice))
        return;
    ShowToolWindow(WindowPicoDevice, show, &PicoDeviceShown);
    if (show && ShellHookTable.RefreshPicoDeviceWindow)
        ShellHookTable.RefreshPicoDeviceWindow();
}
void ShowDs18b20Window(int show) {
    ShowToolWindow(WindowDs18b20, show, &Ds18b20Shown);
    if (show)
        ShowDs18b20Reading();
}
void ShowWifiSimWindow(int show) {
    ShowToolWindow(WindowWifiSim, show, &WifiSimShown);
    if (show)
        RefreshWifiSimWindow();
}

// ---------------------------------------------------------------------------------------
// Modules

namespace {

// The test for existence comes first, so the toolkit is not asked about a window that was not
// made.
bool VisibleWindow(int window) { return WindowExists(window) && IsWindowVisible(window); }

} // namespace

// The hook's answer goes before the plain flag, so code that needs the console's state should ask
// here; reading ConsoleShown directly could give a different answer while a hook is set.
int ConsoleShownFlag() {
    return ShellHookTable.ConsoleShown ? ShellHookTable.ConsoleShown() : ConsoleShown;
}
int DisplayShownFlag() {
    return ShellHookTable.DisplayWindowShown ? ShellHookTable.DisplayWindowShown()
                                             : DisplayWindowShown;
}
void LayoutConsoleWindowNow() {
    if (ShellHookTable.LayoutConsoleWindow)
        ShellHookTable.LayoutConsoleWindow();
    else
        LayoutConsoleWindow();
}
// The hook takes only show, so activate has an effect only when the console's own procedure is
// used.
void ShowConsoleWindowNow(int show, bool activate) {
    if (ShellHookTable.ShowConsoleWindow)
        ShellHookTable.ShowConsoleWindow(show);
    else
        ShowConsoleWindow(show, activate);
}

// Answers from the flags that the show procedures keep, so a window counts as shown while it is
// minimised. The camera and the GPS have no such flag here and are judged by whether their window
// is visible. An unknown module gives 0.
int ModuleShown(int module) {
    switch (module) {
    case ModuleSerialTerminal:
        return SerialTerminalShown;
    case ModuleI2cDevices:
        return I2cDevicesShown;
    case ModuleServos:
        return ServosShown;
    case ModuleWs2812:
        return Ws2812Shown;
    case ModuleKeypad:
        return KeypadShown;
    case ModulePulseDistance:
        return PulseDistanceShown;
    case ModuleDs18b20:
        return Ds18b20Shown;
    case ModuleIrRemote:
        return IrRemoteShown;
    case ModuleWifiSim:
        return WifiSimShown;
    case ModuleDisplay:
        return DisplayShownFlag();
    case ModuleCamera:
        return VisibleWindow(WindowCamera) ? 1 : 0;
    case ModuleGps:
        return VisibleWindow(WindowGps) ? 1 : 0;
    default:
        return 0;
    }
}

// Gives one digit for each module from 1 to ModuleCount and a last one for the WebMite board. With
// only modules 1 and 3 ticked and another board, the key starts with 101 and ends in 0. Two equal
// keys mean the same ticked modules and the same answer about the board.
Text ModuleKey() {
    Text key;
    for (int m = 1; m <= ModuleCount; ++m) {
        // Asking for the key also changes the settings: a module that is shown now becomes ticked.
        // It is not unticked here when its window is closed, so its digit stays 1 until other code
        // clears it. Index 0 of ModulesTicked is not used, and the array must reach index
        // ModuleCount.
        if (ModuleShown(m))
            Settings.Program.ModulesTicked[m] = true;
        key += Settings.Program.ModulesTicked[m] ? u'1' : u'0';
    }
    const int webMite = ShellHookTable.IsWebMiteBoard ? ShellHookTable.IsWebMiteBoard() : 0;
    key += webMite ? u'1' : u'0';
    return key;
}

} // namespace tav
