// The command box: one line of MMBasic typed by the user and run at once in the
// program's current state (running, paused or stopped), with its history; and the two
// statements that run text or park variables: EXECUTE and SAVE / LOAD CONTEXT.
//
// CommandBoxActive, CommandBoxWhileStopped and ExecuteActive are in core/run_state.h,
// where run control, trace and the program loader read them.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "core/value.h"

namespace tav {

// A SUB called from the command box is cut off after this many statements.
constexpr int64_t kCommandBoxStatementLimit = 2000000;

// The history lives in Settings.Editor.CommandHistory (most recent first, at most 20,
// no duplicates); this is the entry shown while the user steps with Up and Down.
inline int CommandHistoryIndex = -1;

// The parked global variables of SAVE CONTEXT; memory only.
inline VariableMap SavedContextMap;
inline int SavedContextValid = 0;

// Enter (or the Run button) in the command box. taken: the line that Enter took out of the
// box at the press (the box then holds only what was typed since); else the box is read.
void RunCommandBoxLine(const Text* taken = nullptr);
// 1, with the status saying why, while no line may run: the last command is still
// running, or a statement executes under a nested event loop (a FUNCTION's).
int CommandLineRefusedNow();
// Runs one line in immediate mode: bare expressions are printed, a called SUB runs to
// its end, and the program's place is put back afterwards.
void ExecuteImmediateLine(std::u16string_view text);
// 1 for the keywords that need the program around them (FOR, GOTO, INPUT...).
int IsProgramOnlyKeyword(std::u16string_view word);

// The combo's item list from the history, and Up (-1) / Down (+1) through it.
void RefillCommandHistory();
void CommandHistoryMove(int step);
// Forgets the history and empties the box (a new program was opened).
void ClearCommandHistory();

// EXECUTE command$
void CmdExecute(std::u16string_view text);
// SAVE CONTEXT [CLEAR] (isSave 1) or LOAD CONTEXT [KEEP] (isSave 0); the parse state
// stands after the word CONTEXT.
void CmdContext(int isSave);
// SAVE or LOAD given its rest: 1 when it was the CONTEXT form and has been carried out.
int CmdSaveLoadContext(std::u16string_view keyword, std::u16string_view rest);

// Back to the start state; tests.
void ResetCommandBox();

} // namespace tav
