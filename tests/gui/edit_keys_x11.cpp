// Real key presses through the X server (the XTEST extension), for the edit keys' GUI test.
// Kept apart: the X11 headers' macros clash with GoogleTest's.
#include "xtest_display.h"
#include <X11/keysym.h>

// Moves the pointer to (x, y) (the key goes to the window under it when no window manager
// gives the focus) and presses Ctrl with a letter. false without the display or extension.
bool EditKeysPressCtrl(int x, int y, char letter) {
    Display *display = OpenXTestDisplay();
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, x, y, 0);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(display, KeySym(XK_a + (letter - 'A')));
    XTestFakeKeyEvent(display, control, True, 0);
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    XTestFakeKeyEvent(display, control, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
