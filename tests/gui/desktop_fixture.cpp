#include "desktop_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

#include <cstring>

namespace tav {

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

pid_t SpawnProcess(std::vector<std::string> args, const std::filesystem::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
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
    waitpid(child, &status, 0);
    return -1;
  }
  return status;
}

} // namespace tav
