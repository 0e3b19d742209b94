// A window manager for the desktop tests, and what a user's keyboard and the window
// manager do, through the X server. Kept apart: the X11 headers' macros clash with
// GoogleTest's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"

extern char** environ;

namespace {

bool WindowManagerRunning(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data) {
    found = count == 1;
    XFree(data);
  }
  return found;
}

bool TitleStarts(Display* display, Window window, const std::string& prefix) {
  char* name = nullptr;
  bool match = false;
  if (XFetchName(display, window, &name) && name) {
    match = std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
    XFree(name);
  }
  return match;
}

void FindTitled(Display* display, Window from, const std::string& prefix,
                std::vector<Window>& out) {
  if (TitleStarts(display, from, prefix))
    out.push_back(from);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; i++)
      FindTitled(display, children[i], prefix, out);
    if (children)
      XFree(children);
  }
}

} // namespace

// Starts openbox when no window manager runs on the display; its pid, 0 when one ran
// already, -1 when none could be started.
long StartWindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return -1;
  if (WindowManagerRunning(display)) {
    XCloseDisplay(display);
    return 0;
  }
  char program[] = "openbox";
  char option[] = "--sm-disable";
  char* argv[] = {program, option, nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    XCloseDisplay(display);
    return -1;
  }
  bool up = false;
  for (int64_t end = tav::NowMs() + 5000; !up && tav::NowMs() < end; tav::SleepMs(50))
    up = WindowManagerRunning(display);
  XCloseDisplay(display);
  if (!up) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  tav::SleepMs(200);
  return pid;
}

void StopWindowManager(long pid) {
  if (pid <= 0)
    return;
  kill(pid_t(pid), SIGTERM);
  waitpid(pid_t(pid), nullptr, 0);
}

// Presses and releases Return on the keyboard, as a user would: the key goes to the
// window that has the focus.
bool PressReturnKey() {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  const KeyCode code = XKeysymToKeycode(display, XK_Return);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

// The number of mapped top-level windows whose title starts with prefix.
int CountVisibleWindowsTitled(const char* prefix) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return -1;
  std::vector<Window> found;
  FindTitled(display, DefaultRootWindow(display), prefix, found);
  int visible = 0;
  for (Window w : found) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable)
      ++visible;
  }
  XCloseDisplay(display);
  return visible;
}

// Asks the window manager to close the windows titled prefix (the close box).
void CloseWindowsTitled(const char* prefix) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return;
  std::vector<Window> found;
  FindTitled(display, DefaultRootWindow(display), prefix, found);
  for (Window w : found) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
  }
  XFlush(display);
  XCloseDisplay(display);
}

// The screen rectangle (frame included when a window manager framed it) of the first
// viewable window titled prefix; false when there is none.
bool WindowRectTitled(const char* prefix, int& x, int& y, int& w, int& h) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  std::vector<Window> found;
  FindTitled(display, DefaultRootWindow(display), prefix, found);
  bool ok = false;
  for (Window win : found) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, win, &a) || a.map_state != IsViewable)
      continue;
    Window child = 0;
    XTranslateCoordinates(display, win, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    w = a.width;
    h = a.height;
    ok = true;
    break;
  }
  XCloseDisplay(display);
  return ok;
}
