// The mouse held down and let go through the X server (XTEST), for the Display window's
// touch test. Kept apart: the X11 headers' macros clash with GoogleTest's.
#include "xtest_display.h"

// Moves the pointer to (x, y) and presses (down) or releases the left button there.
// false when the display or the extension is missing.
bool DisplayTestMouseButton(int x, int y, bool down) {
  Display* display = OpenXTestDisplay();
  if (!display)
    return false;
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, down ? True : False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}
