// Start-up of the real program on an X server (run it under Xvfb): the time from launch
// until the main window is drawn (its toolbar's Run picture is on the screen), then the
// resident memory of the program and every process it started, and their number, once
// start-up has settled. Each run starts on a settings folder of its own (a first start)
// and ends the program with SIGTERM.
//
//   gui_startup [--runs N] [--tavrino PATH]
//
// Prints one line per run and, last, the median run:
//   gui start: window N ms, rss M MB, children K, cpu C ms
// where C is the processor time the program itself had until its window was drawn, a
// figure that a busy machine changes far less than the time to the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The first viewable window whose title starts with prefix, 0 when there is none.
Window FindTitled(Display* display, Window from, const char* prefix) {
  char* name = nullptr;
  if (XFetchName(display, from, &name) && name) {
    const bool match = std::strncmp(name, prefix, std::strlen(prefix)) == 0;
    XFree(name);
    XWindowAttributes a;
    if (match && XGetWindowAttributes(display, from, &a) && a.map_state == IsViewable)
      return from;
  }
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i)
      found = FindTitled(display, children[i], prefix);
    if (children)
      XFree(children);
  }
  return found;
}

// Whether the window shows the Run button's green (30, 160, 60): its toolbar is drawn.
// Read from the screen where the window lies, not from the window: under a window manager
// the window may reach past the screen's edge, and a window's own picture can then not be
// read at all.
bool ToolbarDrawn(Display* display, Window window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.width < 1 || a.height < 1)
    return false;
  const Window root = DefaultRootWindow(display);
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
    return false;
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + a.width, DisplayWidth(display, DefaultScreen(display)));
  const int bottom =
      std::min({y + a.height, y + 200, DisplayHeight(display, DefaultScreen(display))});
  if (right <= left || bottom <= top)
    return false;
  XImage* image = XGetImage(display, root, left, top, unsigned(right - left),
                            unsigned(bottom - top), AllPlanes, ZPixmap);
  if (!image)
    return false;
  int green = 0;
  for (int row = 0; row < bottom - top; ++row)
    for (int column = 0; column < right - left; ++column)
      if ((XGetPixel(image, column, row) & 0xFFFFFF) == 0x1EA03C)
        ++green;
  XDestroyImage(image);
  return green >= 20;
}

// A window that goes while it is looked at is no fault here: the search goes on.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The parent of every process, from /proc.
std::vector<std::pair<int, int>> ProcessParents() {
  std::vector<std::pair<int, int>> parents;
  DIR* dir = opendir("/proc");
  if (!dir)
    return parents;
  while (dirent* entry = readdir(dir)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0)
      continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    parents.push_back({pid, ppid});
  }
  closedir(dir);
  return parents;
}

long ResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::atol(line.c_str() + 6);
  return 0;
}

// The processor time the process has had so far (user and system), in ms.
long CpuMs(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) // fields 3 to 13: state to cmajflt
    rest >> field;
  long user = 0, system = 0;
  rest >> user >> system;
  return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

struct Run {
  long WindowMs = -1;
  long CpuMs = -1; // the program's own processor time until the window was drawn
  long RssMb = 0;
  int Children = 0;
};

Run StartOnce(const std::string& tavrino) {
  Run run;
  char folder[] = "/tmp/tav_gui_startup_XXXXXX";
  if (!mkdtemp(folder))
    return run;
  setenv("XDG_CONFIG_HOME", folder, 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = tavrino;
  char* argv[] = {program.data(), nullptr};
  Display* display = XOpenDisplay(nullptr);
  XSetErrorHandler(IgnoreXError);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const bool spawned =
      display && posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned)
    std::fprintf(stderr, "gui_startup: %s\n",
                 display ? "the program could not be started" : "the X display cannot be opened");
  if (spawned) {
    bool seen = false;
    while (MsSince(start) < 60000) {
      const Window main = FindTitled(display, DefaultRootWindow(display), "Tavrino (Ver 1.2a)");
      seen = seen || main;
      if (main && ToolbarDrawn(display, main)) {
        run.WindowMs = MsSince(start);
        run.CpuMs = CpuMs(child);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (run.WindowMs < 0)
      std::fprintf(stderr, "gui_startup: %s\n",
                   seen ? "the main window never showed its toolbar's Run picture"
                        : "no main window was shown in 60 s");
    // Start-up over (the program, the last file and the first idle passes): what it and
    // the processes it started hold now.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    long kb = ResidentKb(child);
    std::vector<int> family = {child};
    const auto parents = ProcessParents();
    for (size_t i = 0; i < family.size(); ++i)
      for (const auto& [pid, ppid] : parents)
        if (ppid == family[i]) {
          family.push_back(pid);
          kb += ResidentKb(pid);
        }
    run.Children = int(family.size()) - 1;
    run.RssMb = (kb + 512) / 1024;
    kill(child, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (const Clock::time_point asked = Clock::now(); done == 0 && MsSince(asked) < 10000;)
      if ((done = waitpid(child, &status, WNOHANG)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
  }
  if (display)
    XCloseDisplay(display);
  std::filesystem::remove_all(folder);
  return run;
}

void Print(const char* what, const Run& run) {
  std::printf("%sgui start: window %ld ms, rss %ld MB, children %d, cpu %ld ms\n", what,
              run.WindowMs, run.RssMb, run.Children, run.CpuMs);
}

} // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string tavrino = TAV_TAVRINO_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--tavrino") == 0)
      tavrino = argv[i + 1];
  }
  if (!getenv("DISPLAY")) {
    std::fprintf(stderr, "gui_startup: no X display (run it under xvfb-run)\n");
    return 2;
  }
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.1f\n", load[0]);
  std::vector<Run> all;
  for (int i = 0; i < runs; ++i) {
    all.push_back(StartOnce(tavrino));
    Print("  ", all.back());
  }
  std::sort(all.begin(), all.end(),
            [](const Run& a, const Run& b) { return a.WindowMs < b.WindowMs; });
  Print("", all[all.size() / 2]);
  return all[all.size() / 2].WindowMs < 0 ? 1 : 0;
}
