/*
 * Swaps an edited program text into a run that is under way. The statement indexes held by the
 * call, GOSUB, FOR and interrupt state are first turned into editor line and offset, then the new
 * text is loaded and linked, and finally each index is looked up again and written back in place.
 * Lines are matched by the unchanged head and tail of the two texts. If linking fails, the old
 * text is loaded again and the indexes are not rewritten.
 */
#include "editor/live_edit.h"

#include <algorithm>
#include <vector>

#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

// A remembered statement index and where it stood in the old text.
struct SavedPosition {
  // One of the two pointers is set, depending on the width of the variable; it points at the live
  // variable, so Write changes the run state directly.
  int64_t* Wide = nullptr;
  int* Narrow = nullptr;
  int Line = 0;   // editor line; -1 beyond the last statement; 0 left alone
  int Offset = 0; // statements before it on its line
};

int64_t Read(const SavedPosition& p) { return p.Wide ? *p.Wide : *p.Narrow; }
void Write(const SavedPosition& p, int64_t x) {
  if (p.Wide)
    *p.Wide = x;
  else
    *p.Narrow = int(x);
}

void Locate(SavedPosition& p) {
  const int64_t x = Read(p);
  if (x < 1) return;
  if (x > ProgramLineCount) {
    p.Line = -1;
    return;
  }
  const int line = ProgramLines[size_t(x)].sourceLine;
  if (line < 1) return; // a library statement: the library does not change with an edit
  p.Line = line;
  // If statements 5, 6 and 7 share one editor line, index 7 gets offset 2. The count adds to
  // Offset, so a position must be located only once.
  for (int64_t i = x - 1; i >= 1 && ProgramLines[size_t(i)].sourceLine == line; --i) ++p.Offset;
}

// A single-line IF whose remaining parts a return is to run: its continuation holds
// places in the statement's text, so it is dropped unless the statement it finds again
// reads exactly as before (the return then goes on after the IF).
struct SavedContinuation {
  InlineContinuation* Continuation;
  Text OldText;
};

std::vector<SavedContinuation> RememberedContinuations(std::vector<SavedPosition>& positions) {
  std::vector<SavedContinuation> saved;
  auto remember = [&](InlineContinuation& c) {
    if (c.line < 1 || c.line > ProgramLineCount) return;
    saved.push_back({&c, ProgramLines[size_t(c.line)].text});
    // The index joins the common list to be moved with the others. Only this new entry is located,
    // since the earlier ones already have their offsets.
    positions.push_back({nullptr, &c.line});
    Locate(positions.back());
  };
  // Clamping keeps the loops inside the fixed-size stacks whatever the counter holds.
  const int64_t depth = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth);
  for (int64_t level = 1; level <= depth; ++level) remember(Scopes[level].continuation);
  for (int i = 0; i < std::clamp(GosubCount, 0, kGosubStackSize); ++i)
    remember(GosubContinuations[i]);
  for (int64_t level = 0; level <= depth; ++level) remember(ReturnedContinuations[level]);
  remember(InterruptContinuation);
  return saved;
}

std::vector<SavedPosition> RememberedPositions() {
  std::vector<SavedPosition> positions;
  positions.push_back({&CurrentLine, nullptr});
  const int64_t depth = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth);
  for (int64_t level = 1; level <= depth; ++level)
    positions.push_back({&Scopes[level].returnLine, nullptr});
  for (int i = 0; i < std::clamp(GosubCount, 0, kGosubStackSize); ++i)
    positions.push_back({nullptr, &GosubStack[i]});
  for (int i = 0; i < std::clamp(ForStackCount, 0, kForStackSize); ++i)
    positions.push_back({nullptr, &ForStack[i].bodyLine});
  positions.push_back({nullptr, &InterruptReturnLine});
  for (SavedPosition& p : positions) Locate(p);
  return positions;
}

} // namespace

void MoveLiveEditLine(int oldLine, int offset, int oldLines, int newLines, int head, int tail,
                      int& newLine, int& newOffset) {
  newLine = oldLine;
  newOffset = offset;
  if (oldLine < 1) return;
  if (oldLine > oldLines - tail) {
    newLine = oldLine + newLines - oldLines;
  } else if (oldLine > head) {
    newLine = std::min(oldLine, newLines);
    newOffset = 0;
  }
}

int ApplyLiveEdit() {
  const Text edited = EditorGetAllText();
  if (edited == RunningProgramText) return 1;
  // RunningProgramText is left as it was, so a later call still sees the difference and can apply
  // it.
  if (FunctionPauseDepth >= 1) {
    SetStatusText(u"Code changes are picked up when the program next stops outside the FUNCTION");
    return 1;
  }
  // Must come before LoadProgram, because Locate reads the old statement table.
  std::vector<SavedPosition> positions = RememberedPositions();
  const std::vector<SavedContinuation> continuations = RememberedContinuations(positions);

  std::vector<Text> a, b;
  const int oldLines = int(SplitLinesToArray(RunningProgramText, a));
  const int newLines = int(SplitLinesToArray(edited, b));
  int head = 0;
  while (head < oldLines && head < newLines && a[size_t(head + 1)] == b[size_t(head + 1)]) ++head;
  int tail = 0;
  // The tail may not reach into the head, or a repeated line would be counted twice: going from
  // two equal lines to one gives head 1 and tail 0.
  while (tail < oldLines - head && tail < newLines - head &&
         a[size_t(oldLines - tail)] == b[size_t(newLines - tail)])
    ++tail;

  LoadProgram(edited);
  if (!BuildBlockLinks()) {
    LoadProgram(RunningProgramText);
    BuildBlockLinks();
    SetStatusText(u"Fix the error, then press Run or Step again");
    return 0;
  }
  for (const SavedPosition& p : positions) {
    if (p.Line == 0) continue;
    int line = -1, offset = 0;
    if (p.Line > 0) MoveLiveEditLine(p.Line, p.Offset, oldLines, newLines, head, tail, line, offset);
    Write(p, LineIndexForSourceLine(line, offset));
  }
  // Runs after the indexes are written back, since the comparison needs the statement's new place;
  // the range test guards the table access.
  for (const SavedContinuation& c : continuations) {
    const int x = c.Continuation->line;
    if (x < 1 || x > ProgramLineCount || ProgramLines[size_t(x)].text != c.OldText)
      *c.Continuation = {};
  }
  RunningProgramText = edited;
  return 1;
}

} // namespace tav
