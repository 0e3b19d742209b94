// The window toolkit: numbered windows and gadgets, one event queue, window timers, menus,
// toolbars, status bars, keyboard shortcuts, file drops, requesters, fonts and the code
// editor. Two back ends implement every call: platform/ui/wx (the real GUI) and
// platform/ui/headless (the same records in memory, for tests and basrun).
//
// Numbers: windows, gadgets, menus, toolbars, status bars and fonts are small integers chosen
// by the caller; pass UiAny to have the toolkit choose one (the number is returned). Gadget
// numbers are unique across all windows. Places and sizes are pixels; window places are the
// outer top-left corner on the screen, window sizes the inner size below the menu bar. A
// window's toolbar lies across the top of its inner area and its status bar across the
// bottom, and gadget places count from the top left of the inner area, so gadgets are placed
// below ToolBarHeight and above StatusBarHeight. Colours are 0xRRGGBB. Calls on a window,
// gadget or menu that does not exist do nothing and return 0, -1 or an empty value.
// Changes made by the program never send events; only the user's actions (and the Simulate
// calls below) do.
#pragma once
#include "core/text.h"
#include "platform/ui/image.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

constexpr int UiAny = -1;       // as a number: the toolkit chooses a free one

// Starts the toolkit before the first window (false when it cannot start, e.g. no display)
// and closes every window and the toolkit at the end.
bool InitToolkit(int& argc, char** argv);
void ShutdownToolkit();
constexpr int UiKeep = INT_MIN; // as a place or size: keep the current value

struct UiRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// ---------------------------------------------------------------------------------------
// Windows

enum WindowFlag : uint32_t {
    WindowTitleBar = 1u << 0,
    WindowSystemMenu = 1u << 1, // close box
    WindowMinimizeBox = 1u << 2,
    WindowMaximizeBox = 1u << 3,
    WindowSizeable = 1u << 4,
    WindowInvisible = 1u << 5,      // hidden when opened
    WindowScreenCentered = 1u << 6, // x and y are ignored
    WindowParentCentered = 1u << 7, // centred over its parent window; x and y are ignored
    WindowTool = 1u << 8,           // narrow title bar, no taskbar button
    WindowStayOnTop = 1u << 9,
    WindowNoActivate = 1u << 10, // shown without taking the focus (when not invisible)
    WindowBorderless = 1u << 11,
    // A dialog: while it is open it lies above every other window of ours, those kept on top
    // included (they keep their flag and are on top again once the last dialog closes). The
    // requesters below behave so too.
    WindowDialog = 1u << 12,
};

enum class WindowState { Normal, Minimized, Maximized };

// Opens a window. parent: the owning window (the window stays above it, is minimised and
// closed with it), or -1.
// Returns the window number, or -1 when it cannot be opened or the number is in use.
int OpenWindow(int window, int x, int y, int width, int height, const Text& title,
               uint32_t flags, int parent = -1);
void CloseWindow(int window); // frees its gadgets, menus, toolbars, status bars, timers
bool WindowExists(int window);
// hide false shows the window; activate false shows it without taking the focus.
void HideWindow(int window, bool hide, bool activate = true);
bool IsWindowVisible(int window);
void ResizeWindow(int window, int x, int y, int width, int height); // UiKeep keeps a value
int WindowX(int window);      // outer place on the screen
int WindowY(int window);
int WindowWidth(int window);  // inner size
int WindowHeight(int window);
int WindowOuterWidth(int window);
int WindowOuterHeight(int window);
void SetWindowTitle(int window, const Text& title);
Text GetWindowTitle(int window);
void ActivateWindow(int window);
int GetActiveWindow(); // -1 when none of ours is active
void DisableWindow(int window, bool disable);
bool IsWindowDisabled(int window);
void SetWindowState(int window, WindowState state);
WindowState GetWindowState(int window);
void SetWindowStayOnTop(int window, bool onTop);
bool GetWindowStayOnTop(int window);
// Smallest and largest inner size; UiKeep (or 0) leaves a side without a limit.
void SetWindowSizeLimits(int window, int minWidth, int minHeight, int maxWidth, int maxHeight);
void SetWindowColor(int window, int rgb); // background; -1 the system colour

// The monitors' rectangles, enumerated afresh at every call.
std::vector<UiRect> MonitorRects();
// The same monitors without the desktop's panels and docks (the room windows may take).
std::vector<UiRect> MonitorWorkAreas();

// Called with the window's number just before a hidden window becomes visible (shown,
// activated, or opened visible), so its owner can give it a place first; nullptr: none.
using WindowShowHook = std::function<void(int window)>;
void SetWindowShowHook(WindowShowHook hook);
// The toolkit's own failed internal checks (assertions) never stop Tavrino nor ask the
// user anything: each is written to standard error, kept in the list below and handed to
// the hook (on the main thread only; nullptr: none).
using ToolkitAssertionHook = std::function<void(const Text& what)>;
void SetToolkitAssertionHook(ToolkitAssertionHook hook);
// Every assertion of the toolkit seen since the process started, oldest first.
std::vector<Text> ToolkitAssertions();
// For the back ends: reports one (onMainThread false: only written and kept).
void ReportToolkitAssertion(const Text& what, bool onMainThread);
// The mouse on the screen, and whether its buttons are held.
int MouseScreenX();
int MouseScreenY();
bool IsLeftMouseButtonDown();
bool IsRightMouseButtonDown();
bool IsMiddleMouseButtonDown();
int DoubleClickTimeMs();

