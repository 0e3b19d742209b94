// A program that prints without line ends, as fast as it can: Tavrino stays responsive and
// its memory stays flat, and basrun prints what such a program printed when its time is up.
//
// Responsiveness is measured as Tavrino's own work, not by the wall clock of a loaded
// machine: an event waits at most for the main-loop pass under way, so the processor time
// of the longest pass bounds how long a click or a key waits (under 2 s, and some 100 ms
// on an idle machine); the menu must then open, and Stop must end the run in the pass
// that takes its key. The wall clock of a loaded machine would fail such a test by chance.
#include <X11/keysym.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"

namespace tav {
namespace {

constexpr const char* kMain = kMainTitle;

// Processor time of this thread (the main loop's) in ms.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The process's resident memory in MB (/proc/self/statm).
double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One main-loop pass; its processor time goes into longest.
void TimedPass(double& longest) {
  const double start = ThreadCpuMs();
  MainLoopPass(10);
  longest = std::max(longest, ThreadCpuMs() - start);
}

class ConsoleFloodGui : public DesktopTavrinoTest {};

TEST_F(ConsoleFloodGui, AProgramPrintingWithoutLineEndsKeepsTavrinoResponsive) {
  Run(u"DO : PRINT \"3 \"; : LOOP\n");
  ASSERT_TRUE(WaitFor([] { return RunState != kStopped && OnScreen(WindowConsole); }))
      << "the run did not start with the console shown";

  // Ten seconds of printing.
  double longest = 0;
  int passes = 0;
  for (const int64_t end = NowMs() + 10000; NowMs() < end; ++passes)
    TimedPass(longest);
  ASSERT_NE(RunState, kStopped);
  EXPECT_GT(ConsoleLineCount(), 100) << "the program hardly printed";
  EXPECT_LE(PendingConsoleOutput.size(), size_t(kConsoleLineWidth));
  const double printing = longest;
  EXPECT_LT(printing, 2000.0) << "a main-loop pass took " << printing
                              << " ms of processor time (" << passes << " passes)";
  const double resident = ResidentMb();
  EXPECT_LT(resident, 300.0);

  // The File menu of the main window opens from the keyboard (Alt+F) while the program
  // prints, and closes again. The keys go again while no menu shows: the window manager
  // may pass the focus on late.
  ActivateTitled(kMain, false);
  bool open = false;
  for (int64_t end = NowMs() + 60000; !open && NowMs() < end;) {
    for (int64_t wait = NowMs() + 5000; !HasKeyboard(WindowMain) && NowMs() < wait;)
      TimedPass(longest);
    PressChord({XK_Alt_L, XK_f});
    for (int64_t wait = NowMs() + 5000; !open && NowMs() < wait; open = MenuShown())
      TimedPass(longest);
    if (!open) ActivateTitled(kMain, false);
  }
  ASSERT_TRUE(open) << "the File menu did not open";
  PressChord({XK_Escape});
  for (int64_t end = NowMs() + 60000; MenuShown() && NowMs() < end;)
    TimedPass(longest);
  ASSERT_FALSE(MenuShown()) << "Esc left the menu open";
  EXPECT_NE(RunState, kStopped);

  // Stop (Shift+F5) in the main window ends the run in the pass that takes the key.
  ASSERT_TRUE(WaitFor([] { return HasKeyboard(WindowMain); }));
  PressChord({XK_Shift_L, XK_F5});
  double stopPass = 0;
  for (int64_t end = NowMs() + 60000; RunState != kStopped && NowMs() < end;) {
    double pass = 0;
    TimedPass(pass);
    if (RunState == kStopped) stopPass = pass;
  }
  ASSERT_EQ(RunState, kStopped) << "Shift+F5 did not stop the program";
  EXPECT_LT(stopPass, 2000.0) << "the pass that stopped the run took " << stopPass << " ms";
  EXPECT_LT(longest, 2000.0) << "a main-loop pass took " << longest << " ms of processor time";

  // The console shows what the model holds: lines of the console's width, the open line
  // written out by the stop.
  FlushConsoleOutput();
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());
  ASSERT_GT(ConsoleLineCount(), 1);
  EXPECT_EQ(ConsoleLineText(0).size(), size_t(kConsoleLineWidth));
  EXPECT_LE(ConsoleLineCount(), kConsoleMaxLines);
  EXPECT_LT(ResidentMb(), 300.0);
  std::printf("[ info ] %d passes in 10 s, the longest %.0f ms of processor time (%.0f ms with "
              "the menu and Stop), the stop's pass %.1f ms, %.0f MB resident\n",
              passes, printing, longest, stopPass, resident);
}

#ifdef TAV_BASRUN_PATH
// basrun with --timeout on a program that prints without line ends: exit code 3, the
// console as it stood (lines of the console's width and the open line), and its memory
// flat (the peak resident memory of the whole run).
TEST(BasrunConsoleFlood, PrintsWhatTheProgramPrintedWhenItTimesOut) {
  const std::filesystem::path folder = FreshFolder("basrun_flood");
  const std::filesystem::path program = folder / "flood.bas";
  const std::filesystem::path out = folder / "out.txt";
  std::ofstream(program) << "DO : PRINT \"3 \"; : LOOP\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::freopen(out.c_str(), "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(TAV_BASRUN_PATH, TAV_BASRUN_PATH, program.c_str(), "--timeout", "3", (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::ifstream in(out);
  std::string line;
  int lines = 0;
  std::string last;
  while (std::getline(in, line)) {
    ++lines;
    if (lines == 1) {
      EXPECT_EQ(line.size(), size_t(kConsoleLineWidth));
      EXPECT_EQ(line.substr(0, 6), "3 3 3 ");
    }
    EXPECT_LE(line.size(), size_t(kConsoleLineWidth));
    last = line;
  }
  EXPECT_GT(lines, 1);
  EXPECT_LE(lines, kConsoleMaxLines);
  EXPECT_EQ(last.substr(0, 2), "3 ") << "the open line was not printed";
  EXPECT_LT(usage.ru_maxrss, 150 * 1024) << "basrun's peak resident memory " << usage.ru_maxrss
                                         << " KB";
  std::filesystem::remove_all(folder);
}
#endif

} // namespace
} // namespace tav
