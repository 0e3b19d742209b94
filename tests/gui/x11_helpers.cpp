// The X server's side of the GUI tests (see x11_helpers.h). Each call opens the display
// anew, so a test may switch $DISPLAY to a screen of its own between calls.
#include "x11_helpers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "core/clock.h"

// Drives and observes an X screen from outside the windows under test. Queries run as a callback
// inside WithDisplay and input inside WithXTest, which open a connection, run the callback and
// close it again; StartWindowManager and DropFilesAt hold a connection of their own. Windows are
// found in two ways: by walking the server's tree, or through the lists a window manager keeps on
// the root window, which are empty without one. Requests to a window or window manager go out as
// client messages and report only that they were sent, so a test has to wait for the effect. For a
// screen of its own, a test calls StartScreen, puts the name it gets into $DISPLAY, then calls
// StartWindowManager.
extern char** environ;

namespace {

// The connections these helpers open. A window they look at may be gone by the time they
// ask about it (a menu closing, a dialog answered): the server's error for that is no
// fault, and Xlib's default handler would end the test process for it. Errors on every
// other connection (the toolkit's own) go to the handler that was there before.
std::mutex OwnDisplaysMutex;
// Guarded by OwnDisplaysMutex. A connection is a member from OpenDisplay until after it is closed
// in CloseDisplay, and membership is what makes IgnoreOwnErrors swallow its errors.
std::set<Display*> OwnDisplays;
XErrorHandler OtherErrors = nullptr;

// Xlib calls this for an error on any connection of the process. The lock is let go before the
// other handler runs, because that handler may come back into these helpers and the mutex can't be
// locked twice by one thread.
int IgnoreOwnErrors(Display* display, XErrorEvent* error) {
  {
    const std::lock_guard<std::mutex> lock(OwnDisplaysMutex);
    if (OwnDisplays.count(display))
      return 0;
  }
  return OtherErrors ? OtherErrors(display, error) : 0;
}

Display* OpenDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return nullptr;
  const std::lock_guard<std::mutex> lock(OwnDisplaysMutex);
  OwnDisplays.insert(display);
  // Put back in front whenever the toolkit has put its own handler there since.
  const XErrorHandler before = XSetErrorHandler(IgnoreOwnErrors);
  // On a second call our own handler is usually still in place and comes back as the previous one.
  // Storing it would make IgnoreOwnErrors call itself without end for an error on a foreign
  // connection.
  if (before != IgnoreOwnErrors)
    OtherErrors = before;
  return display;
}

void CloseDisplay(Display* display) {
  // XCloseDisplay still syncs with the server, so late errors can arrive during this call. The
  // display therefore stays in OwnDisplays until it returns, and the mutex is not held meanwhile
  // since the error handler takes it.
  XCloseDisplay(display);
  const std::lock_guard<std::mutex> lock(OwnDisplaysMutex);
  OwnDisplays.erase(display);
}

// False makes the server create the atom when no client has named it yet, so a name that nobody
// uses still gives a valid atom that simply matches nothing.
Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The items of a 32-bit property (windows, numbers, atoms), at most most of them; empty
// when the window lacks it.
std::vector<long> ListProperty(Display* display, Window window, const char* name, Atom type,
                               long most) {
  std::vector<long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads from the start of the property without deleting it; most counts 32-bit units. A property
  // of another type than the one asked for comes back with a count of 0, which gives an empty
  // list.
  if (XGetWindowProperty(display, window, AtomNamed(display, name), 0, most, False, type,
                         &actual, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      // Xlib hands out format 32 items as an array of long, 8 bytes each on a 64-bit system,
      // although the wire carries 4. Reading them as 32-bit integers would give wrong values
      // there.
      const long* values = reinterpret_cast<const long*>(data);
      items.assign(values, values + count);
    }
    XFree(data);
  }
  return items;
}