// ---------------------------------------------------------------------------------------
// Gadgets

enum class GadgetKind {
    Label,
    Button,      // GadgetToggle: stays pressed until clicked again (state 1 while pressed)
    CheckBox,    // state 0 / 1
    Option,      // radio button; options created one after another form a group
    Combo,       // drop-down list; GadgetEditable: the user may type into it
    TextField,   // one-line text box
    TextEditor,  // multi-line text; its items are its lines
    ListIcon,    // report list: columns with headers, whole-row selection
    ListView,    // plain list: one column, no header
    Canvas,      // drawing surface showing an Image; mouse events
    ImageView,   // picture view showing an Image
    Frame,       // titled box
    Container,   // groups gadgets (a parent for CreateGadget)
    Panel,       // tabs: each item is a page (a parent for CreateGadget with its page index)
    Splitter,    // two gadgets with a movable divider; state = divider position
    TrackBar,    // slider with a range
    Spin,        // number box with arrows, with a range
    ProgressBar, // with a range
    WebView,     // shows HTML text set by Tavrino; refuses every other navigation
    CodeEditor,  // the Scintilla editor (the Sci* calls below)
};

enum GadgetFlag : uint32_t {
    GadgetRightAlign = 1u << 0,    // label
    GadgetCenterAlign = 1u << 1,   // label
    GadgetBorder = 1u << 2,        // label with a sunken frame
    GadgetDefault = 1u << 3,       // the default button of its window
    GadgetToggle = 1u << 4,        // button
    GadgetEditable = 1u << 5,      // combo
    GadgetReadOnly = 1u << 6,      // field, text editor
    GadgetNumeric = 1u << 7,       // field: digits only
    GadgetWordWrap = 1u << 8,      // text editor
    GadgetGridLines = 1u << 9,     // list icon
    GadgetKeepSelection = 1u << 10, // lists: the selection stays visible without the focus
    GadgetVertical = 1u << 11,     // splitter: upright divider (first left, second right);
                                   // track bar: upright
    GadgetMultiSelect = 1u << 12,  // lists
    GadgetPassword = 1u << 13,     // field
};

// Where a new gadget goes: a window, or inside a container or panel page of that window.
struct GadgetParent {
    int Window = 0;
    int Gadget = -1; // a Container, Panel (with Page) or -1 for the window itself
    int Page = 0;
    GadgetParent(int window, int gadget = -1, int page = 0)
        : Window(window), Gadget(gadget), Page(page) {}
};

// Creates a gadget. text: the caption, first text or title. Ranges (track bar, spin,
// progress bar) start at 0 to 100; set them with SetGadgetRange. Returns the gadget number or
// -1 when the parent does not exist, the number is in use or the kind is a Splitter.
int CreateGadget(GadgetKind kind, int gadget, GadgetParent parent, int x, int y, int width,
                 int height, Text text = {}, uint32_t flags = 0);
// A splitter holding two existing gadgets of the same window (they move into it).
int CreateSplitterGadget(int gadget, GadgetParent parent, int x, int y, int width, int height,
                         int first, int second, uint32_t flags = 0);
void FreeGadget(int gadget);
bool GadgetExists(int gadget);
GadgetKind GetGadgetKind(int gadget);
int GadgetWindow(int gadget); // -1 when the gadget does not exist

// Text: caption of labels, buttons, check boxes, options and frames; contents of fields,
// text editors (lines joined with LF), editable combos (the typed text; a plain combo gives
// its chosen item's text); the HTML of a web view; the whole text of a code editor.
void SetGadgetText(int gadget, const Text& text);
Text GetGadgetText(int gadget);

// State: check box / option / toggle button 0 or 1; combo, list and plain list the chosen
// item index (-1 none); panel the current page; splitter the divider position; track bar,
// spin and progress bar the value (kept within the range).
void SetGadgetState(int gadget, int state);
int GetGadgetState(int gadget);
void SetGadgetRange(int gadget, int minimum, int maximum);
int GetGadgetMinimum(int gadget);
int GetGadgetMaximum(int gadget);

