// A real mouse click through the X server (the XTEST extension), for the board picture's
// GUI test. Kept apart: the X11 headers' macros clash with GoogleTest's.
#include "xtest_display.h"

// Moves the pointer to (x, y) on the screen and presses and releases the button there
// (1 left, 3 right). false when the display or the extension is missing.
bool PinsTestClickScreenAt(int x, int y, int button) {
  Display* display = OpenXTestDisplay();
  if (!display)
    return false;
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XSync(display, False);
  XTestFakeButtonEvent(display, unsigned(button), True, 0);
  XTestFakeButtonEvent(display, unsigned(button), False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Moves the pointer without clicking.
bool PinsTestMoveMouseTo(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}
