// A program that prints without line ends as fast as it can, in the real program on an X
// server (run it under Xvfb): how many characters a second reach the console while the
// window stays responsive, and the resident memory as the printing goes on.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/console_flood [--seconds N]
//     [--program TEXT]
//
// Tavrino runs in this process, on a settings folder of its own, with the console shown.
// The characters are counted where the interpreter hands its lines to the console.
// Responsiveness is the longest main-loop pass: a click or a key waits at most for the
// pass under way. Prints every 10 s, then a summary:
//   console flood: C characters/s, longest pass P ms (processor Q ms), rss at 10 s A MB,
//   at the end B MB
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "interpreter/run_control.h"
#include "platform/ui/ui.h"
#include "editor/code_editor.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"

using namespace tav;

namespace {

uint64_t Characters = 0;
void (*PrintLine)(const Text&) = nullptr;
void (*WriteLine)(const Text&) = nullptr;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  std::string program = "DO : PRINT \"3 \"; : LOOP";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
      seconds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--program") && i + 1 < argc)
      program = argv[++i];
    else {
      std::fprintf(stderr, "usage: console_flood [--seconds N] [--program TEXT]\n");
      return 2;
    }
  }
  char folder[] = "/tmp/tav_console_flood_XXXXXX";
  if (!mkdtemp(folder))
    return 1;
  setenv("XDG_CONFIG_HOME", folder, 1);
  if (!InitToolkit(argc, argv)) {
    std::fprintf(stderr, "console_flood: the window toolkit cannot start (no display?)\n");
    return 1;
  }
  StartOptions options;
  options.OpenNoProgram = true;
  if (StartTavrino(options) != 0)
    return 1;
  RunMainLoopUntil([] { return false; }, 1000);

  PrintLine = Host.ConsolePrintLine;
  WriteLine = Host.ConsoleWriteLine;
  Host.ConsolePrintLine = [](const Text& text) {
    Characters += text.size();
    PrintLine(text);
  };
  Host.ConsoleWriteLine = [](const Text& text) {
    Characters += text.size();
    WriteLine(text);
  };

  SetEditorText(Utf8ToText(program + "\n"));
  WindowEvent run;
  run.Kind = EventKind::Menu;
  run.Window = WindowMain;
  run.MenuId = MenuIdRun;
  HandleEvent(run);

  const int64_t start = NowMs();
  double longestWall = 0, longestCpu = 0, residentAt10 = 0;
  int64_t nextReport = start + 10000;
  while (NowMs() - start < int64_t(seconds) * 1000 && RunState != kStopped) {
    const int64_t wall = NowMs();
    const double cpu = ThreadCpuMs();
    MainLoopPass(10);
    longestWall = std::max(longestWall, double(NowMs() - wall));
    longestCpu = std::max(longestCpu, ThreadCpuMs() - cpu);
    if (NowMs() >= nextReport) {
      const double rss = ResidentMb();
      if (residentAt10 == 0)
        residentAt10 = rss;
      std::printf("%3lld s: %llu characters, %.0f MB resident\n",
                  (long long)((NowMs() - start) / 1000), (unsigned long long)Characters, rss);
      std::fflush(stdout);
      nextReport += 10000;
    }
  }
  const double elapsed = double(NowMs() - start) / 1000.0;
  StopRunningProgram();
  MainLoopPass(10);
  std::printf("console flood: %.0f characters/s, longest pass %.0f ms (processor %.0f ms), rss at "
              "10 s %.0f MB, at the end %.0f MB\n",
              double(Characters) / elapsed, longestWall, longestCpu, residentAt10, ResidentMb());
  RunExitSequence();
  ShutdownToolkit();
  std::string remove = std::string("rm -rf ") + folder;
  if (std::system(remove.c_str()) != 0)
    std::fprintf(stderr, "console_flood: could not remove %s\n", folder);
  return 0;
}
