// basrun: runs a .bas file through the real interpreter on the headless toolkit and
// prints the console. A test tool: the golden programs of tests/programs use it.
//
//   basrun FILE.bas [--input FILE] [--drive-a DIR] [--drive-b DIR] [--board NAME]
//                   [--timeout S] [--answer BUTTON] [--command LINE]...
//
// Exit codes: 0 the program ended normally, 1 it stopped with an error (the status
// "Error in line N: message" is then the last line printed), 2 a usage fault, 3 the
// timeout passed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/run_state.h"
#include "core/text.h"
#include "core/text_file.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

struct BasrunOptions {
  std::string file;
  std::string inputFile;
  std::string driveA;
  std::string driveB;
  std::string board;
  std::string answer;
  double timeoutSeconds = 10;
  std::vector<std::string> commands;
};

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "basrun: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: basrun FILE.bas [--input FILE] [--drive-a DIR] [--drive-b DIR] "
               "[--board NAME] [--timeout S] [--answer yes|no|cancel|ok] [--command LINE]...\n");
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
        a == "--answer" || a == "--timeout" || a == "--command") {
      std::string v;
      if (!value(v)) return Usage(a + " needs a value");
      if (a == "--input") o.inputFile = v;
      else if (a == "--drive-a") o.driveA = v;
      else if (a == "--drive-b") o.driveB = v;
      else if (a == "--board") o.board = v;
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

void PrintConsole() {
  for (const Text& line : ConsoleLines()) std::printf("%s\n", TextToUtf8(line).c_str());
}

} // namespace

int main(int argc, char** argv) {
  BasrunOptions options;
  if (int fault = ParseOptions(argc, argv, options)) return fault;

  Text program;
  if (!ReadTextFile(options.file, program)) {
    std::fprintf(stderr, "basrun: cannot read %s\n", options.file.c_str());
    return 2;
  }
  MessageDialogPolicy policy;
  policy.Unattended = true;
  if (options.answer == "yes") policy.Answer = DialogAnswerChoice::Yes;
  else if (options.answer == "no") policy.Answer = DialogAnswerChoice::No;
  else if (options.answer == "cancel") policy.Answer = DialogAnswerChoice::Cancel;
  else if (options.answer == "ok") policy.Answer = DialogAnswerChoice::Ok;
  SetMessageDialogPolicy(policy);

  // The program goes into the code editor as File > Open puts it there, then Run.
  LoadProgramText(program, Utf8ToText(options.file));
  PrescanEditorProgram();
  RunProgram();

  const int64_t deadline = NowMs() + int64_t(options.timeoutSeconds * 1000);
  bool timedOut = false;
  while (RunState != kStopped || PendingAction != kActionNone) {
    if (NowMs() >= deadline) {
      timedOut = true;
      break;
    }
    if (RunState != kStopped && !Paused) RunSlice();
    if (PendingAction != kActionNone) RunPendingAction();
    if (RunState == kTimedWait && !Paused) {
      int64_t wait = WakeTime - NowMs();
      if (wait > 0) SleepMs(wait < 5 ? wait : 5);
    }
  }
  if (timedOut) StopRunningProgram();

  PrintConsole();
  Text status = StatusText();
  if (timedOut) {
    std::fprintf(stderr, "basrun: timeout after %g s\n", options.timeoutSeconds);
    return 3;
  }
  if (status.rfind(u"Error in ", 0) == 0) {
    std::printf("%s\n", TextToUtf8(status).c_str());
    return 1;
  }
  return 0;
}