std::string TitleOf(Display* display, Window window) {
  std::string title;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for the UTF-8 title first. The length 1024 counts 32-bit units, so up to 4096 bytes of
  // title are read; the count that comes back is in bytes, as the text has format 8.
  if (XGetWindowProperty(display, window, AtomNamed(display, "_NET_WM_NAME"), 0, 1024, False,
                         AtomNamed(display, "UTF8_STRING"), &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  // Falls back to the older WM_NAME property, both when the UTF-8 title is missing and when it is
  // there but empty.
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

bool TitleMatches(const std::string& title, const char* wanted, bool exact) {
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: "Notes - a.txt" matches "Notes" but not "a.txt".
  return exact ? title == wanted : title.rfind(wanted, 0) == 0;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes a;
  // IsViewable needs the window and all its ancestors to be mapped, so a window inside an unmapped
  // frame does not count. A window that is gone fails the query and counts as not viewable.
  return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
}

// Every window below from (from included) whose title matches, in the tree's order.
void CollectTitled(Display* display, Window from, const char* title, bool exact,
                   std::vector<Window>& out) {
  // The window itself is tested before its children, so a titled parent comes before a titled
  // child in the list.
  if (TitleMatches(TitleOf(display, from), title, exact))
    out.push_back(from);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // The server lists children from the lowest to the topmost, which fixes the order among
  // siblings. When the window has gone since its parent was asked, the query fails and its subtree
  // is skipped.
  if (XQueryTree(display, from, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; i++)
      CollectTitled(display, children[i], title, exact, out);
    if (children)
      XFree(children);
  }
}

std::vector<Window> WindowsTitled(Display* display, const char* title, bool exact) {
  std::vector<Window> found;
  CollectTitled(display, DefaultRootWindow(display), title, exact, found);
  return found;
}

Window FirstViewableTitled(Display* display, const char* title, bool exact) {
  // First means first in the tree's order, parents before children and lower siblings before
  // higher ones. With several matches the result is therefore not necessarily the topmost window.
  for (Window w : WindowsTitled(display, title, exact))
    if (Viewable(display, w))
      return w;
  return 0;
}

// Runs use on the display with the XTEST extension, and waits until the server has done
// what it sent; false when there is no such display.
bool WithXTest(const std::function<bool(Display*)>& use) {
  Display* display = OpenDisplay();
  if (!display)
    return false;
  int event = 0, error = 0, major = 0, minor = 0;
  bool done = false;
  if (XTestQueryExtension(display, &event, &error, &major, &minor)) {
    done = use(display);
    XSync(display, False);
  }
  CloseDisplay(display);
  return done;
}

// Runs use on the display; fallback when there is none.
template <class T> T WithDisplay(T fallback, const std::function<T(Display*)>& use) {
  Display* display = OpenDisplay();
  if (!display)
    return fallback;
  // The result is taken before the connection closes, so a callback must return plain values and
  // not something that still belongs to the display, such as an XImage.
  T result = use(display);
  XFlush(display);
  CloseDisplay(display);
  return result;
}

// A client message of format 32 to window (sent to to).
void SendClientMessage(Display* display, Window to, long mask, Window window, const char* type,
                       std::vector<long> data) {
  XEvent e;
  // Clears the data slots the caller leaves out, so a short list is sent with zeros behind it.
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = AtomNamed(display, type);
  e.xclient.format = 32;
  // A format 32 client message has room for five longs; items beyond the fifth are not sent.
  for (size_t i = 0; i < data.size() && i < 5; ++i)
    e.xclient.data.l[i] = data[i];
  // With an empty mask the event goes to the client that created the window. With the substructure
  // masks on the root window it goes to the clients that selected those events there, which is how
  // it reaches the window manager.
  XSendEvent(display, to, False, mask, &e);
}

void PressCloseBox(Display* display, Window window) {
  // This only asks: the program gets the message as it would from its close box and may show a
  // question or stay open, so the window can still be there afterwards.
  SendClientMessage(display, window, NoEventMask, window, "WM_PROTOCOLS",
                    {long(AtomNamed(display, "WM_DELETE_WINDOW")), CurrentTime});
}

// A window manager names a window of its own on the root window; the name outlives a
// window manager that was stopped, its window does not.
bool WindowManagerRunning(Display* display) {
  const Window root = DefaultRootWindow(display);
  const std::vector<long> check =
      ListProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  if (check.size() != 1)
    return false;
  Window top = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool alive = false;
  if (XQueryTree(display, root, &top, &parent, &children, &count)) {
    // The number in the property may be a leftover, so it counts only if a present child of the
    // root window has it.
    for (unsigned i = 0; i < count && !alive; i++)
      alive = children[i] == Window(check[0]);
    if (children)
      XFree(children);
  }
  return alive;
}

// The managed windows, bottom first (the window manager's stacking list).
std::vector<long> StackedClients(Display* display) {
  return ListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING",
                      XA_WINDOW, 4096);
}

// The window's screen rectangle without its frame.
void ClientRect(Display* display, Window window, int& x, int& y, int& w, int& h) {
  XWindowAttributes a;
  XGetWindowAttributes(display, window, &a);
  Window child = 0;
  // The window's own x and y are relative to its parent, which is the frame once a window manager
  // has put one round it. Translating the point (0, 0) to the root window gives the screen
  // position in either case.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  w = a.width;
  h = a.height;
}

} // namespace

// ---- Processes

long StartScreen(int width, int height, std::string& display) {
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  // The server's form is width x height x depth: 1280 and 800 give "1280x800x24".
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The child inherits the pipe's write end under the same number, so the server can be told by
  // that number where to write its display number.
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten",
                                "tcp"};
  // The pointers lead into the strings of args, which must neither change nor go away before the
  // spawn call is done.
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
  // The parent has to close its copy of the write end. Otherwise the read below would never see
  // the end of the pipe if the server quits without writing, and the test would hang.
  close(fds[1]);
  std::string number;
  char c = 0;
  // The server picks a free display number and writes it with a newline once it is ready, so this
  // blocking read is also the wait for its start. "99" and a newline become ":99" below.
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  // The pipe ended without a number, so the server did not come up; stopping it also collects the
  // child process.
  if (number.empty()) {
    StopProcess(pid);
    return -1;
  }
  display = ":" + number;
  return pid;
}

