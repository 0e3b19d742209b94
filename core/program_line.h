// One statement of the statement table: the interpreter keeps statement texts, not
// tokens, and parses a text each time it runs.
#pragma once
#include "core/text.h"

namespace tav {

struct ProgramLine {
  Text text;            // trimmed, as written; never empty, never a REM
  int sourceLine = 0;   // 1-based editor line; negative for library lines
  // The statement before it in the table is on the same editor line (never for a
  // library line): run straight after it, it continues that line's visit.
  bool continuesLine = false;
  // Between a FOR's first NEXT and a later NEXT that closes it too (the second
  // NEXT's path): EXIT FOR and CONTINUE FOR here take the loop open at run time.
  bool forOfRunTime = false;
  // sourceLine when every run of the statement starts a visit of its line (a line of the
  // program that no statement before it continues), else 0: the trace ring's entry.
  int visitLine = 0;
  int link = 0;         // partner block statement (0 none)
  int blockEnd = 0;     // END IF / END SELECT of an IF, ELSEIF, ELSE, SELECT or CASE
  int enclosingDo = 0;  // innermost DO open here (0 none)
  int enclosingFor = 0; // innermost FOR open here (0 none)
  // Innermost SELECT CASE block that holds it: a CASE, a statement of a CASE or the END
  // SELECT (0 none). A SELECT CASE's own is the block outside it.
  int enclosingSelect = 0;
  int startColumn = 0;  // 0-based, tabs counted as one blank
  int endColumn = 0;    // one past the statement's last character
  // Filled lazily by the executor: the statement's keyword action and where its
  // rest begins, so a statement's first word is looked up once per load, not
  // once per execution. -1 = not looked up yet.
  int cachedAction = -1;
  int cachedKeywordLength = 0; // the first word (0 for "?")
  int cachedRestStart = 0;
  // The executor's shortcut to what the statement does, learnt from a run of its text
  // (a compiled assignment, a NEXT's name, a jump's target); valid only while fastEpoch
  // is the statement caches' epoch.
  uint64_t fastEpoch = 0;
  using Shortcut = void (*)(const ProgramLine&);
  Shortcut fastRun = nullptr;
  int fastData = 0;
  int fastTries = 0; // runs without learning one
};

} // namespace tav