// Items: combo entries, list rows (columns separated by LF in text), plain list rows, panel
// pages, text editor lines. position -1 appends. Returns the new item's index or -1.
int AddGadgetItem(int gadget, int position, Text text);
void RemoveGadgetItem(int gadget, int item);
void ClearGadgetItems(int gadget);
int CountGadgetItems(int gadget);
Text GetGadgetItemText(int gadget, int item, int column = 0);
void SetGadgetItemText(int gadget, int item, const Text& text, int column = 0);
enum GadgetItemStateBit : int { ItemSelected = 1, ItemChecked = 2 };
void SetGadgetItemState(int gadget, int item, int state); // ItemSelected bits
int GetGadgetItemState(int gadget, int item);
void SetGadgetItemData(int gadget, int item, int64_t data);
int64_t GetGadgetItemData(int gadget, int item);
enum class ColorRole { Front, Back };
void SetGadgetItemColor(int gadget, int item, ColorRole role, int rgb, int column = -1);
int GetGadgetItemColor(int gadget, int item, ColorRole role, int column = -1); // -1 default

// Columns of a report list.
void AddGadgetColumn(int gadget, int position, const Text& title, int width);
void RemoveGadgetColumn(int gadget, int column);
int CountGadgetColumns(int gadget);
Text GetGadgetColumnTitle(int gadget, int column);
void SetGadgetColumnWidth(int gadget, int column, int width);
int GetGadgetColumnWidth(int gadget, int column);

void DisableGadget(int gadget, bool disable);
bool IsGadgetDisabled(int gadget);
void HideGadget(int gadget, bool hide);
bool IsGadgetHidden(int gadget);
void ResizeGadget(int gadget, int x, int y, int width, int height); // UiKeep keeps a value
int GadgetX(int gadget); // inside its parent
int GadgetY(int gadget);
int GadgetWidth(int gadget);
int GadgetHeight(int gadget);
UiRect GadgetScreenRect(int gadget);
// The width a label, button, check box, option, combo box or one-column list needs to show
// its whole text (a combo box or list: its widest item) in its font; 0 for the other kinds.
int GadgetNeededWidth(int gadget);
void SetGadgetFont(int gadget, int font); // -1: the default font
int GetGadgetFont(int gadget);
void SetGadgetColor(int gadget, ColorRole role, int rgb); // -1: the system colour
int GetGadgetColor(int gadget, ColorRole role);
void SetGadgetToolTip(int gadget, Text tip);
Text GetGadgetToolTip(int gadget);
void SetActiveGadget(int gadget); // gives it the keyboard focus (and activates its window)
int GetActiveGadget();             // the gadget with the keyboard focus, -1 none
// True while the left button went down on the gadget and is still held (a drag in it), or
// while the program holds the mouse for it (SetGadgetMouseCapture).
bool GadgetHasMouseCapture(int gadget);
// The program takes the mouse for a gadget (a drag it runs itself): until released, the
// mouse's moves reach the gadget as MouseMove events (X, Y inside the gadget, also outside
// its edges) and are not handled by the gadget itself; the left button going up (or the
// system taking the mouse away) sends LeftButtonUp and ends the capture.
void SetGadgetMouseCapture(int gadget, bool capture);

// Report and plain lists: the row shown at the top (0 when empty), and scrolling the least
// that brings a row into view; a list rebuilt whole keeps its place with the two.
int GetListTopItem(int gadget);
void EnsureListItemVisible(int gadget, int item);

// The mouse pointer while it is over a gadget.
enum class GadgetCursor { Default, SizeLeftRight };
void SetGadgetCursor(int gadget, GadgetCursor cursor);
GadgetCursor GetGadgetCursor(int gadget);

// Canvas and image gadgets show a picture at their top left (clipped to the gadget).
void SetGadgetImage(int gadget, const Image& image);
Image GetGadgetImage(int gadget);
// A picture made only when something needs its pixels: the GUI makes it at once to show
// it; the headless back end, which shows nothing, makes it when the picture is read
// (GetGadgetImage, CaptureWindowImage). The maker must hold everything it draws from.
using ImageMaker = std::function<Image()>;
void SetGadgetImageLater(int gadget, ImageMaker make);

// Text editor gadgets: selection in characters from the start of the text (lines joined
// with LF); start == end means no selection. Adding a line at the end moves the caret there;
// a caller that keeps the user's selection puts it back afterwards.
void GetTextSelection(int gadget, int& start, int& end);
void SetTextSelection(int gadget, int start, int end);
Text GetSelectedText(int gadget);
void ScrollTextToEnd(int gadget); // caret to the end, view scrolled to it
void SetTextWordWrap(int gadget, bool wrap);
bool GetTextWordWrap(int gadget);
void SetTextReadOnly(int gadget, bool readOnly); // text field or text editor
bool GetTextReadOnly(int gadget);
void CopyTextSelection(int gadget); // text field or text editor: selection to the clipboard

// Web view: the page is HTML text from Tavrino, served from memory under a tavrino: address
// of its own as a document whose first element is a content-security policy
// (platform/ui/web_view_page.h): no script runs and no sub-resource loads from anywhere. The
// base tag of the HTML decides where relative links point. Every other navigation (a link,
// a form, a refresh, a new window; "about:" addresses aside) is refused and reported as a
// WebNavigate event with the address in Data.
void SetWebViewHtml(int gadget, const Text& html);
Text GetWebViewHtml(int gadget);

// ---------------------------------------------------------------------------------------
// Fonts