long StartWindowManager() {
  Display* display = OpenDisplay();
  if (!display)
    return -1;
  // The result 0 is one that StopProcess ignores, so a caller can hand it over without ending a
  // window manager it did not start.
  if (WindowManagerRunning(display)) {
    CloseDisplay(display);
    return 0;
  }
  char program[] = "openbox";
  char option[] = "--sm-disable";
  char* argv[] = {program, option, nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    CloseDisplay(display);
    return -1;
  }
  bool up = false;
  // A successful spawn says only that the process exists. It counts as running once its check
  // window is on the root window, looked for every 50 ms for up to 5 seconds.
  for (int64_t end = tav::NowMs() + 5000; !up && tav::NowMs() < end; tav::SleepMs(50))
    up = WindowManagerRunning(display);
  CloseDisplay(display);
  if (!up) {
    StopProcess(pid);
    return -1;
  }
  tav::SleepMs(200);
  return pid;
}

void StopProcess(long pid) {
  // To kill, 0 means the whole process group and -1 every process it may signal, so the results
  // for "already running" and "failed" must not get through.
  if (pid <= 0)
    return;
  kill(pid_t(pid), SIGTERM);
  // Blocks until the process has ended and collects it, which works only for a child of this
  // process. After that the system may give the number to another process, so a pid should be
  // stopped once.
  waitpid(pid_t(pid), nullptr, 0);
}

// ---- Top-level windows

int CountVisibleWindowsTitled(const char* prefix) {
  // The result type is spelled out because it can't be deduced from a lambda. The fallback -1
  // tells a missing display from a screen with 0 matching windows.
  return WithDisplay<int>(-1, [&](Display* display) {
    int visible = 0;
    for (Window w : WindowsTitled(display, prefix, false))
      visible += Viewable(display, w);
    return visible;
  });
}

std::string WindowTitleStarting(const char* prefix) {
  return WithDisplay<std::string>("", [&](Display* display) {
    const Window w = FirstViewableTitled(display, prefix, false);
    return w ? TitleOf(display, w) : std::string();
  });
}

