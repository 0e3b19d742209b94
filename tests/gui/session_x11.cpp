// What a user's mouse and keyboard do to a program started as its own process, and what
// the screen shows, through the X server. Kept apart: the X11 headers' macros clash with
// GoogleTest's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void FindTitled(Display* display, Window from, const std::string& prefix, std::string& title,
                Window& found) {
  char* name = nullptr;
  if (!found && XFetchName(display, from, &name) && name) {
    XWindowAttributes a;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
        XGetWindowAttributes(display, from, &a) && a.map_state == IsViewable) {
      title = name;
      found = from;
    }
    XFree(name);
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!found && XQueryTree(display, from, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; i++)
      FindTitled(display, children[i], prefix, title, found);
    if (children)
      XFree(children);
  }
}

} // namespace

// The whole title of the first viewable window whose title starts with prefix; "" when
// there is none.
std::string SessionWindowTitle(const char* prefix) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return "";
  std::string title;
  Window found = 0;
  FindTitled(display, DefaultRootWindow(display), prefix, title, found);
  XCloseDisplay(display);
  return title;
}

// A left click at a screen position.
bool SessionClickAt(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

// Presses and lets go of one key (an X key symbol), with Control held when asked; the key
// goes to the window that has the focus.
bool SessionPressKey(unsigned long keysym, bool control) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode code = XKeysymToKeycode(display, KeySym(keysym));
  if (control)
    XTestFakeKeyEvent(display, ctrl, True, 0);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  if (control)
    XTestFakeKeyEvent(display, ctrl, False, 0);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

// The screen's pixels in a rectangle as 0xRRGGBB, row by row, straight from the server (no
// window is asked to draw first); empty when the rectangle is not on the screen.
std::vector<uint32_t> SessionScreenPixels(int x, int y, int width, int height) {
  std::vector<uint32_t> out;
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return out;
  const int screen = DefaultScreen(display);
  if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > DisplayWidth(display, screen) ||
      y + height > DisplayHeight(display, screen)) {
    XCloseDisplay(display);
    return out;
  }
  XImage* image = XGetImage(display, RootWindow(display, screen), x, y, unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap);
  if (image) {
    out.reserve(size_t(width) * size_t(height));
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px)
        out.push_back(uint32_t(XGetPixel(image, px, py) & 0xFFFFFF));
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return out;
}