enum FontStyle : int { FontBold = 256, FontItalic = 512 };
int LoadFont(int font, const Text& name, int size, int style = 0); // number or -1
void FreeFont(int font);
bool FontExists(int font);
struct TextSize {
    int Width = 0, Height = 0;
};
// The size of a text drawn in a font (-1: the default font), for measuring cells and lines.
TextSize MeasureText(int font, const Text& text);

// ---------------------------------------------------------------------------------------
// Menus (menu bars and pop-up menus share one number space) and keyboard shortcuts.
// Menu items, toolbar buttons and shortcuts send Menu events carrying their id.

bool CreateMenu(int menu, int window); // the menu bar of a window (replaces its old one)
// A menu bar whose titles and items fill puts in (MenuTitle, MenuItem...): the GUI runs it
// at once to show the bar; the headless back end, which shows none, runs it when something
// first asks about the menu's items or adds to it (state changes made before wait for it and
// follow in order). fill reads the state of the moment it runs.
bool CreateMenuLater(int menu, int window, std::function<void()> fill);
bool CreatePopupMenu(int menu);
void FreeMenu(int menu);
bool MenuExists(int menu);
void MenuTitle(int menu, const Text& title);   // starts a new title of a menu bar
// text may hold "\t" + shortcut text, which also works as a key while the menu's window is
// active; Ctrl+X, C, V, A, Z and Y only while a code editor has the keyboard focus (elsewhere
// the focused control keeps them for its own cut, copy, paste ... or ignores them).
void MenuItem(int menu, int id, Text text);
void MenuBar(int menu);                         // a separator
void OpenSubMenu(int menu, const Text& text);
void CloseSubMenu(int menu);
void SetMenuItemState(int menu, int id, bool checked);
bool GetMenuItemState(int menu, int id);
void DisableMenuItem(int menu, int id, bool disable);
bool IsMenuItemDisabled(int menu, int id);
void SetMenuItemText(int menu, int id, const Text& text);
Text GetMenuItemText(int menu, int id); // empty when the menu holds no such item
bool HasMenuItem(int menu, int id);
// Pops a pop-up menu up at a screen point (UiKeep: at the mouse), owned by a window.
void DisplayPopupMenu(int menu, int window, int screenX = UiKeep, int screenY = UiKeep);

// Keys for shortcuts: a key code with modifier bits.
enum Key : int {
    KeyShift = 0x10000,
    KeyControl = 0x20000,
    KeyAlt = 0x40000,
    KeyBack = 8,
    KeyTab = 9,
    KeyReturn = 13,
    KeyEscape = 27,
    KeySpace = 32,
    // '0'..'9' and 'A'..'Z' are their ASCII codes
    KeyLeft = 0x100,
    KeyUp,
    KeyRight,
    KeyDown,
    KeyInsert,
    KeyDelete,
    KeyHome,
    KeyEnd,
    KeyPageUp,
    KeyPageDown,
    KeyF1 = 0x111,
    KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10, KeyF11, KeyF12,
};
// A shortcut works while its window is active and wins over the focused gadget.
void AddKeyboardShortcut(int window, int key, int id);
void RemoveKeyboardShortcut(int window, int key); // key -1 removes all of the window's
int GetKeyboardShortcut(int window, int key);      // its id, or -1
// The shortcut key of window then takes gadget's text at the press: its Menu event carries
// the text (Data, with Gadget set to gadget) and the gadget is emptied at once, so keys
// typed before the event is handled begin a new text instead of joining the one taken.
void SetShortcutTakesText(int window, int key, int gadget);

// ---------------------------------------------------------------------------------------
// Toolbars and status bars

bool CreateToolBar(int toolbar, int window, int iconSize = 24); // icons with text under them
void FreeToolBar(int toolbar);
bool ToolBarExists(int toolbar);
enum ToolBarButtonMode : int { ToolBarNormal = 0, ToolBarToggle = 1 };
void ToolBarButton(int toolbar, int id, const Image& icon, const Text& text, int mode = 0);
// The same with the icon made only when it is shown (never on the headless back end).
void ToolBarButton(int toolbar, int id, ImageMaker icon, const Text& text, int mode = 0);
void ToolBarSeparator(int toolbar);
void ToolBarToolTip(int toolbar, int id, const Text& tip);
Text GetToolBarToolTip(int toolbar, int id);
void SetToolBarButtonState(int toolbar, int id, bool pressed);
bool GetToolBarButtonState(int toolbar, int id);
void DisableToolBarButton(int toolbar, int id, bool disable);
bool IsToolBarButtonDisabled(int toolbar, int id);
void SetToolBarButtonText(int toolbar, int id, const Text& text);
Text GetToolBarButtonText(int toolbar, int id);
// Keeps the button as wide as widestText needs, whatever text it shows later.
bool FixToolBarButtonWidth(int toolbar, int id, const Text& widestText);
int ToolBarHeight(int toolbar);
// Where a button is on the screen; width 0 when it is not shown (it did not fit and went
// behind the toolbar's overflow arrow, or the window is hidden).
UiRect ToolBarButtonScreenRect(int toolbar, int id);