bool WindowRectTitled(const char* prefix, int& x, int& y, int& w, int& h) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = FirstViewableTitled(display, prefix, false);
    // The four outputs are written only when a window was found; otherwise they keep the caller's
    // values.
    if (win)
      ClientRect(display, win, x, y, w, h);
    return win != 0;
  });
}

bool FrameRectOf(const char* title, bool exact, int& x, int& y, int& w, int& h) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = FirstViewableTitled(display, title, exact);
    if (!win)
      return false;
    ClientRect(display, win, x, y, w, h);
    const std::vector<long> e =
        ListProperty(display, win, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    // A client area at (100, 120) of 640 x 480 with extents 1, 1, 20, 5 becomes (99, 100) of 642 x
    // 505. Without the property the plain client rectangle is the answer, still with true.
    if (e.size() == 4) { // left, right, top, bottom
      x -= int(e[0]);
      y -= int(e[2]);
      w += int(e[0] + e[1]);
      h += int(e[2] + e[3]);
    }
    return true;
  });
}

int StackPlaceOf(const char* title, bool exact) {
  return WithDisplay<int>(-1, [&](Display* display) {
    int place = -1, i = 0;
    // The search goes on after a match, so with several matching windows the highest place wins:
    // for the titles A, B, A from the bottom up, A is at 2.
    for (long w : StackedClients(display)) {
      if (TitleMatches(TitleOf(display, Window(w)), title, exact))
        place = i;
      ++i;
    }
    return place;
  });
}

bool ActivateTitled(const char* title, bool exact) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = FirstViewableTitled(display, title, exact);
    // True means a window was found and the request sent; the window manager makes it active some
    // time later.
    if (win) // the source 2: from a pager, as a user's click
      SendClientMessage(display, DefaultRootWindow(display),
                        SubstructureRedirectMask | SubstructureNotifyMask, win,
                        "_NET_ACTIVE_WINDOW", {2, CurrentTime});
    return win != 0;
  });
}

void CloseWindowsTitled(const char* prefix) {
  WithDisplay<bool>(false, [&](Display* display) {
    // Takes in matching windows that are not viewable too. The list is complete before the first
    // message goes out, so windows that close meanwhile don't disturb the walk.
    for (Window w : WindowsTitled(display, prefix, false))
      PressCloseBox(display, w);
    return true;
  });
}

bool SendCloseToWindowTitled(long pid, const char* prefix, int timeoutMs) {
  return WithDisplay<bool>(false, [&](Display* display) {
    auto find = [&]() -> Window {
      for (Window w : WindowsTitled(display, prefix, false)) {
        // The owner is the process id the program itself put on its window. A window without it is
        // passed over, even if its title matches.
        const std::vector<long> owner =
            ListProperty(display, w, "_NET_WM_PID", XA_CARDINAL, 1);
        if (owner.size() == 1 && owner[0] == pid)
          return w;
      }
      return 0;
    };
    Window target = 0;
    // Looks again every 100 ms. With a timeout of 0 the loop body does not run, and the answer is
    // false even if the window is already there.
    for (int64_t end = tav::NowMs() + timeoutMs; !target && tav::NowMs() < end;
         tav::SleepMs(100))
      target = find();
    if (target) {
      tav::SleepMs(500); // let the program reach its main loop
      PressCloseBox(display, target);
    }
    return target != 0;
  });
}

std::string InputFocusTitle() {
  return WithDisplay<std::string>("", [&](Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may sit in a child of the titled window: look up the tree.
    const Window root = DefaultRootWindow(display);
    // The focus can also be none (0) or PointerRoot, which are not windows and can't be asked for
    // a title. The climb ends at the root window, whose own title is not considered.
    while (focus && focus != Window(PointerRoot) && focus != root) {
      const std::string title = TitleOf(display, focus);
      if (!title.empty())
        return title;
      Window top = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, focus, &top, &parent, &children, &count))
        return std::string();
      if (children)
        XFree(children);
      focus = parent;
    }
    return std::string();
  });
}

bool HasInputFocusTitled(const char* prefix) {
  return TitleMatches(InputFocusTitle(), prefix, false);
}

