// Calls of the program's own SUBs and FUNCTIONs: binding arguments by value and by
// reference into a new scope level, the return that copies them back, the SUB call
// statement, and the nested run loop of a FUNCTION called inside an expression.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tav {

// The value of the FUNCTION that returned last.
inline Value FunctionResult;

// Set while the program is linked and its declarations prescanned: expressions read
// then must not run the program's own FUNCTIONs.
inline int UserFunctionsBlocked = 0;

// Opens and binds a new level for the routine defined at statement defLine; 1 when
// done, 0 after an error. kind is RoutineKindSub, RoutineKindFunction or
// RoutineKindInterrupt. targets, when given, holds for each argument passed by
// reference the caller's variable it names (nullptr: found by its name).
int CallUserRoutine(int defLine, std::vector<Value>& args, int64_t argCount, int kind,
                    int returnLine, Variable* const* targets = nullptr);
// END SUB, END FUNCTION, EXIT SUB, EXIT FUNCTION: leaves the current level.
void ReturnFromRoutine();
// Closes the levels above depth without copying anything back: FUNCTIONs that an
// error ended half way, when ON ERROR lets the program go on after the statement
// that called them.
void AbandonRoutineLevels(int64_t depth);
// The SUB call statement (NAME args, NAME(args), CALL NAME args).
void CallSubByName(std::u16string_view name, std::u16string_view argsText);
// The record the SUB call statement being run (CurrentLine), name and its arguments, made
// of its call, for a shortcut that calls it again by CallLearntSub; -1 when none was kept.
// Records last until the statement table changes.
int LearntSubCall(std::u16string_view name);
// The SUB call statement whose record LearntSubCall gave (-1: none), as CallSubByName
// does it: statement holds the name in its first nameLength characters and the
// arguments from argsStart on.
void CallLearntSub(int record, std::u16string_view statement, int nameLength, int argsStart);
// One argument at the cursor, with the caller's variable when it is one.
void ParseCallArgument(Value& value);
// A user FUNCTION run from an expression; its value lands in result.
void RunUserFunction(std::u16string_view name, std::vector<Value>& args, int64_t argCount,
                     Value& result);
// NAME or NAME(args) inside an expression, the cursor after the name.
void CallFunctionInExpression(std::u16string_view name, Value& result);

// ---- Calls held by compiled expressions ----
// The record of a call of FUNCTION name (upper case) for a compiled expression, or -1
// when name is no FUNCTION of the program. Records last until the statement table
// changes.
int CompiledFunctionCall(std::u16string_view name);
// The FUNCTION of that record run with arguments already read, as RunUserFunction.
void RunCompiledFunctionCall(int call, std::vector<Value>& args, int64_t argCount,
                             Value& result);
// An argument written as the plain name (upper case): true, with arg holding the value
// and the reference, when it names a variable that is passed by reference.
bool PassByReference(std::u16string_view name, uint64_t hash, Value& arg);
// Forgets the definitions read and the calls found (the statement table changes).
void DropRoutineCaches();

// The nested loops that run program statements inside one event (a FUNCTION in an
// expression, a SUB called from the command box) keep the windows alive with these.
// Every waiting window event goes to HandleEvent (the first waited for at most
// timeoutMs); 1 when the run must end (stopped, or Tavrino is quitting).
int PumpWindowEvents(int timeoutMs);
// A timed wait (PAUSE) waited out on the spot while events are handled; RunState is 1
// afterwards unless the run must end (result 1). With endOnPause, Pause or Break
// (a change of Paused) also ends the wait early with result 1.
int WaitOutTimedWait(bool endOnPause = false);
// A console INPUT (RunState 3) begun inside the FUNCTION called name, waited for on the
// spot while events are handled, until the answer is in (result 0) or the run must end
// (result 1). A pause meanwhile holds as a pause inside the FUNCTION does.
int WaitForConsoleAnswer(std::u16string_view name);
// Called by PumpWindowEvents before it looks for events, when set: a tool that drives
// the run from outside the main loop (basrun: its answers, its deadline) acts there too.
inline void (*NestedPumpHook)() = nullptr;

} // namespace tav