bool CreateStatusBar(int bar, int window);
void FreeStatusBar(int bar);
void AddStatusBarField(int bar, int width); // width -1: takes the rest
// A field too narrow for its text shows it cut; its tooltip shows it whole.
void StatusBarText(int bar, int field, const Text& text);
// A field text worked out only when something needs it: the GUI makes it at once to show
// it; the headless back end, which shows nothing, makes it when the field is read
// (GetStatusBarText). A later StatusBarText or StatusBarTextLater replaces it unmade.
using TextMaker = std::function<Text()>;
void StatusBarTextLater(int bar, int field, TextMaker make);
Text GetStatusBarText(int bar, int field);
int StatusBarHeight(int bar);

// ---------------------------------------------------------------------------------------
// Timers, drops, clipboard

// A Timer event every ms milliseconds; at most one tick of a timer waits in the queue.
void AddWindowTimer(int window, int timer, int ms);
void RemoveWindowTimer(int window, int timer);
void EnableWindowDrop(int window, bool enable); // files dropped on the window
void EnableGadgetDrop(int gadget, bool enable);
void SetClipboardText(const Text& text);
Text GetClipboardText();

// ---------------------------------------------------------------------------------------
// Requesters (modal). Patterns: "Label|*.ext;*.ext2|Label|*.*". Each opens in the folder of
// path when that folder exists, else in the last folder a requester gave, else in the
// documents folder. The save requester never asks about an existing file itself.

Text OpenFileRequester(const Text& title, const Text& path, const Text& pattern,
                       int patternIndex = 0);
// The same with several files allowed: the chosen paths in the requester's order; none
// when cancelled.
std::vector<Text> OpenFilesRequester(const Text& title, const Text& path, const Text& pattern);
// chosenPattern (when given) receives the index of the filter chosen in the requester.
Text SaveFileRequester(const Text& title, const Text& path, const Text& pattern,
                       int patternIndex = 0, int* chosenPattern = nullptr);
Text PathRequester(const Text& title, const Text& path); // "" when cancelled
int ColorRequester(int rgb = 0);                         // -1 when cancelled
struct FontChoice {
    Text Name;
    int Size = 10;
    int Style = 0; // FontBold, FontItalic
};
bool FontRequester(FontChoice& font); // true when confirmed (font holds the choice)
// true when confirmed; value holds the default at the call and the answer after it.
bool InputRequester(const Text& title, const Text& message, Text& value);
// The platform's own message box (used only when a window of ours cannot be opened).
// flags & 7: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No. Returns 1 OK, 2 Cancel, 6 Yes,
// 7 No.
int SystemMessageBox(const Text& title, const Text& text, int flags);
// Opens folder in the desktop's file manager (no shell between: the path is one argument).
// false when no file manager could be started.
bool ShowFolderInFileManager(const Text& folder);

enum class RequesterKind { OpenFile, SaveFile, Path, Color, Font, Input, MessageBox };
struct RequesterAnswer {
    RequesterKind Kind = RequesterKind::OpenFile;
    bool Cancel = false;
    Text Value;         // path (several paths one per line), input text, font name
    int Number = 0;     // colour, font size, message box result, save filter index
    int Style = 0;      // font style
};
// Tests: the next requester of that kind returns this answer without being shown.
void QueueRequesterAnswer(const RequesterAnswer& answer);
// A queued answer's paths, one per line (OpenFilesRequester).
std::vector<Text> SplitRequesterPaths(const Text& value);

// ---------------------------------------------------------------------------------------
// Events

enum class EventKind {
    None,
    Close,      // the user asked to close a window; it stays open until closed or hidden
    Timer,
    Size,       // inner size changed
    Move,
    Activate,
    Deactivate,
    Menu,       // menu item, toolbar button or keyboard shortcut: MenuId
    Gadget,     // Gadget with Type
    Drop,       // files dropped: Data holds their full paths separated by LF
    Editor,     // a code editor notification (when the gadget has no callback): Editor
    WebNavigate, // a refused navigation of a web view: Data holds the address
    Quit         // the system asks the program to end (SIGTERM, SIGINT): no question asked
};

enum class EventType {
    None,
    LeftClick,
    RightClick,
    LeftDoubleClick,
    Change,
    Focus,
    LostFocus,
    MouseEnter,
    MouseLeave,
    MouseMove,
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MouseWheel,
};

enum class EditorNote {
    None,
    StyleNeeded,  // Position: style up to here
    Modified,     // Position, Length, LinesAdded, ModificationType (SciMod bits)
    CharAdded,    // Character
    UpdateUi,
    MarginClick,  // Margin, Position, Modifiers (Key modifier bits)
    DwellStart,   // Position (-1 when not over text), X, Y
    DwellEnd,
    SavePointReached,
    SavePointLeft,
    Zoom,
};

struct EditorNotification {
    EditorNote Code = EditorNote::None;
    int Position = 0;
    int Length = 0;
    int LinesAdded = 0;
    int ModificationType = 0;
    int Character = 0;
    int Margin = 0;
    int Modifiers = 0;
    int X = 0, Y = 0;
};