// The first title in the tree below window, the window's own first (a window manager's
// frame has none; its client has).
static std::string FirstTitleBelow(Display* display, Window window) {
  std::string title = TitleOf(display, window);
  Window top = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (title.empty() && XQueryTree(display, window, &top, &parent, &children, &count)) {
    // Goes from the topmost child down and stops at the first title found. The index is tested
    // before it is lowered, so the unsigned count ends cleanly at 0 and a window without children
    // skips the loop.
    for (unsigned i = count; i-- > 0 && title.empty();)
      title = FirstTitleBelow(display, children[i]);
    if (children)
      XFree(children);
  }
  return title;
}

namespace {

// A shown top-level window of the screen and its place, border included.
struct ShownWindow {
  Window Id;
  // X and Y are the outer corner of the border in screen coordinates, as the windows are children
  // of the root window.
  int X, Y, Width, Height;
};

// The shown top-level windows that take input, the lowest first (the server's stacking
// order).
std::vector<ShownWindow> ShownTopWindows(Display* display) {
  std::vector<ShownWindow> shown;
  Window top = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &top, &parent, &children, &count))
    return shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Leaves out windows that vanished since the list was read, windows that are not shown, and
    // input-only windows, which have no picture of their own.
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
        a.c_class == InputOnly)
      continue;
    // The position already is the border's outer corner, so only the size grows, by the border on
    // both sides: 100 wide with a border of 2 gives 104.
    const int edge = 2 * a.border_width;
    shown.push_back({children[i], a.x, a.y, a.width + edge, a.height + edge});
  }
  if (children)
    XFree(children);
  return shown;
}

// The topmost of the windows at (x, y); nullptr when none is there.
const ShownWindow* TopAt(const std::vector<ShownWindow>& shown, int x, int y) {
  // Searches from the end because the list has the lowest window first. The right and bottom edges
  // are outside: X 10 with Width 5 covers 10 to 14. The pointer leads into the list, so it is
  // valid only while that list lives unchanged.
  for (size_t i = shown.size(); i-- > 0;) {
    const ShownWindow& w = shown[i];
    if (x >= w.X && y >= w.Y && x < w.X + w.Width && y < w.Y + w.Height)
      return &w;
  }
  return nullptr;
}

} // namespace

std::string TopWindowTitleAt(int x, int y) {
  return WithDisplay<std::string>("", [&](Display* display) {
    const std::vector<ShownWindow> shown = ShownTopWindows(display);
    const ShownWindow* top = TopAt(shown, x, y);
    return top ? FirstTitleBelow(display, top->Id) : std::string();
  });
}

bool UncoveredPointIn(const char* title, bool exact, int x, int y, int width, int height,
                      int& px, int& py) {
  return WithDisplay<bool>(false, [&](Display* display) {
    constexpr int kSteps = 8; // points across and down
    const std::vector<ShownWindow> shown = ShownTopWindows(display);
    // Finding a title can take many questions to the server, and the 64 points mostly fall on a
    // few windows, so the answer is kept for each window.
    std::map<Window, bool> reaches; // by top-level window: its title matches
    // The smallest squared distance from the centre so far; -1 until a point is found.
    long best = -1;
    for (int i = 0; i < kSteps; ++i) {
      for (int j = 0; j < kSteps; ++j) {
        // The points are the middles of 8 equal strips: a width of 80 gives 5, 15 and so on up to
        // 75, never the edge itself. The 64-bit product keeps a large width from overflowing.
        const int cx = x + int((2 * i + 1) * int64_t(width) / (2 * kSteps));
        const int cy = y + int((2 * j + 1) * int64_t(height) / (2 * kSteps));
        const ShownWindow* top = TopAt(shown, cx, cy);
        if (!top)
          continue;
        auto it = reaches.find(top->Id);
        if (it == reaches.end())
          it = reaches
                   .emplace(top->Id,
                            TitleMatches(FirstTitleBelow(display, top->Id), title, exact))
                   .first;
        if (!it->second)
          continue;
        const long dx = cx - (x + width / 2), dy = cy - (y + height / 2);
        // On a tie the earlier point stays: in a width of 80 both 35 and 45 are 5 from the middle,
        // and 35 wins. px and py are written only here, so they are unchanged when the result is
        // false.
        if (best < 0 || dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          px = cx;
          py = cy;
        }
      }
    }
    return best >= 0;
  });
}

