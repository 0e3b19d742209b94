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

// Opens and binds a new level for the routine defined at statement defLine; 1 when
// done, 0 after an error. kind is RoutineKindSub, RoutineKindFunction or
// RoutineKindInterrupt.
int CallUserRoutine(int defLine, std::vector<Value>& args, int64_t argCount, int kind,
                    int returnLine);
// END SUB, END FUNCTION, EXIT SUB, EXIT FUNCTION: leaves the current level.
void ReturnFromRoutine();
// The SUB call statement (NAME args, NAME(args), CALL NAME args).
void CallSubByName(std::u16string_view name, std::u16string_view argsText);
// One argument at the cursor, with the caller's variable when it is one.
void ParseCallArgument(Value& value);
// A user FUNCTION run from an expression; its value lands in result.
void RunUserFunction(std::u16string_view name, std::vector<Value>& args, int64_t argCount,
                     Value& result);
// NAME or NAME(args) inside an expression, the cursor after the name.
void CallFunctionInExpression(std::u16string_view name, Value& result);

} // namespace tav
