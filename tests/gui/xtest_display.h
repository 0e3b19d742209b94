// The X server with its XTEST extension, for the GUI tests' real mouse and keyboard.
// Included only by the *_x11.cpp files: the X11 headers' macros clash with GoogleTest's.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The display to send fake input to (close it with XCloseDisplay); nullptr when there is
// no display or it lacks the extension.
inline Display* OpenXTestDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return display;
}