struct WindowEvent {
    EventKind Kind = EventKind::None;
    int Window = -1;
    int Gadget = -1;
    int MenuId = -1;
    EventType Type = EventType::None;
    int Timer = -1;
    int X = 0, Y = 0; // canvas mouse position; wheel: Y holds the steps
    Text Data;
    EditorNotification Editor;
};

// One event: timeoutMs -1 waits until one comes, 0 only takes a waiting one, else waits at
// most that long. Returns an event of kind None when none came. Safe to call from nested
// loops. The queue holds at most one tick per timer and one Size and one Move per window.
WindowEvent WaitWindowEvent(int timeoutMs);
// The last event WaitWindowEvent returned (at any nesting level).
const WindowEvent& CurrentEvent();
// Puts an event at the end of the queue (the same coalescing applies).
void PostEvent(const WindowEvent& event);
// Makes a gadget act as if the user clicked it (toggles and check boxes change state), so
// its event comes through the same path as a real click.
void SimulateGadgetClick(int gadget);
// Makes a window act as if the user clicked its close box.
void SimulateCloseRequest(int window);
// Makes a gadget act as if the user typed text into it at the caret: a code editor sends
// Modified and CharAdded for each character (LF becomes the editor's line end), a field or
// text editor a Change event.
void SimulateTyping(int gadget, const Text& text);
// Makes a web view go to an address as a link in its page would (through the same check:
// anything but its own page and "about:" is refused and reported). Returns false when there
// is no web view.
bool SimulateWebNavigation(int gadget, const Text& url);
// Makes a window act as if the user pressed a key in it: a shortcut of the window sends its
// Menu event. Returns true when a shortcut took the key.
bool SimulateKeyPress(int window, int key);
// Drops every queued event (the toolkit's own queue is left as it is).
void FlushEvents();
// Paints every shown window now with what its gadgets hold, as the toolkit would once
// idle, without handing out any event: before a loop of one window (a message dialog)
// keeps the others waiting.
void DrawWindowsNow();

// A picture of the window's inner area as it is shown.
Image CaptureWindowImage(int window);

// ---------------------------------------------------------------------------------------
// Code editor (Scintilla). Text is UTF-8; positions and lengths are byte offsets; lines count
// from 0. The control styles nothing itself: the program styles its text (StyleNeeded).

// Notifications go to the callback at once while it is set (so flags the program holds
// around its own edits are still set); otherwise they become Editor events.
using EditorCallback = std::function<void(int gadget, const EditorNotification&)>;
void SetEditorCallback(int gadget, EditorCallback callback);

enum SciConst : int {
    // marker symbols
    SciMarkCircle = 0,
    SciMarkRoundRect = 1,
    SciMarkArrow = 2,
    SciMarkSmallRect = 3,
    SciMarkShortArrow = 4,
    SciMarkEmpty = 5,
    SciMarkArrowDown = 6,
    SciMarkMinus = 7,
    SciMarkPlus = 8,
    SciMarkVLine = 9,
    SciMarkLCorner = 10,
    SciMarkTCorner = 11,
    SciMarkBoxPlus = 12,
    SciMarkBoxPlusConnected = 13,
    SciMarkBoxMinus = 14,
    SciMarkBoxMinusConnected = 15,
    SciMarkBackground = 22,
    SciMarkFullRect = 26,
    SciMarkCharacter = 10000, // + the character code
    // fold marker numbers
    SciMarkNumFolderEnd = 25,
    SciMarkNumFolderOpenMid = 26,
    SciMarkNumFolderMidTail = 27,
    SciMarkNumFolderTail = 28,
    SciMarkNumFolderSub = 29,
    SciMarkNumFolder = 30,
    SciMarkNumFolderOpen = 31,
    // indicator styles
    SciIndicPlain = 0,
    SciIndicSquiggle = 1,
    SciIndicBox = 6,
    SciIndicRoundBox = 7,
    SciIndicStraightBox = 8,
    SciIndicFullBox = 16,
    // margin types
    SciMarginSymbol = 0,
    SciMarginNumber = 1,
    // special styles
    SciStyleDefault = 32,
    SciStyleLineNumber = 33,
    SciStyleBraceLight = 34,
    SciStyleIndentGuide = 37,
    SciStyleCallTip = 38,
    // fold levels
    SciFoldLevelBase = 0x400,
    SciFoldLevelWhiteFlag = 0x1000,
    SciFoldLevelHeaderFlag = 0x2000,
    SciFoldLevelNumberMask = 0x0FFF,
    SciFoldFlagLineAfterContracted = 16,
    SciFoldActionContract = 0,
    SciFoldActionExpand = 1,
    SciFoldActionToggle = 2,
    SciAutomaticFoldShow = 1,
    SciAutomaticFoldClick = 2,
    SciAutomaticFoldChange = 4,
    // modification bits of Modified notifications
    SciModInsertText = 0x1,
    SciModDeleteText = 0x2,
    SciModChangeStyle = 0x4,
    SciModChangeFold = 0x8,
    SciPerformedUser = 0x10,
    SciPerformedUndo = 0x20,
    SciPerformedRedo = 0x40,
    SciModChangeMarker = 0x200,
    SciModBeforeInsert = 0x400,
    SciModBeforeDelete = 0x800,
    // wrapping, indentation guides, case
    SciWrapNone = 0,
    SciWrapWord = 1,
    SciWrapChar = 2,
    SciWrapVisualFlagEnd = 1,
    SciWrapVisualFlagStart = 2,
    SciWrapVisualFlagMargin = 4,
    SciWrapIndentFixed = 0,
    SciWrapIndentSame = 1,
    SciWrapIndentIndent = 2,
    SciIvNone = 0,
    SciIvReal = 1,
    SciIvLookForward = 2,
    SciIvLookBoth = 3,
    SciCaseMixed = 0,
    SciCaseUpper = 1,
    SciCaseLower = 2,
    // search flags
    SciFindWholeWord = 2,
    SciFindMatchCase = 4,
    SciFindWordStart = 0x00100000,
    // line end modes
    SciEolCrLf = 0,
    SciEolCr = 1,
    SciEolLf = 2,
};