namespace {

// The shown menu windows, the lowest first.
std::vector<ShownWindow> ShownMenus(Display* display) {
  const Atom dropDown = AtomNamed(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
             popUp = AtomNamed(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
  std::vector<ShownWindow> menus;
  for (const ShownWindow& w : ShownTopWindows(display))
    for (long type : ListProperty(display, w.Id, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16))
      if (Atom(type) == dropDown || Atom(type) == popUp) {
        menus.push_back(w);
        // A window may list several types; stopping at the first match keeps it from being added
        // twice.
        break;
      }
  return menus;
}

} // namespace

bool MenuShown() {
  return WithDisplay<bool>(false, [&](Display* display) { return !ShownMenus(display).empty(); });
}

bool ShownMenuRect(int& x, int& y, int& width, int& height) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const std::vector<ShownWindow> menus = ShownMenus(display);
    if (menus.empty())
      return false;
    // The list runs from the lowest up, so the last one is the topmost, such as a submenu opened
    // above its parent menu.
    const ShownWindow& top = menus.back();
    x = top.X;
    y = top.Y;
    width = top.Width;
    height = top.Height;
    return true;
  });
}

bool TooltipShown() {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Atom tooltip = AtomNamed(display, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    for (const ShownWindow& w : ShownTopWindows(display))
      for (long type : ListProperty(display, w.Id, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16))
        if (Atom(type) == tooltip)
          return true;
    return false;
  });
}

// ---- Mouse and keyboard

bool MovePointer(int x, int y) {
  return WithXTest([&](Display* display) {
    // Screen -1 means the one the pointer is on now, and the last argument is a delay of 0 ms.
    XTestFakeMotionEvent(display, -1, x, y, 0);
    return true;
  });
}

bool CentrePointer() {
  return WithXTest([&](Display* display) {
    const int screen = DefaultScreen(display);
    XTestFakeMotionEvent(display, screen, DisplayWidth(display, screen) / 2,
                         DisplayHeight(display, screen) / 2, 0);
    return true;
  });
}

bool MouseButtonAt(int x, int y, bool down, int button) {
  return WithXTest([&](Display* display) {
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XSync(display, False);
    // A pressed button stays down in the server after this connection closes. That lets a test
    // press in one call, move the pointer in others and let go in a last one, which makes a drag.
    XTestFakeButtonEvent(display, unsigned(button), down ? True : False, 0);
    return true;
  });
}

bool ClickScreen(int x, int y, int button) {
  return WithXTest([&](Display* display) {
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XSync(display, False);
    XTestFakeButtonEvent(display, unsigned(button), True, 0);
    XTestFakeButtonEvent(display, unsigned(button), False, 0);
    XSync(display, False);
    // A window manager holds the pointer's events on a click until it has given the window
    // the focus, while keys go on: the server has the button up again only once the click
    // went on to the window, so keys pressed after that come after it.
    const unsigned buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    // Waits at most 30 seconds. The wait also ends when the pointer can't be queried, and the
    // result is true whichever way it ends.
    for (int64_t end = tav::NowMs() + 30000; tav::NowMs() < end; tav::SleepMs(10)) {
      Window root = 0, child = 0;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy,
                         &mask) ||
          !(mask & buttons))
        break;
    }
    return true;
  });
}

bool PressChord(const std::vector<unsigned long>& keysyms) {
  return WithXTest([&](Display* display) {
    for (unsigned long k : keysyms)
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, KeySym(k)), True, 0);
    // Control and K thus go as Control down, K down, K up, Control up, so the modifier is held for
    // the whole time K is.
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, KeySym(*it)), False, 0);
    return true;
  });
}

