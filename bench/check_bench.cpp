// Times a whole check of a 10,000-line program, and the restyle that one typed
// character costs in it (only the dirty line, on the next timer tick).
#include <chrono>
#include <cstdio>

#include "core/ids.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"

using namespace tav;

namespace {

// Generates a program of FOR, IF, DO and GOSUB blocks, loads it into the headless editor and times
// CheckProgram on the whole text, then a single typed character. BenchProgram counts lines in n as
// it appends, and ends with the label and SUB that the blocks call, so those calls have a target.
// The program is checked, not run.
Text BenchProgram(int lines) {
  Text program = u"OPTION EXPLICIT\nDIM INTEGER total, i, j\nDIM FLOAT values(100)\n";
  int n = 3;
  while (n + 11 + 4 <= lines) {
    program += u"FOR i = 1 TO 100\n"
               u"  values(i) = SIN(i) * 2.5 + LEN(STR$(i))\n"
               u"  IF values(i) > 1 THEN\n"
               u"    total = total + i ' count it\n"
               u"  ELSE\n"
               u"    PRINT \"small: \"; values(i), MID$(\"abc\", 2, 1)\n"
               u"  END IF\n"
               u"NEXT i\n"
               u"Report total, 2\n"
               u"DO WHILE j < 3: j = j + 1: LOOP\n"
               u"GOSUB Done\n";
    n += 11;
  }
  while (n++ < lines) program += u"total = total + 1\n";
  program += u"Done: RETURN\nSUB Report(a%, b%)\n  PRINT a%, b%\nEND SUB\n";
  return program;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main() {
  ResetSettings(Settings);
  OpenWindow(0, 0, 0, 900, 700, u"Tavrino", WindowTitleBar);
  CreateGadget(GadgetKind::CodeEditor, GadgetCodeEditor, GadgetParent(0), 0, 0, 800, 600);
  SetupEditor();
  SetEditorKeywords();
  SetEditorText(BenchProgram(10000));
  std::printf("program: %d lines\n", EditorLineCount());

  double best = 1e9;
  int problems = 0;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    problems = CheckProgram();
    // The fastest of the five runs counts, as other load on the machine can only add time.
    best = std::min(best, Ms(std::chrono::steady_clock::now() - start));
  }
  std::printf("full check: %.1f ms (best of 5), %d problem(s); target under 200 ms\n", best,
              problems);
  for (size_t i = 0; i < ProblemList.size() && i < 3; ++i)
    std::printf("  line %lld: %s\n", (long long)ProblemList[i].line,
                TextToUtf8(ProblemList[i].message).c_str());

  // The caret moves before the clock starts, so only the typing and the tick are timed.
  SciGotoPos(GadgetCodeEditor, SciPositionFromLine(GadgetCodeEditor, 5000));
  auto start = std::chrono::steady_clock::now();
  SimulateTyping(GadgetCodeEditor, u"x");
  // No main loop runs here, so the timer tick that restyles the dirty line is called by hand.
  EditorTimerTick();
  std::printf("one typed character and its timer tick: %.2f ms\n",
              Ms(std::chrono::steady_clock::now() - start));
  // Only the full check decides the exit code; the typing time and the problem count are just
  // printed.
  return best < 200.0 ? 0 : 1;
}
