// basrun: runs a .bas file through the real interpreter on the headless toolkit and
// prints the console. A test tool: the golden programs of tests/programs use it.
//
//   basrun FILE.bas [--input FILE] [--drive-a DIR] [--drive-b DIR] [--board NAME]
//                   [--panel NAME[,ORIENTATION]] [--keys FILE] [--timeout S]
//                   [--answer BUTTON] [--command LINE]...
//
// --panel chooses the display panel before the run as the Display window's choice does;
// --keys puts each line of FILE, then a CR, into the key buffer once the run has started,
// so that a program waiting on INKEY$ runs without a keyboard.
//
// Exit codes: 0 the program ended normally, 1 it stopped with an error (the status
// "Error in line N: message" is then the last line printed), 2 a usage fault, 3 the
// timeout passed, 128 + the signal's number when SIGTERM or SIGINT ended it (the run is
// stopped and the console printed as it stands).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include "app/main_loop.h"
#include "app/run_feed.h"
#include "app/startup.h"
#include "core/ids.h"

#include "core/clock.h"
#include "core/console_state.h"
#include "core/run_state.h"
#include "core/text.h"
#include "core/text_file.h"
#include "display/display.h"
#include "interpreter/calls.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "platform/ui/quit_signal.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

struct BasrunOptions {
  std::string file;
  std::string inputFile;
  std::string driveA;
  std::string driveB;
  std::string board;
  std::string panel;
  std::string keysFile;
  std::string answer;
  double timeoutSeconds = 10;
  std::vector<std::string> commands;
};

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "basrun: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: basrun FILE.bas [--input FILE] [--drive-a DIR] [--drive-b DIR] "
               "[--board NAME] [--panel NAME[,ORIENTATION]] [--keys FILE] [--timeout S] "
               "[--answer yes|no|cancel|ok] [--command LINE]...\n");
  return 2;
}

// 0 when the options are sound, else the usage fault's exit code.
int ParseOptions(int argc, char** argv, BasrunOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--input" || a == "--drive-a" || a == "--drive-b" || a == "--board" ||
        a == "--panel" || a == "--keys" || a == "--answer" || a == "--timeout" ||
        a == "--command") {
      std::string v;
      if (!value(v)) return Usage(a + " needs a value");
      if (a == "--input") o.inputFile = v;
      else if (a == "--drive-a") o.driveA = v;
      else if (a == "--drive-b") o.driveB = v;
      else if (a == "--board") o.board = v;
      else if (a == "--panel") o.panel = v;
      else if (a == "--keys") o.keysFile = v;
      else if (a == "--command") o.commands.push_back(v);
      else if (a == "--answer") {
        if (v != "yes" && v != "no" && v != "cancel" && v != "ok")
          return Usage("--answer takes yes, no, cancel or ok");
        o.answer = v;
      } else {
        char* end = nullptr;
        double t = std::strtod(v.c_str(), &end);
        if (v.empty() || *end != '\0' || !(t > 0) || t > 86400)
          return Usage("--timeout takes a number of seconds above 0");
        o.timeoutSeconds = t;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      return Usage("only one program file");
    }
  }
  if (o.file.empty()) return Usage("no program file");
  return 0;
}

// One line of a C stream without its line end (LF or CR LF); false at the end.
bool ReadAnswerLine(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(char(c));
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool ReadAnswerLines(const std::string& path, std::vector<std::string>& lines) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  std::string line;
  while (ReadAnswerLine(in, line)) lines.push_back(line);
  std::fclose(in);
  return true;
}

void PrintConsole() {
  for (const Text& line : ConsoleLines()) std::printf("%s\n", TextToUtf8(line).c_str());
}

// Set once the main loop is over: the console is printed whatever the time.
std::atomic<bool> TimeoutWatchDone{false};

// The last resort of --timeout: a step that cannot be interrupted (loading a program,
// checking it) and still runs 2 s past the deadline ends the process with exit code 3.
// A one-shot interval timer rather than a watching thread: nothing to start or stop.
char TimeoutWatchMessage[128];
size_t TimeoutWatchLength = 0;

