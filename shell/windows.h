// Every window of Tavrino: its number (core/ids.h), title, size and style, and the
// gadgets of the windows the shell builds at start-up (the main window, the two
// pop-outs, the console, the detached code window and the tool windows 4 to 18). Windows
// built on first use (3, 19 to 24, 27 to 32) are built by their owners with the same
// style table (OpenStyledWindow).
#pragma once
#include <cstdint>

#include "core/text.h"
#include "hardware/com_ports.h" // the Serial Terminal's flag and show procedure
#include "hardware/hardware.h" // the Pulse / Distance window's flag and show procedure
#include "hardware/servos.h"  // the Servos window's flag and show procedure
#include "hardware/ws2812.h"  // the WS2812 window's flag and show procedure
#include "hardware/ir.h"      // the IR Remote window's flag and show procedure

namespace tav {

// Window styles of the window table.
enum class WindowStyle {
    M,  // hidden; title, system menu, minimise, maximise, sizeable; centred on the screen
    S,  // hidden; title, system menu, minimise, maximise, sizeable
    F,  // hidden; title, system menu, minimise; fixed size
    D,  // hidden; title and system menu only; fixed size
    W,  // hidden; title, system menu, minimise; sizeable, no maximise
    V,  // visible at once; title, system menu, minimise, maximise, sizeable
    VA, // visible at once without the focus; title, system menu, minimise; fixed size
    T,  // tool window (narrow title, no taskbar button) with system menu; visible at once
    TH, // tool window, hidden, at a place given by its builder
};

// One row of the window table. Width and height are the inner size at creation (the
// owner may size the window afterwards).
struct WindowSpec {
    int Number;
    const char16_t* Title;
    int Width;
    int Height;
    WindowStyle Style;
};

// The window table, windows 0 to 32 in order. Window 0's size is the settings' size
// (at least 760 x 480); window 2's the detached code window's; window 20's and 31's
// depend on their contents and are given by their builders.
extern const WindowSpec WindowTable[33];
const WindowSpec* FindWindowSpec(int window); // nullptr outside 0 to 32

// The toolkit flags of a style. Every window but 0 is owned by window 0 (it stays above it,
// is minimised and closed with it) and opens centred over it, except the tool windows (T,
// TH) whose builder gives the place.
uint32_t WindowStyleFlags(WindowStyle style);

// Opens a window of the table with its title and style. width/height <= 0 take the
// table's size; x and y are used only by the tool window styles. Returns the window number
// or -1.
int OpenStyledWindow(int window, int width = 0, int height = 0, int x = 0, int y = 0);

// The layout's pixel sizes were made for a smaller font than this desktop may use. A
// gadget too narrow for its text grows to it; the window's gadgets that start at or right
// of its old right edge (on the rows it spans, or anywhere) move right by as much, and the
// window grows with them and to hold the gadget with the layout's margin.
void WidenForText(int gadget, bool sameRowsOnly = true);

// Start-up builders, in the order start-up calls them.
// Window 0, hidden, centred, inner size from the settings (at least 760 x 480). false
// when it cannot be opened.
bool BuildMainWindow();
// Containers 0, 2, 3 of window 0 with their gadgets, window 25 (board picture) with
// container 1, window 26 (Command and Breakpoints) with container 111 and the eight Break
// On rows, then splitters 6 and 4. Window 0 must exist.
void BuildMainWindowGadgets();
// Window 1 (console) with its toolbar 1, check boxes, output, input label and box. The
// console's own Part lays it out (LayoutConsoleWindow) and applies fonts and colours.
void BuildConsoleWindow();
// One tool window of those built at start-up (4 to 18) with its gadgets; nothing for
// other numbers or a window that exists already.
void BuildToolWindow(int window);
// The tool windows in start-up order: 4, 5, 6, 7, 8, 9, 18, 12, 13, 14, 16, 15, 17, 10, 11.
void BuildToolWindows();
// Window 2 (never shown) with its Dock button 20 and shortcuts.
void BuildCodeWindow();

// Shown flags of the windows whose show procedures live here (1 shown).
inline int I2cDevicesShown = 0;
inline int KeypadShown = 0;
inline int PicoDeviceShown = 0;
inline int Ds18b20Shown = 0;
inline int WifiSimShown = 0;

// Show procedures: 1 shows (restored when minimised, without taking the focus), 0 hides;
// each keeps its shown flag and calls UpdateMenuChecks. Nothing when the window does not
// exist.
void ShowI2cDevicesWindow(int show);
void ShowKeypadWindow(int show);
void ShowPicoDeviceWindow(int show);
void ShowDs18b20Window(int show);
void ShowWifiSimWindow(int show);

// Modules 1 to 12 (ModuleIndex): 1 when the module's window is shown; 0 outside 1 to 12.
int ModuleShown(int module);
// The console's and the Display window's shown flags, and the console's layout and show
// procedure, through ShellHookTable when set.
int ConsoleShownFlag();
int DisplayShownFlag();
void LayoutConsoleWindowNow();
void ShowConsoleWindowNow(int show, bool activate = true);
// The module key: ModulesTicked 1 to 12 then IsWebMiteBoard, as thirteen "0"/"1"
// characters. Ticks first every module whose window is shown.
Text ModuleKey();

// Calls into Parts whose owners are elsewhere and may not be linked in (the board
// picture, the Command window's Break On layout, the device windows' layouts...).
// An unset hook is skipped, or gives the default noted beside it.
struct ShellHooks {
    void (*DrawPicoPicture)() = nullptr;
    void (*LayoutCommandWindow)() = nullptr;
    void (*LayoutSerialTerminalWindow)() = nullptr;
    void (*LayoutI2cDevicesWindow)() = nullptr;
    void (*RefreshPicoDeviceWindow)() = nullptr;
    int (*WatchWindowShown)() = nullptr;           // default: window 32 is visible
    // Overrides of the console's and the display's own procedures and flags (used when
    // set; by default those of shell/console.h and display/display.h).
    void (*LayoutConsoleWindow)() = nullptr;
    void (*ShowConsoleWindow)(int show) = nullptr;
    int (*ConsoleShown)() = nullptr;
    void (*ShowDisplayWindow)(int show) = nullptr; // not called here; kept for start-up
    int (*DisplayWindowShown)() = nullptr;
    int (*IsWebMiteBoard)() = nullptr;             // default 0
    void (*UpdateRunButtons)() = nullptr;          // called at the end of BuildMainMenu
};
extern ShellHooks ShellHookTable;

} // namespace tav
