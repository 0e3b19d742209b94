// What a window manager does when the user clicks a window's close box, for the test that
// runs the real program. Kept apart: the X11 headers' macros clash with GoogleTest's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/clock.h"

namespace {

long WindowPid(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (count == 1 && format == 32)
      pid = *(long*)data;
    XFree(data);
  }
  return pid;
}

Window FindWindowByTitle(Display* display, Window from, const std::string& prefix, long pid) {
  char* name = nullptr;
  if (XFetchName(display, from, &name) && name) {
    bool match = std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
    XFree(name);
    if (match && WindowPid(display, from) == pid)
      return from;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; i++)
      found = FindWindowByTitle(display, children[i], prefix, pid);
    if (children)
      XFree(children);
  }
  return found;
}

} // namespace

// Waits up to timeoutMs for a top-level window of process pid whose title starts with
// prefix, then sends it WM_DELETE_WINDOW. false when no such window appeared.
bool SendCloseToWindowTitled(long pid, const char* prefix, int timeoutMs) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  Window target = 0;
  for (int64_t end = tav::NowMs() + timeoutMs; !target && tav::NowMs() < end;
       tav::SleepMs(100))
    target = FindWindowByTitle(display, DefaultRootWindow(display), prefix, pid);
  if (target) {
    tav::SleepMs(500); // let the program reach its main loop
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = target;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, target, False, NoEventMask, &close);
    XFlush(display);
  }
  XCloseDisplay(display);
  return target != 0;
}