void TimeoutWatchFired(int) {
  if (TimeoutWatchDone) return;
  // Only async-signal-safe calls here: the message was written out beforehand.
  ssize_t ignored = write(STDERR_FILENO, TimeoutWatchMessage, TimeoutWatchLength);
  (void)ignored;
  _exit(3);
}

void StartTimeoutWatch(double seconds) {
  int n = std::snprintf(TimeoutWatchMessage, sizeof TimeoutWatchMessage,
                        "basrun: timeout after %g s (before the run could be stopped)\n",
                        seconds);
  TimeoutWatchLength = n > 0 ? std::min<size_t>(size_t(n), sizeof TimeoutWatchMessage - 1) : 0;
  struct sigaction action {};
  action.sa_handler = TimeoutWatchFired;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &action, nullptr);
  const double total = seconds + 2;
  itimerval timer{};
  timer.it_value.tv_sec = time_t(total);
  timer.it_value.tv_usec = suseconds_t((total - double(time_t(total))) * 1e6);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

// Leaves the process once its work is done: the console is printed, the facilities are
// shut and every C stream is flushed, so the destructors of the static tables (the
// command set, the word lists, the windows' records) have nothing left to give back;
// the system takes the memory back at once. The sanitizer and fuzzer builds leave through
// exit() as usual, so the leak check still runs there.
[[noreturn]] void LeaveProcess(int code) {
  std::fflush(nullptr);
#if TAV_BASRUN_FAST_EXIT
  std::_Exit(code);
#else
  std::exit(code);
#endif
}

} // namespace

