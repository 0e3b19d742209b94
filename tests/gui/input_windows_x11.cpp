// The pointer moved and keys pressed through the X server (XTEST), for the camera and
// gamepad windows. Kept apart: the X11 headers' macros clash with GoogleTest's.
#include "xtest_display.h"
#include <X11/keysym.h>

// Moves the pointer to (x, y) without touching the buttons.
bool InputTestMovePointer(int x, int y) {
  Display* display = OpenXTestDisplay();
  if (!display) return false;
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Presses (down) or lets go of the key of a letter 'A' to 'Z'.
bool InputTestLetterKey(char letter, bool down) {
  Display* display = OpenXTestDisplay();
  if (!display) return false;
  const KeyCode code = XKeysymToKeycode(display, KeySym(XK_a + (letter - 'A')));
  XTestFakeKeyEvent(display, code, down ? True : False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return code != 0;
}