constexpr uint32_t SciMaskFolders = 0xFE000000u;

// Text
void SciSetText(int gadget, std::string_view utf8);
std::string SciGetText(int gadget);
int SciGetLength(int gadget);
std::string SciGetTextRange(int gadget, int start, int end);
int SciGetCharAt(int gadget, int pos); // the byte (0 to 255), 0 outside the text
void SciInsertText(int gadget, int pos, std::string_view utf8); // pos -1: at the caret
void SciAppendText(int gadget, std::string_view utf8);
void SciDeleteRange(int gadget, int pos, int length);
void SciReplaceSelection(int gadget, std::string_view utf8);
void SciClearAll(int gadget);
// Read-only refuses the program's own changes too (SetText, InsertText ...), as Scintilla
// does: lift it around them.
void SciSetReadOnly(int gadget, bool readOnly);
bool SciGetReadOnly(int gadget);
void SciSetEolMode(int gadget, int mode);
int SciGetEolMode(int gadget);

// Lines
int SciGetLineCount(int gadget);
int SciLineFromPosition(int gadget, int pos);
int SciPositionFromLine(int gadget, int line); // -1 beyond the last line
int SciGetLineEndPosition(int gadget, int line); // before the line end characters
int SciLineLength(int gadget, int line);         // with the line end characters
std::string SciGetLine(int gadget, int line);    // with the line end characters
int SciGetLineIndentation(int gadget, int line); // columns
int SciGetLineIndentPosition(int gadget, int line);
int SciGetColumn(int gadget, int pos);
int SciWordStartPosition(int gadget, int pos, bool onlyWordCharacters);
int SciWordEndPosition(int gadget, int pos, bool onlyWordCharacters);

// Caret, selection and view
int SciGetCurrentPos(int gadget);
int SciGetAnchor(int gadget);
void SciSetSelection(int gadget, int anchor, int caret);
int SciGetSelectionStart(int gadget);
int SciGetSelectionEnd(int gadget);
std::string SciGetSelectedText(int gadget);
void SciSelectAll(int gadget);
void SciGotoPos(int gadget, int pos); // caret there, no selection, scrolled into view
void SciGotoLine(int gadget, int line);
void SciScrollCaret(int gadget);
void SciEnsureVisible(int gadget, int line);
int SciGetFirstVisibleLine(int gadget);
void SciSetFirstVisibleLine(int gadget, int line);
int SciLinesOnScreen(int gadget);
int SciPositionFromPoint(int gadget, int x, int y); // nearest position; -1 outside text
// The text line shown at the client y (folded and wrapped lines counted as shown); above or
// below the view, the line that would show there; clamped to the text's lines.
int SciLineFromPoint(int gadget, int y);
int SciPointXFromPosition(int gadget, int pos);
int SciPointYFromPosition(int gadget, int pos);
int SciTextHeight(int gadget, int line);
int SciTextWidth(int gadget, int style, std::string_view utf8);
void SciSetZoom(int gadget, int zoom);
int SciGetZoom(int gadget);
void SciSetMouseDwellTime(int gadget, int ms);
int SciGetMouseDwellTime(int gadget);
// off: a right click (or the menu key) is a RightClick gadget event with X, Y the mouse
// inside the gadget, or -1, -1 when it came from the keyboard.
void SciUsePopup(int gadget, bool use);

// Editing settings
void SciSetTabWidth(int gadget, int width);
int SciGetTabWidth(int gadget);
void SciSetIndent(int gadget, int width);
void SciSetUseTabs(int gadget, bool useTabs);
void SciSetTabIndents(int gadget, bool on);
void SciSetBackspaceUnindents(int gadget, bool on);
void SciSetIndentationGuides(int gadget, int mode);
int SciGetIndentationGuides(int gadget);
void SciSetWrapMode(int gadget, int mode);
int SciGetWrapMode(int gadget);
void SciSetWrapVisualFlags(int gadget, int flags);
void SciSetWrapIndentMode(int gadget, int mode);
void SciSetWrapStartIndent(int gadget, int indent);
void SciSetCaretFore(int gadget, int rgb);
void SciSetSelBack(int gadget, bool use, int rgb);

