// The expression evaluator: recursive descent over ten precedence levels, straight
// from the statement text at the parse cursor, into a Value. A number is a double or an
// exact 64-bit integer: two integers combine as integers (+ - * wrap around), a float
// with anything numeric as floats; / and ^ always give floats. The integer operators
// round a float operand half away from zero.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

constexpr int kNameIsVariable = 1;
constexpr int kNameIsFunction = 2;

// Upper-case name -> kNameIsVariable or kNameIsFunction, filled by EvalOperand the first
// time a name is resolved; emptied when blocks are linked and when the board changes.
extern NameMap<int> NameKindCache;

// The longest expression at the cursor; the cursor is left after it.
void EvaluateExpression(Value& v);
// The compiled forms of the expressions of the statement table (see statement_cache.h)
// are dropped with the other statement caches.
void DropCompiledExpressions();
// The compiled expression that starts at that offset of the current statement (-1 when
// there is none or it must be read from its text), and its evaluation.
int CompiledExpressionAt(int offset);
// True while the expression at that offset has not been compiled but may still be: a
// recursive FUNCTION reaches the statement again and again before its first reading
// ends, and that is no failure to compile.
bool CompiledExpressionPending(int offset);
void ReplayCompiledExpression(int index, Value& v);
// The same, true with the value in x when it is a number (v may have been used on the way);
// false with a string value in v, or after an error.
bool ReplayCompiledNumber(int index, double& x, Value& v);
// The same for a string: true with its text, which is read where it is (a variable's, a
// constant's, a part of one of them, or v's own) and stays valid until a variable changes
// or v is used; false with a number in v, or after an error.
bool ReplayCompiledText(int index, std::u16string_view& text, Value& v);
// A compiled expression of numbers only (constants, scalar names, operators, functions
// of numbers, LEN, VAL, ASC or INSTR of constants and names, comparisons of two of them
// that held strings) as steps: nullptr for any other; valid as long as the expression.
// Its run gives 1 with a float in x, 2 with an integer in i (and as a float in x), 0
// after an error; -1, with nothing done, when a name holds no number now (or a name a
// text function reads is not declared, or one compared as a text holds no string) and
// the expression must be replayed with a value (ReplayCompiledNumber). It runs no FUNCTION and changes no
// variable.
struct NumberProgram;
NumberProgram* NumberProgramOf(int index);
int RunNumberProgram(NumberProgram& p, double& x, int64_t& i);
int64_t CompiledExpressionLength(int index); // characters of text it stands for
// Whether it calls a FUNCTION of the program (whose statements may drop every compiled
// form while it runs).
bool CompiledExpressionCallsFunctions(int index);
struct CompiledElement;
// NAME(i [, j]) = value with the indexes and the value compiled (expression is the
// value's), as CmdLet runs it, with its errors.
void RunCompiledElementAssignment(CompiledElement& element, int expression);
// A whole expression that must be a number (0 after an error).
double EvaluateNumber();
// A number that stops before a comparison operator, for a value that "=" may follow
// (DIM s$ LENGTH 10 = "x").
double EvaluateNumberBeforeComparison();
// A whole expression that must be a string ("" after an error).
Text EvaluateString();
// A whole expression that must be a number, as an integer: an integer as it is, a
// float rounded half away from zero (see NumberToInt64).
int64_t EvaluateInteger();
// EVAL( text$ ), entered with the cursor after the word EVAL.
void EvaluateEvalFunction(Value& v);

// Literal readers shared with the operand parser; the cursor is on the opening quote,
// or on the first digit or point.
void ReadStringLiteral(Value& v);
void ReadDecimalLiteral(Value& v);

// Entered just after "("; reads arguments up to ")" into args and gives their count.
int64_t ParseArgumentList(std::vector<Value>& args, int byReference);

// For an argument reader of its own (INSTR's), while the expression is being compiled:
// the argument just read, with its upper-case name when it was written as a plain
// variable name (else nullptr); or an argument the compiled form cannot replay.
void RecordCallArgument(const Text* plainName);
// For the argument reader of user FUNCTION calls (ParseCallArgument) while an expression
// is being compiled: an argument that is a plain name is recorded with that name (the
// name's expression is read from start when evaluate is set, else it was just read);
// an argument the compiled form can't pass (a whole array, an element or a structure
// by reference) stops the recording.
bool ExpressionRecording();
void RecordNameArgument(std::u16string_view name, int64_t start, bool evaluate);
void StopExpressionRecording();

// ---- Argument readers ----
int ParseOptionalInteger(int64_t& out);
Text ParseNameArgument();
Text ParseNameOrString();
Text ParseFileName();
int IsStringArgument(std::u16string_view text);
double EvaluateNumberText(std::u16string_view text);
void SkipExpressionList();

} // namespace tav