bool KeyUpDown(unsigned long keysym, bool down) {
  return WithXTest([&](Display* display) {
    // The code is 0 when no key of the keyboard carries the symbol. The event is sent all the
    // same; the server's error for it is swallowed by IgnoreOwnErrors, and the result tells the
    // caller.
    const KeyCode code = XKeysymToKeycode(display, KeySym(keysym));
    XTestFakeKeyEvent(display, code, down ? True : False, 0);
    return code != 0;
  });
}

// ---- The screen

std::vector<uint32_t> ScreenPixels(int x, int y, int width, int height) {
  return WithDisplay<std::vector<uint32_t>>({}, [&](Display* display) {
    std::vector<uint32_t> out;
    const int screen = DefaultScreen(display);
    // The server refuses to read an area that reaches past the screen, so that is sorted out
    // first. A rectangle that ends exactly at the right or bottom edge is allowed.
    if (x < 0 || y < 0 || width < 1 || height < 1 ||
        x + width > DisplayWidth(display, screen) || y + height > DisplayHeight(display, screen))
      return out;
    XImage* image = XGetImage(display, RootWindow(display, screen), x, y, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (image) {
      out.reserve(size_t(width) * size_t(height));
      // Row by row, so the pixel (px, py) is at index py * width + px. The mask keeps the lower 24
      // bits and drops whatever the server has above them.
      for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
          out.push_back(uint32_t(XGetPixel(image, px, py) & 0xFFFFFF));
      XDestroyImage(image);
    }
    return out;
  });
}

bool DropFilesAt(int x, int y, const std::vector<std::string>& paths, int timeoutMs) {
  Display* display = OpenDisplay();
  if (!display)
    return false;
  const Window root = DefaultRootWindow(display);
  // This window is never shown. It exists to own the selection and to be the address to which the
  // target sends its answers.
  const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  auto atom = [&](const char* name) { return AtomNamed(display, name); };
  const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list"),
             plain = atom("text/plain"), utf8 = atom("UTF8_STRING");
  // Has to come before the first message to the target, which may ask for the selection's data as
  // soon as it hears of the drag.
  XSetSelectionOwner(display, selection, source, CurrentTime);
  std::string uris;
  for (const std::string& p : paths)
    uris += "file://" + p + "\r\n";
  // The top-level window under the point that takes drops.
  Window target = 0;
  // Goes down from the root window, each time to the child under the point, and stops at the first
  // that announces XdndAware. A frame without it is passed through to the client inside; with no
  // child left there is no target.
  for (Window w = root, child = 0;;) {
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(display, root, w, x, y, &cx, &cy, &child) || !child)
      break;
    w = child;
    if (!ListProperty(display, w, "XdndAware", AnyPropertyType, 1).empty()) {
      target = w;
      break;
    }
  }
  // The first data slot is the source window in all these messages; the target needs it to know
  // where to answer.
  auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
    SendClientMessage(display, target, NoEventMask, target, message,
                      {long(source), l1, l2, l3, l4});
    XFlush(display);
  };
  bool dropped = false;
  if (target) {
    // The top byte holds the protocol version 5. The lowest bit is 0, which says that the three
    // types in the message are the whole offer.
    send("XdndEnter", 5L << 24, long(uriList), long(plain), long(utf8));
    // The point is packed into one number, x in the upper and y in the lower 16 bits: (300, 200)
    // gives 19661000.
    send("XdndPosition", 0, (long(x) << 16) | y, CurrentTime, long(atom("XdndActionCopy")));
    bool accepted = false, finished = false, sentDrop = false;
    for (int64_t end = tav::NowMs() + timeoutMs; !finished && tav::NowMs() < end;) {
      // XNextEvent would block with no event there and outlast the timeout, so it is called only
      // when one is waiting.
      if (!XPending(display)) {
        tav::SleepMs(10);
        continue;
      }
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
        accepted = (e.xclient.data.l[1] & 1) != 0;
        // The target may send several answers, but the drop must go out once. After a refusal the
        // loop keeps listening, so a later acceptance still leads to the drop.
        if (accepted && !sentDrop) {
          sentDrop = true;
          send("XdndDrop", 0, CurrentTime, 0, 0);
        }
      } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
        finished = true;
        // Success is the target's last XdndStatus answer, held in accepted; the data of the
        // XdndFinished message is not looked at.
        dropped = accepted;
      } else if (e.type == SelectionRequest) {
        // The target fetches the file list this way, usually between the drop and its finished
        // message, so requests must be served in this same loop or it would wait in vain.
        // Whichever type it asks for, it gets the same text.
        XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = r.property;
        // The data must be on the requestor's window before the notification goes out, because the
        // requestor reads the property when that arrives.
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
  CloseDisplay(display);
  return dropped;
}

