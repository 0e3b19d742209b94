// The operand parser behind the evaluator's primary level, and the table of built-in
// functions it dispatches.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tav {

enum class BuiltinId : int {
#define BUILTIN(id, name, min, max) id,
#include "language/builtin_functions.def"
#undef BUILTIN
    Count
};

struct BuiltinFunction {
    BuiltinId id;
    const char16_t* name; // upper case with its suffix
    int minArgs;          // -1: no arity entry (takes no bracketed arguments)
    int maxArgs;          // 99 = any number
};

inline constexpr BuiltinFunction kBuiltinFunctions[] = {
#define BUILTIN(id, name, min, max) {BuiltinId::id, u"" name, min, max},
#include "language/builtin_functions.def"
#undef BUILTIN
};
inline constexpr int kBuiltinFunctionCount = int(sizeof kBuiltinFunctions / sizeof kBuiltinFunctions[0]);

// The table as texts: "|TILEMAP|DEVICE|...|" and "|TILEMAP=1,99|DEVICE=1,2|...|".
const Text& BuiltinFunctionNames();
const Text& BuiltinArityTable();

// The entry of an upper- or mixed-case name, nullptr when it is no built-in function.
const BuiltinFunction* FindBuiltinFunction(std::u16string_view name);
// 1 when text (a name, possibly followed by "(" and more) is a built-in function that
// needs at least one argument; cached per name in BuiltinArityCache.
int IsBuiltinFunctionName(std::u16string_view text);
extern NameMap<int> BuiltinArityCache; // name -> 1 (no) or 2 (yes)

// Parses one operand at the cursor into result (the number 0 first) and leaves the
// cursor after it; failures only through RaiseError.
void EvalOperand(Value& result);

// CALL( name$ [, argument ...] ).
void FuncCall(Value& result);

// The built-in function that EvalOperand computes through the generic library from
// arguments it has evaluated (no handler of its own, not PIN or an MM. name), or
// nullptr. EvalOperand sets GenericBuiltinCalled to the function it computed that way,
// just before computing it, so the evaluator can tell how an operand was read.
const BuiltinFunction* GenericBuiltinFunction(const Text& name);
inline const BuiltinFunction* GenericBuiltinCalled = nullptr;

// One argument array per nesting level of calls in progress, reused from call to call
// (each in a block of its own, so growing the list moves no array in use).
inline std::vector<std::unique_ptr<std::vector<Value>>> ArgumentArrays;
inline size_t ArgumentDepth = 0;
std::vector<Value>& NewArgumentArray(); // the array of a level not used before

struct ArgumentArrayLease {
    std::vector<Value>& args;
    ArgumentArrayLease()
        : args(ArgumentDepth < ArgumentArrays.size() ? *ArgumentArrays[ArgumentDepth++]
                                                     : NewArgumentArray()) {}
    ~ArgumentArrayLease() { --ArgumentDepth; }
    ArgumentArrayLease(const ArgumentArrayLease&) = delete;
    ArgumentArrayLease& operator=(const ArgumentArrayLease&) = delete;
};

} // namespace tav