int main(int argc, char** argv) {
  BasrunOptions options;
  if (int fault = ParseOptions(argc, argv, options)) return fault;

  // The timeout covers everything from here: start-up, loading and checking the program
  // (which cannot stop half way) and the run. The main loop ends a run that is still
  // going at the deadline; a load or check still busy a little later ends the process.
  RunFeed.Deadline = NowMs() + int64_t(options.timeoutSeconds * 1000);
  StartTimeoutWatch(options.timeoutSeconds);
  // SIGTERM and SIGINT stop the run as Tavrino's Quit does; a wait on standard input
  // for an INPUT answer comes back at once.
  CatchQuitSignals(true);

  if (std::FILE* probe = std::fopen(options.file.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    std::fprintf(stderr, "basrun: cannot read %s\n", options.file.c_str());
    return 2;
  }
  // The answers to INPUT: from --input, else from standard input one line at a time as
  // INPUT asks.
  std::vector<std::string>& answers = RunFeed.Lines;
  RunFeed.FromStdin = options.inputFile.empty();
  if (!options.inputFile.empty() && !ReadAnswerLines(options.inputFile, answers)) {
    std::fprintf(stderr, "basrun: cannot read %s\n", options.inputFile.c_str());
    return 2;
  }

  // The keys: each line's characters, then CR, as typed at the keyboard.
  Text keys;
  if (!options.keysFile.empty()) {
    std::vector<std::string> keyLines;
    if (!ReadAnswerLines(options.keysFile, keyLines)) {
      std::fprintf(stderr, "basrun: cannot read %s\n", options.keysFile.c_str());
      return 2;
    }
    for (const std::string& line : keyLines) keys += Utf8ToText(line) + u"\r";
  }

  MessageDialogPolicy policy;
  policy.Unattended = true;
  if (options.answer == "yes") policy.Answer = DialogAnswerChoice::Yes;
  else if (options.answer == "no") policy.Answer = DialogAnswerChoice::No;
  else if (options.answer == "cancel") policy.Answer = DialogAnswerChoice::Cancel;
  else if (options.answer == "ok") policy.Answer = DialogAnswerChoice::Ok;
  SetMessageDialogPolicy(policy);

  StartOptions start;
  start.Headless = true;
  start.OpenNoProgram = true;
  if (StartTavrino(start) != 0) {
    std::fprintf(stderr, "basrun: start-up failed\n");
    return 2;
  }
  std::error_code ec;
  if (!options.board.empty()) {
    int index = FindBoardByName(Utf8ToText(options.board));
    if (index < 0 || SelectBoardByIndex(index) != 0) {
      ShutdownFacilities();
      return Usage("unknown board " + options.board);
    }
  }

  // The display panel, as the Display window's panel and orientation choice sets it.
  if (!options.panel.empty()) {
    const size_t comma = options.panel.find(',');
    const std::string name = options.panel.substr(0, comma);
    const std::string orientation =
        comma == std::string::npos ? "LANDSCAPE" : options.panel.substr(comma + 1);
    SetLcdPanel(Utf8ToText(name), Utf8ToText(orientation));
    if (PanelName.empty()) {
      ShutdownFacilities();
      return Usage("unknown panel " + name);
    }
  }

  // The drive folders named here stand in for the chosen ones, for this run only.
  if (!options.driveA.empty() || !options.driveB.empty()) {
    for (const std::string* folder : {&options.driveA, &options.driveB}) {
      if (folder->empty()) continue;
      std::filesystem::path full = std::filesystem::absolute(*folder, ec);
      if (ec || !std::filesystem::is_directory(full, ec)) {
        ShutdownFacilities();
        return Usage("no such folder " + *folder);
      }
      (folder == &options.driveA ? DriveARoot : DriveBRoot) = Utf8ToText(full.string());
    }
    EnsureDriveAFolder();
  }

  // The program goes into the code editor as File > Open puts it there.
  std::filesystem::path full = std::filesystem::absolute(options.file, ec);
  const Text path = Utf8ToText(ec ? options.file : full.string());
  OpenProgramFile(path);
  if (CurrentProgramFile != path) {
    ShutdownFacilities();
    return 2;
  }

  // Run, through the dispatcher as the Run button sends it.
  WindowEvent run;
  run.Kind = EventKind::Menu;
  run.Window = WindowMain;
  run.MenuId = MenuIdRun;
  HandleEvent(run);
  KeyBuffer += keys; // the run emptied the buffer as it started

  NestedPumpHook = LookInsideNestedLoop;
  bool timedOut = !RunUntilStoppedOrDeadline();
  if (QuitSignalNumber() != 0) timedOut = false;
  if (timedOut) StopRunningProgram();
  const Text runStatus = StatusText();

  // Lines typed into the command box after the run, as a user would.
  for (const std::string& command : options.commands) {
    if (timedOut || QuitSignalNumber() != 0) break;
    // Typed into box 113 and Enter handled at once: the loop below would otherwise
    // find the program stopped before it took the posted key.
    SetGadgetText(GadgetCommandBox, Utf8ToText(command));
    WindowEvent enter;
    enter.Kind = EventKind::Menu;
    enter.Window = WindowCommand;
    enter.MenuId = MenuIdCommandEnter;
    HandleEvent(enter);
    timedOut = !RunUntilStoppedOrDeadline();
    if (QuitSignalNumber() != 0) timedOut = false;
    if (timedOut) StopRunningProgram();
  }

  NestedPumpHook = nullptr;
  TimeoutWatchDone = true;
  FlushConsoleOutput();
  PrintConsole();
  ShutdownFacilitiesAtExit();
  if (const int signal = QuitSignalNumber()) {
    std::fprintf(stderr, "basrun: ended by signal %d\n", signal);
    LeaveProcess(128 + signal);
  }
  if (timedOut) {
    std::fprintf(stderr, "basrun: timeout after %g s\n", options.timeoutSeconds);
    LeaveProcess(3);
  }
  if (runStatus.rfind(u"Error in ", 0) == 0) {
    std::printf("%s\n", TextToUtf8(runStatus).c_str());
    LeaveProcess(1);
  }
  LeaveProcess(0);
}
