// Interpreter benchmarks: each program runs headless through the real run loop
// (RunProgram, then RunSlice until it stops) and reports statements per second.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/text.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "platform/ui/ui.h"
#include "shell/program_file.h"
#include "shell/console.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

struct Bench {
  const char* name;
  const char* program;
  const char* target;
  bool breakOnRow = false; // one Break On row in use: Equals Target -1 on X (never met)
};

const Bench kBenches[] = {
    {"loop", "N = 3000000 : X = 0\nDO : X = X + 1 : LOOP UNTIL X >= N",
     ">= 5,000,000 statements/s"},
    {"loop+breakon", "N = 3000000 : X = 0\nDO : X = X + 1 : LOOP UNTIL X >= N",
     ">= half the loop's rate", true},
    {"expressions",
     "I = 0 : C = 0 : A$ = \"\"\n"
     "DO\n"
     "  I = I + 1\n"
     "  B$ = \"item\" + \"-\" + \"part\"\n"
     "  IF B$ + \"a\" > \"item\" AND I * 2 + 1 > 3 THEN C = C + 1 ELSE C = C - 1\n"
     "  A$ = B$ + B$\n"
     "LOOP UNTIL I >= 300000",
     ">= 1,000,000 statements/s"},
    {"print", "I = 0\nDO : I = I + 1 : PRINT \"Line\"; I : LOOP UNTIL I >= 100000",
     "100,000 lines in under 1 s"},
    {"files",
     "OPEN \"bench.txt\" FOR OUTPUT AS #1\n"
     "FOR I = 1 TO 100000 : PRINT #1, \"Line\"; I : NEXT\n"
     "CLOSE #1 : OPEN \"bench.txt\" FOR INPUT AS #1 : N = 0\n"
     "DO WHILE NOT EOF(#1) : LINE INPUT #1, L$ : N = N + 1 : LOOP\n"
     "CLOSE #1 : KILL \"bench.txt\" : IF N <> 100000 THEN ERROR \"lines lost\"",
     "100,000 lines written and read back in under 1 s"},
};

} // namespace

int main() {
  // The same start-up as basrun: headless toolkit, default board, console gadget.
  StartOptions options;
  options.Headless = true;
  options.OpenNoProgram = true;
  if (StartTavrino(options) != 0) return 1;
  for (const Bench& b : kBenches) {
    ClearConsole();
    LoadProgramText(Utf8ToText(b.program), Text());
    // The row is chosen in window 26 as the user chooses it; Run reads the table.
    ClearGadgetItems(GadgetBreakVariableBase);
    AddGadgetItem(GadgetBreakVariableBase, -1, Text());
    AddGadgetItem(GadgetBreakVariableBase, -1, u"X");
    SetGadgetState(GadgetBreakVariableBase, b.breakOnRow ? 1 : 0);
    SetGadgetState(GadgetBreakConditionBase, b.breakOnRow ? 4 : 0);
    SetGadgetText(GadgetBreakTargetBase, b.breakOnRow ? u"-1" : u"");
    StepStatementCount = 0;
    auto start = std::chrono::steady_clock::now();
    RunProgram();
    RunMainLoopUntil([] { return RunState == kStopped; }, 60000, 0);
    FlushConsoleOutput();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Text status = StatusText();
    std::printf("%-12s %10d statements in %.3f s = %12.0f statements/s  (target %s)%s%s\n",
                b.name, StepStatementCount, seconds, StepStatementCount / seconds, b.target,
                status == u"Program finished" ? "" : "  status: ",
                status == u"Program finished" ? "" : TextToUtf8(status).c_str());
  }
  ShutdownFacilities();
  return 0;
}
