// The Escape key through the X server, for closing a pop-up menu a GUI test did not expect.
// Kept apart: the X11 headers' macros clash with GoogleTest's.
#include <X11/keysym.h>

#include "xtest_display.h"

// Presses and releases Escape; false when the display or the extension is missing.
bool PressEscapeKey() {
  Display* display = OpenXTestDisplay();
  if (!display)
    return false;
  const KeyCode code = XKeysymToKeycode(display, XK_Escape);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}
