// What a user's mouse and keyboard, a window manager and the screen do, through the X
// server (the XTEST extension for the input), for the GUI tests that need the real thing.
// Every call works on the display $DISPLAY names at the time of the call. The X11 headers
// stay in x11_helpers.cpp: their macros clash with GoogleTest's. Keys are X key symbols
// (<X11/keysym.h> holds only their numbers and may be included anywhere).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Processes: a screen and a window manager of the test's own.

// Starts an X server with one screen of width x height; its pid (its display name in
// display), -1 when it could not start.
long StartScreen(int width, int height, std::string& display);
// Starts openbox when no window manager runs on the display; its pid, 0 when one ran
// already, -1 when none could be started.
long StartWindowManager();
// Ends a process started here (SIGTERM) and waits for it; nothing for a pid <= 0.
void StopProcess(long pid);
// Ends the process when the scope ends, also when a failed check leaves the test early.
struct StopProcessAtExit {
  long pid;
  ~StopProcessAtExit() { StopProcess(pid); }
};

// ---- Top-level windows, found by their title: exactly, or starting so.

// The number of viewable windows whose title starts with prefix.
int CountVisibleWindowsTitled(const char* prefix);
// The whole title of the first viewable window whose title starts with prefix; "" when
// there is none.
std::string WindowTitleStarting(const char* prefix);
// The screen rectangle of the first viewable window whose title starts with prefix,
// without the frame the window manager puts round it; false when there is none.
bool WindowRectTitled(const char* prefix, int& x, int& y, int& w, int& h);
// The same with the frame (title bar and borders) included.
bool FrameRectOf(const char* title, bool exact, int& x, int& y, int& w, int& h);
// The place of the window in the window manager's stacking order (0 the lowest), -1 when
// it is not managed.
int StackPlaceOf(const char* title, bool exact);
// Makes the window the active one, as the window manager does for a click.
bool ActivateTitled(const char* title, bool exact);
// Asks every window whose title starts with prefix to close (its close box).
void CloseWindowsTitled(const char* prefix);
// Waits up to timeoutMs for a window of process pid whose title starts with prefix, then
// presses its close box. false when no such window appeared.
bool SendCloseToWindowTitled(long pid, const char* prefix, int timeoutMs);
// True when the keyboard focus is in a window whose title starts with prefix (keys typed
// now go to it).
bool HasInputFocusTitled(const char* prefix);
// The whole title of the window that holds the keyboard focus (the nearest titled one up
// the tree from it); "" when none has it.
std::string InputFocusTitle();
// The title of the window a click at the screen point (x, y) would reach (the topmost
// shown there); "" when none there has a title.
std::string TopWindowTitleAt(int x, int y);
// A point of the screen rectangle (x, y, width, height) where the topmost shown window is
// the one titled title (exactly, or starting so), so that a click there reaches it: of a
// grid of points, the one nearest the rectangle's centre. false when other windows cover
// every one.
bool UncoveredPointIn(const char* title, bool exact, int x, int y, int width, int height,
                      int& px, int& py);
// True when a pop-up menu (of a menu bar, or a context menu) is open on the screen.
bool MenuShown();
// The screen rectangle of the topmost pop-up menu open on the screen; false when none is.
bool ShownMenuRect(int& x, int& y, int& width, int& height);
// True when a tooltip is shown on the screen.
bool TooltipShown();

// ---- Mouse and keyboard. false when there is no display with the XTEST extension.

bool MovePointer(int x, int y);
// Moves the pointer to the middle of the screen, where the X server starts it.
bool CentrePointer();
// Moves the pointer to (x, y) and presses (down) or lets go of a button there (1 left,
// 3 right).
bool MouseButtonAt(int x, int y, bool down, int button = 1);
// Moves the pointer to (x, y) and clicks a button there; returns once the server has let
// the button go (a window manager may hold the click until it has given the focus).
bool ClickScreen(int x, int y, int button = 1);
// Presses the keys in order and lets them go in the opposite order (a chord such as
// Control + K); the keys go to the window with the focus.
bool PressChord(const std::vector<unsigned long>& keysyms);
// Presses (down) or lets go of one key; false too when the keyboard has no such key.
bool KeyUpDown(unsigned long keysym, bool down);

// ---- The screen.

// The screen's pixels in a rectangle as 0xRRGGBB, row by row, straight from the server (no
// window is asked to draw first); empty when the rectangle is not on the screen.
std::vector<uint32_t> ScreenPixels(int x, int y, int width, int height);
// Drags files from a window of our own onto the screen point (x, y) as a file manager does
// (the XDND protocol): it offers the files as a file list (text/uri-list) and as plain
// text, both holding their file:// addresses. true when the target took the drop.
bool DropFilesAt(int x, int y, const std::vector<std::string>& paths, int timeoutMs);

// ---- Window states, as the window manager keeps them; the windows are found among those it
// manages (shown or minimised).

// True when the window manager keeps the window maximised both ways.
bool IsMaximisedTitled(const char* title, bool exact);
// True when the window manager keeps the window minimised (iconic).
bool IsMinimisedTitled(const char* title, bool exact);
// Asks the window manager to maximise the window, or to make a maximised one normal again.
bool SetMaximisedTitled(const char* title, bool exact, bool maximised);
// Asks the window manager to minimise the window, as its minimise box does.
bool MinimiseTitled(const char* title, bool exact);
// Asks the window manager to bring a window back from minimised and make it active, as a
// click on its taskbar button does.
bool RestoreTitled(const char* title, bool exact);
// Asks the window manager to give the window this inner size, as a user's drag of its
// corner does; the window manager keeps to the window's size limits.
bool ResizeTitled(const char* title, bool exact, int width, int height);
// The title of the window the window manager keeps active; "" when none.
std::string ActiveWindowTitle();
