// The window manager's view of Tavrino's windows for the window placement tests: a screen
// of a chosen size of its own, the stacking order, frame rectangles, keys and clicks.
// Every call works on the display $DISPLAY names at the time of the call.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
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

std::string TitleOf(Display* display, Window window) {
  std::string title;
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// The managed windows, bottom first (the window manager's stacking list).
std::vector<Window> StackedClients(Display* display) {
  std::vector<Window> out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data) {
    const Window* windows = reinterpret_cast<const Window*>(data);
    out.assign(windows, windows + count);
    XFree(data);
  }
  return out;
}

bool TitleMatches(const std::string& title, const char* wanted, bool exact) {
  return exact ? title == wanted : title.rfind(wanted, 0) == 0;
}

Window FindClient(Display* display, const char* title, bool exact) {
  for (Window w : StackedClients(display))
    if (TitleMatches(TitleOf(display, w), title, exact))
      return w;
  return 0;
}

} // namespace

// Starts an X server with one screen of width x height; its pid (display name in display),
// -1 when it could not start.
long StartScreen(int width, int height, std::string& display) {
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten",
                                "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  display = ":" + number;
  return pid;
}

void StopProcess(long pid) {
  if (pid <= 0)
    return;
  kill(pid_t(pid), SIGTERM);
  waitpid(pid_t(pid), nullptr, 0);
}

// The frame (title bar and borders included) of the managed window titled title (exactly,
// or starting so); false when none is shown.
bool FrameRectOf(const char* title, bool exact, int& x, int& y, int& w, int& h) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  bool ok = false;
  Window win = FindClient(display, title, exact);
  XWindowAttributes a;
  if (win && XGetWindowAttributes(display, win, &a) && a.map_state == IsViewable) {
    Window child = 0;
    XTranslateCoordinates(display, win, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    w = a.width;
    h = a.height;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, win, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
      if (count == 4) {
        const long* e = reinterpret_cast<const long*>(data); // left, right, top, bottom
        x -= int(e[0]);
        y -= int(e[2]);
        w += int(e[0] + e[1]);
        h += int(e[2] + e[3]);
      }
      XFree(data);
    }
    ok = true;
  }
  XCloseDisplay(display);
  return ok;
}

// The place of the window titled title in the stacking order (0 the lowest), -1 when it
// is not managed.
int StackPlaceOf(const char* title, bool exact) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return -1;
  int place = -1, i = 0;
  for (Window w : StackedClients(display)) {
    if (TitleMatches(TitleOf(display, w), title, exact))
      place = i;
    ++i;
  }
  XCloseDisplay(display);
  return place;
}

// Presses the keys in order and lets them go in the opposite order (a chord such as
// Control + K); the keys go to the window with the focus.
bool PressChord(const std::vector<unsigned long>& keysyms) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  for (unsigned long k : keysyms)
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, 0);
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, 0);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

// A left click at a point of the screen.
bool ClickScreen(int x, int y) {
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

// Makes the window titled title the active one, as the window manager does for a click.
bool ActivateTitled(const char* title, bool exact) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  Window win = FindClient(display, title, exact);
  if (win) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = win;
    e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager, as a user's click
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XFlush(display);
  XCloseDisplay(display);
  return win != 0;
}

// Drags files from a window of our own onto the screen point (x, y) as a file manager does
// (the XDND protocol): it offers the files as a file list (text/uri-list) and as plain
// text, both holding their file:// addresses. true when the target took the drop.
bool DropFilesAt(int x, int y, const std::vector<std::string>& paths, int timeoutMs) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  const Window root = DefaultRootWindow(display);
  const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
  const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list"),
             plain = atom("text/plain"), utf8 = atom("UTF8_STRING");
  XSetSelectionOwner(display, selection, source, CurrentTime);
  std::string uris;
  for (const std::string& p : paths)
    uris += "file://" + p + "\r\n";
  // The top-level window under the point that takes drops.
  Window target = 0;
  for (Window w = root, child = 0;;) {
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(display, root, w, x, y, &cx, &cy, &child) || !child)
      break;
    w = child;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, atom("XdndAware"), 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      XFree(data);
      target = w;
      break;
    }
  }
  auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
  };
  bool dropped = false;
  if (target) {
    send("XdndEnter", 5L << 24, long(uriList), long(plain), long(utf8));
    send("XdndPosition", 0, (long(x) << 16) | y, CurrentTime, long(atom("XdndActionCopy")));
    bool accepted = false, finished = false, sentDrop = false;
    for (int64_t end = tav::NowMs() + timeoutMs; !finished && tav::NowMs() < end;) {
      if (!XPending(display)) {
        tav::SleepMs(10);
        continue;
      }
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
        accepted = (e.xclient.data.l[1] & 1) != 0;
        if (accepted && !sentDrop) {
          sentDrop = true;
          send("XdndDrop", 0, CurrentTime, 0, 0);
        }
      } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
        finished = true;
        dropped = accepted;
      } else if (e.type == SelectionRequest) {
        XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = r.property;
        XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
        XSendEvent(display, r.requestor, False, NoEventMask, &reply);
        XFlush(display);
      }
    }
    if (!finished)
      send("XdndLeave", 0, 0, 0, 0);
  }
  XDestroyWindow(display, source);
  XCloseDisplay(display);
  return dropped;
}
