/*
 * Runs Tavrino under a window manager in two ways: inside the test process, where a fixture wraps
 * the base set-up and tear-down, or as a child process on a virtual X screen. The second way
 * switches DISPLAY first, so the window manager, the child and the window queries all use the new
 * screen. Start and Steady then poll the windows until their frames stop changing, and Stop closes
 * the program and collects its exit status.
 */
#include "desktop_fixture.h"

#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

#include <cstdlib>
#include <cstring>

namespace tav {

// The comparisons are strict, so rectangles that merely touch do not overlap: with X 0, Width 10
// beside X 10, the test 10 < 10 fails.
bool Overlaps(const UiRect& a, const UiRect& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
         b.Y < a.Y + a.Height;
}

UiRect WindowFrame(const char* title) {
  UiRect r{0, 0, 0, 0};
  FrameRectOf(title, std::strcmp(title, kMainTitle) != 0, r.X, r.Y, r.Width, r.Height);
  return r;
}

void DesktopTavrinoTest::SetUp() {
  Wm = StartWindowManager();
  if (Wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  GuiTavrinoTest::SetUp();
}

void DesktopTavrinoTest::TearDown() {
  GuiTavrinoTest::TearDown();
  StopProcess(Wm);
}

std::string Describe(const UiRect& r) {
  return std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" +
         std::to_string(r.Height);
}

TavrinoOnScreen::TavrinoOnScreen(int width, int height, const std::filesystem::path& config)
    : Titles{kMainTitle, "Tavrino - Pico", "Tavrino - Command and Breakpoints",
             "Tavrino - Console"} {
  const char* old = std::getenv("DISPLAY");
  OldDisplay = old ? old : "";
  Xvfb = StartScreen(width, height, Display);
  // Wm keeps its -1 and DISPLAY stays as it was, so Ready() reports false.
  if (Xvfb < 0)
    return;
  ::setenv("DISPLAY", Display.c_str(), 1);
  Wm = StartWindowManager();
  Config = config;
}

TavrinoOnScreen::~TavrinoOnScreen() {
  // The program goes first, while the screen and window manager it needs to close normally still
  // run.
  Stop();
  StopProcess(Wm);
  StopProcess(Xvfb);
  ::setenv("DISPLAY", OldDisplay.c_str(), 1);
}

bool TavrinoOnScreen::Start(const std::vector<std::string>& args) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = oldConfig ? oldConfig : "";
  ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
  std::vector<std::string> command{TAV_TAVRINO_PATH};
  command.insert(command.end(), args.begin(), args.end());
  // The child receives the environment as it is at this call, so the settings folder must be set
  // before it.
  Child = SpawnProcess(command);
  ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  if (Child <= 0)
    return false;
  bool shown = false;
  for (int64_t end = NowMs() + 60000; !shown && NowMs() < end; SleepMs(100))
    shown = CountVisibleWindowsTitled(kMainTitle) == 1 &&
            CountVisibleWindowsTitled("Tavrino - Pico") == 1;
  return shown && Steady();
}

bool TavrinoOnScreen::Steady() {
  // Any difference restarts the one-second count: a move seen at 900 ms puts success at 1900 ms or
  // later.
  std::map<std::string, std::string> last;
  int64_t since = NowMs();
  for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(200)) {
    const std::map<std::string, std::string> now = Places();
    if (now != last) {
      last = now;
      since = NowMs();
    } else if (NowMs() - since >= 1000) {
      return true;
    }
  }
  return false;
}

std::map<std::string, std::string> TavrinoOnScreen::Places() {
  std::map<std::string, std::string> places;
  for (const std::string& title : Titles)
    if (CountVisibleWindowsTitled(title.c_str()) > 0)
      places[title] = Describe(WindowFrame(title.c_str()));
  return places;
}

bool TavrinoOnScreen::Stop() {
  if (Child <= 0)
    return true;
  const bool closed = SendCloseToWindowTitled(Child, kMainTitle, 5000);
  // A timeout of 0 skips the polling, so a child that could not be asked to close is killed at
  // once.
  const int status = WaitForExit(Child, closed ? 30000 : 0);
  Child = 0;
  return closed && status != -1;
}

bool TavrinoOnScreen::Keys(const std::vector<unsigned long>& keysyms) {
  const bool menu = MenuShown();
  if (!PressChord(keysyms))
    return false;
  // Opening is expected only from left Alt plus one key with no menu shown; with a menu already
  // open, the wait is for it to close.
  const bool opens = !menu && keysyms.size() == 2 && keysyms[0] == XK_Alt_L;
  if (!menu && !opens)
    return true;
  for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(50))
    if (MenuShown() == opens)
      return true;
  return MenuShown() == opens;
}

pid_t SpawnProcess(std::vector<std::string> args, const std::filesystem::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // File actions run in order, so descriptor 1 already points at the file when 2 is duplicated
    // from it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}

int WaitForExit(pid_t child, int timeoutMs) {
  int status = 0;
  pid_t done = 0;
  for (int64_t end = NowMs() + timeoutMs; done == 0 && NowMs() < end; SleepMs(20))
    done = waitpid(child, &status, WNOHANG);
  if (done != child) {
    kill(child, SIGKILL);
    // Reaps the killed child so that no zombie remains.
    waitpid(child, &status, 0);
    return -1;
  }
  return status;
}

} // namespace tav