// ---- Window states

namespace {

// The first window the window manager manages whose title matches; 0 when none.
Window ManagedTitled(Display* display, const char* title, bool exact) {
  // This list also holds minimised windows, which FirstViewableTitled would miss because they are
  // not mapped.
  for (long w : ListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW,
                             4096))
    if (TitleMatches(TitleOf(display, Window(w)), title, exact))
      return Window(w);
  return 0;
}

bool HasState(Display* display, Window window, const char* state) {
  const Atom wanted = AtomNamed(display, state);
  for (long a : ListProperty(display, window, "_NET_WM_STATE", XA_ATOM, 64))
    if (Atom(a) == wanted)
      return true;
  return false;
}

} // namespace

bool IsMaximisedTitled(const char* title, bool exact) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = ManagedTitled(display, title, exact);
    // A window maximised in one direction only does not count.
    return win && HasState(display, win, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           HasState(display, win, "_NET_WM_STATE_MAXIMIZED_HORZ");
  });
}

bool IsMinimisedTitled(const char* title, bool exact) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = ManagedTitled(display, title, exact);
    return win && HasState(display, win, "_NET_WM_STATE_HIDDEN");
  });
}

bool SetMaximisedTitled(const char* title, bool exact, bool maximised) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = ManagedTitled(display, title, exact);
    if (win) // 1 add, 0 remove; the source 2: as a user's action
      SendClientMessage(display, DefaultRootWindow(display),
                        SubstructureRedirectMask | SubstructureNotifyMask, win, "_NET_WM_STATE",
                        {maximised ? 1 : 0, long(AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_VERT")),
                         long(AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_HORZ")), 2});
    return win != 0;
  });
}

bool MinimiseTitled(const char* title, bool exact) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = ManagedTitled(display, title, exact);
    // Sends the request to the window manager through the root window; true means it was sent, not
    // that the window is minimised already.
    return win && XIconifyWindow(display, win, DefaultScreen(display)) != 0;
  });
}

bool RestoreTitled(const char* title, bool exact) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = ManagedTitled(display, title, exact);
    // The same message as in ActivateTitled, but the window comes from the managed list, since a
    // minimised one is not viewable and would not be found there.
    if (win)
      SendClientMessage(display, DefaultRootWindow(display),
                        SubstructureRedirectMask | SubstructureNotifyMask, win,
                        "_NET_ACTIVE_WINDOW", {2, CurrentTime});
    return win != 0;
  });
}

bool ResizeTitled(const char* title, bool exact, int width, int height) {
  return WithDisplay<bool>(false, [&](Display* display) {
    const Window win = ManagedTitled(display, title, exact);
    // The flags add up to 8192 + 2048 + 1024 = 11264. The bits for x and y are not set, so the two
    // zeros sent for them are ignored and the window is not moved to the corner.
    if (win) // the width and height given (flags 1 << 10, 1 << 11); the source 2: a user's
      SendClientMessage(display, DefaultRootWindow(display),
                        SubstructureRedirectMask | SubstructureNotifyMask, win,
                        "_NET_MOVERESIZE_WINDOW",
                        {(2 << 12) | (1 << 11) | (1 << 10), 0, 0, width, height});
    return win != 0;
  });
}

std::string ActiveWindowTitle() {
  return WithDisplay<std::string>("", [&](Display* display) {
    const std::vector<long> active =
        ListProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    // The property may be there with the value 0 when no window is active, so its presence alone
    // is not enough.
    return active.size() == 1 && active[0] ? TitleOf(display, Window(active[0]))
                                           : std::string();
  });
}