// Styles
struct SciStyle {
    int Fore = 0;
    int Back = 0xFFFFFF;
    bool Bold = false;
    bool Italic = false;
    Text Font;
    int Size = 10;
    int Case = SciCaseMixed;
};
void SciStyleSetFore(int gadget, int style, int rgb);
void SciStyleSetBack(int gadget, int style, int rgb);
void SciStyleSetBold(int gadget, int style, bool bold);
void SciStyleSetItalic(int gadget, int style, bool italic);
void SciStyleSetFont(int gadget, int style, const Text& name);
void SciStyleSetSize(int gadget, int style, int size);
void SciStyleSetCase(int gadget, int style, int caseMode);
void SciStyleClearAll(int gadget); // every style becomes a copy of SciStyleDefault
SciStyle SciGetStyle(int gadget, int style);
void SciStartStyling(int gadget, int pos);
void SciSetStyling(int gadget, int length, int style);
int SciGetStyleAt(int gadget, int pos);
int SciGetEndStyled(int gadget);

// Margins
void SciSetMarginType(int gadget, int margin, int type);
void SciSetMarginWidth(int gadget, int margin, int width);
int SciGetMarginWidth(int gadget, int margin);
void SciSetMarginMask(int gadget, int margin, uint32_t mask);
void SciSetMarginSensitive(int gadget, int margin, bool sensitive);

// Markers (0 to 31); they move with their lines as text is edited.
void SciMarkerDefine(int gadget, int marker, int symbol);
void SciMarkerSetFore(int gadget, int marker, int rgb);
void SciMarkerSetBack(int gadget, int marker, int rgb);
int SciMarkerAdd(int gadget, int line, int marker); // a handle, -1 on failure
void SciMarkerDelete(int gadget, int line, int marker); // marker -1: all of the line's
void SciMarkerDeleteAll(int gadget, int marker);       // marker -1: every marker
uint32_t SciMarkerGet(int gadget, int line);            // bit n = marker n
int SciMarkerNext(int gadget, int lineStart, uint32_t mask); // -1 when none
int SciMarkerPrevious(int gadget, int lineStart, uint32_t mask);

// Indicators (0 to 31)
void SciIndicSetStyle(int gadget, int indicator, int style);
void SciIndicSetFore(int gadget, int indicator, int rgb);
void SciIndicSetAlpha(int gadget, int indicator, int alpha);
void SciIndicSetOutlineAlpha(int gadget, int indicator, int alpha);
void SciIndicSetUnder(int gadget, int indicator, bool under);
void SciSetIndicatorCurrent(int gadget, int indicator);
void SciIndicatorFillRange(int gadget, int pos, int length);
void SciIndicatorClearRange(int gadget, int pos, int length);
int SciIndicatorValueAt(int gadget, int indicator, int pos); // 1 or 0
int SciIndicatorEnd(int gadget, int indicator, int pos);     // end of the run holding pos

// Folding
void SciSetFoldLevel(int gadget, int line, int level);
int SciGetFoldLevel(int gadget, int line);
void SciSetFoldFlags(int gadget, int flags);
void SciSetAutomaticFold(int gadget, int flags);
void SciFoldAll(int gadget, int action);
bool SciGetLineVisible(int gadget, int line);
void SciSetFoldMarginColour(int gadget, int rgb);

// Undo
void SciBeginUndoAction(int gadget);
void SciEndUndoAction(int gadget);
void SciUndo(int gadget);
void SciRedo(int gadget);
bool SciCanUndo(int gadget);
bool SciCanRedo(int gadget);
void SciEmptyUndoBuffer(int gadget);
void SciSetSavePoint(int gadget);
bool SciGetModify(int gadget);

// Clipboard
void SciCut(int gadget);
void SciCopy(int gadget);
void SciPaste(int gadget);
bool SciCanPaste(int gadget);

// Search in the target range
void SciSetTargetStart(int gadget, int pos);
void SciSetTargetEnd(int gadget, int pos);
int SciGetTargetStart(int gadget);
int SciGetTargetEnd(int gadget);
void SciSetSearchFlags(int gadget, int flags);
int SciSearchInTarget(int gadget, std::string_view utf8); // match start (target set), or -1
int SciReplaceTarget(int gadget, std::string_view utf8);  // length of the replacement

// Call tips
void SciCallTipShow(int gadget, int pos, std::string_view utf8);
void SciCallTipCancel(int gadget);
bool SciCallTipActive(int gadget);
std::string SciCallTipText(int gadget); // the tip shown, "" when none
void SciCallTipSetFore(int gadget, int rgb);
void SciCallTipSetBack(int gadget, int rgb);

} // namespace tav
