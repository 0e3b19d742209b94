// The generic library of MMBasic functions: numbers, strings, conversions, dates and
// times, computed from arguments the operand parser has already evaluated.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

// SPACE$, STRING$ and the padding widths of HEX$, BIN$, OCT$, BASE$ and STR$ build a
// string of a size the program gives; beyond this many characters they refuse with
// name + ": the size must not exceed 1000000 characters" instead of exhausting memory.
constexpr int64_t kMaxBuiltStringLength = 1000000;
// True when a string of size characters may be built; otherwise raises that refusal
// for name (FORMAT$, TAB and PRINT @ use it for their widths as well).
bool BuiltSizeAllowed(std::u16string_view name, int64_t size);

// name: upper case with its suffix; args: count evaluated arguments (for DATETIME$,
// EPOCH and DAY$ a count of 0 means NOW). result is stored only on success; failures
// are raised with RaiseError.
void EvaluateBuiltinFunction(std::u16string_view name, const Value* args, int64_t count,
                             Value& result);
// The same for a function already looked up (f is its entry of kBuiltinFunctions).
struct BuiltinFunction;
void EvaluateBuiltinFunction(const BuiltinFunction& f, std::u16string_view name, const Value* args,
                             int64_t count, Value& result);

// A call the evaluator recorded after it ran without an error: the function is served
// by this library and the argument count is right, so only the kinds of the arguments
// are checked before the result is computed.
void EvaluateRecordedBuiltin(const BuiltinFunction& f, std::u16string_view name, const Value* args,
                             int64_t count, Value& result);

// SIN, COS, SQR, ABS and the other functions that make a number from one number, for a
// caller that has the number (its kind checked): false after an error.
bool IsNumberOfNumber(const BuiltinFunction& f);
bool EvaluateNumberOfNumber(const BuiltinFunction& f, double x, double& result);
// ABS, INT, FIX, CINT and SGN of an integer give an integer, exact however large: true
// with it in result; false for the other functions and for ABS of the lowest integer,
// whose value no integer holds (EvaluateNumberOfNumber then gives the float).
bool EvaluateIntegerOfInteger(const BuiltinFunction& f, int64_t x, int64_t& result);
// RND, PI and ATAN2, for a caller that has the numbers of their count arguments (right
// when the call was recorded, the kinds checked): IsNumberOfNumbers tells whether f
// with count arguments is one; the number it gives cannot fail.
bool IsNumberOfNumbers(const BuiltinFunction& f, int64_t count);
double EvaluateNumberOfNumbers(const BuiltinFunction& f, const double* x);

// An argument as a view: a number, or a string whose text stays valid during the call.
struct ArgumentView {
    bool isString = false;
    double number = 0;
    std::u16string_view text;
};
// LEN, VAL, ASC, LEFT$, RIGHT$, MID$ and INSTR of two arguments read their arguments
// without keeping them, so a caller may hand over views of texts it holds instead of
// copies (for a call whose argument count was right when it was recorded).
bool TakesArgumentViews(const BuiltinFunction& f, int64_t count);
void EvaluateBuiltinOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count,
                            Value& result);
// The same without a Value: LEFT$, RIGHT$ and MID$ give a part of their first argument's
// text (GivesTextOnViews), the others a number; false after an error. The argument that
// TextArgumentOnViews names is a string, the others numbers.
bool GivesTextOnViews(const BuiltinFunction& f);
bool TextArgumentOnViews(const BuiltinFunction& f, int64_t i);
bool NumberOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count, double& result);
// VAL of an &H, &B or &O text gives an integer, exact: IntegerOnViews, tried before
// NumberOnViews, gives true with it, and false for every other call (NumberOnViews then
// gives its number, or the error). MayGiveIntegerOnViews tells which functions can.
bool MayGiveIntegerOnViews(const BuiltinFunction& f);
bool IntegerOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count,
                    int64_t& result);
bool TextOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count,
                 std::u16string_view& result);

// Entered just after INSTR's "(": reads the arguments up to ")" like ParseArgumentList,
// and gives an argument that is a plain variable or array element its by-reference
// key (refName) and scope level (refScope), so the regular-expression form can store
// the match length in it.
int64_t ReadInstrArguments(std::vector<Value>& args);

// The number a text begins with: blanks skipped, then an optional sign, digits, an
// optional point with digits and an optional exponent; 0 when no number starts it.
double LeadingDecimalNumber(std::u16string_view text);
// The digits of base (2, 8 or 16; letters in either case) that text begins with, up to
// the first other character, wrapping into a 64-bit pattern; used gets their count.
uint64_t LeadingBasedDigits(std::u16string_view text, unsigned base, size_t& used);
// VAL( text$ ) as a float.
double ValOfText(std::u16string_view text);
// VAL of a text in the &H, &B or &O form (blanks around it allowed): true with the 64-bit
// integer its digits make, exact; false for any other text (a decimal VAL is a float).
bool ValIntegerOfText(std::u16string_view text, int64_t& n);

// The one random generator of RND, RANDOMIZE and PIN(TEMP): 0 to 2147483646.
int64_t NextRandomInteger();
void SeedRandomGenerator(uint64_t seed);

} // namespace tav
