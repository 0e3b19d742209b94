// The records every level of the interpreter passes around: a Value (the result of an
// expression), a Variable (one entry of a scope) and a Scope (the variables of one
// call level).
#pragma once
#include "core/name_map.h"
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

constexpr int64_t ValueNumber = 0;
constexpr int64_t ValueString = 1;

struct Value {
    int64_t type = ValueNumber; // ValueNumber or ValueString
    double number = 0;          // the number (integers too); 0 for a string
    Text text;                  // the string; "" for a number
    Text refName;  // by-reference argument: the caller's variable key ("" = by value)
    int64_t refScope = 0; // scope level of that variable

    bool IsString() const { return type == ValueString; }
    bool IsNumber() const { return type == ValueNumber; }
};

// One scalar, array descriptor, array element or structure entry of a scope map.
// Made zero-filled by the map; its address stays valid until it is erased.
struct Variable {
    bool isString = false;
    bool isInteger = false; // numbers stored here are rounded half away from zero
    bool isConstant = false;
    double number = 0; // numeric value; a long string's length in its first element
    Text text;         // string value; a structure marker's TYPE name
    int64_t ndims = 0; // 0 scalar; 1 or 2 for an array descriptor
    int64_t ub1 = 0;
    int64_t ub2 = 0; // 0 for one dimension
    // Element-pointer cache of an array descriptor: (ub1 + 1) x (ub2 + 1) slots. The
    // block belongs to its scope level's cache list, not to this record.
    Variable** elementCache = nullptr;
    int64_t cacheGeneration = 0;
    int64_t cacheUb1 = 0;
    int64_t cacheUb2 = 0;
};

using VariableMap = NameMap<Variable>;

constexpr int RoutineKindNone = 0;
constexpr int RoutineKindSub = 1;
constexpr int RoutineKindFunction = 2;
constexpr int RoutineKindInterrupt = 3;

// The variables of one call level (level 0 holds the globals).
struct Scope {
    VariableMap variables;
    int64_t kind = RoutineKindNone;
    int64_t returnLine = 0; // statement index where execution continues after return
    Text routineName;       // upper case; a FUNCTION's result is the variable of this name
    int64_t forDepth = 0;   // open FOR records when the routine was entered
    Text staticNames;       // "|A||B|" for STATIC A and B of this activation
    Text refList;           // per by-ref parameter: local key TAB caller level TAB caller key LF
};

// ---- Constructors and conversions ----
// Number x (refName and refScope are left as they are).
inline void InitValue(Value& v, double x) {
    v.type = ValueNumber;
    v.number = x;
    v.text.clear();
}
inline void StringValue(Value& v, std::u16string_view s) {
    v.type = ValueString;
    v.number = 0;
    v.text.assign(s.data(), s.size());
}
// StringValue that takes over s's buffer.
inline void MoveStringValue(Value& v, Text&& s) {
    v.type = ValueString;
    v.number = 0;
    v.text = std::move(s);
}
inline void VariableToValue(const Variable& variable, Value& v) {
    if (variable.isString) {
        v.type = ValueString;
        v.number = variable.number;
        v.text.assign(variable.text);
    } else {
        v.type = ValueNumber;
        v.number = variable.number;
        v.text.clear();
    }
}

// 1 when v is a number, else raises "Expected a number" and gives 0.
int ExpectNumber(const Value& v);
// 1 when v is a string, else raises "Expected a string" and gives 0.
int ExpectString(const Value& v);
// Ordinal order on 16-bit code units; a prefix is the smaller. -1, 0 or 1.
int CompareText(std::u16string_view a, std::u16string_view b);
// -1, 0 or 1; a string with a number raises "Cannot compare a string with a number".
int CompareValues(const Value& a, const Value& b);

} // namespace tav
