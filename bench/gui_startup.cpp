// Start-up of the real program on an X server (run it under Xvfb): the time from launch
// until the main window is drawn (its toolbar's Run picture is on the screen), then the
// resident memory of the program and every process it started, and their number, once
// start-up has settled. Each run starts on a settings folder of its own (a first start)
// and ends the program with SIGTERM.
//
//   gui_startup [--runs N] [--tavrino PATH]
//
// Prints one line per run and, last, the median run:
//   gui start: window N ms, rss M MB, children K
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
bool ToolbarDrawn(Display* display, Window window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.width < 1 || a.height < 1)
    return false;
  const int height = std::min(a.height, 200);
  XImage* image = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (!image)
    return false;
  int green = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < a.width; ++x)
      if ((XGetPixel(image, x, y) & 0xFFFFFF) == 0x1EA03C)
        ++green;
  XDestroyImage(image);
  return green >= 20;
}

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

struct Run {
  long WindowMs = -1;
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
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const bool spawned =
      display && posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (spawned) {
    while (MsSince(start) < 60000) {
      const Window main = FindTitled(display, DefaultRootWindow(display), "Tavrino (Ver 1.2a)");
      if (main && ToolbarDrawn(display, main)) {
        run.WindowMs = MsSince(start);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
  std::printf("%sgui start: window %ld ms, rss %ld MB, children %d\n", what, run.WindowMs,
              run.RssMb, run.Children);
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
