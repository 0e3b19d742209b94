// The compiled form of an expression: the tree the evaluator records as it reads the
// text and replays from then on (expression.cpp), and the number steps that run an
// expression of numbers only without visiting the tree (number_steps.cpp).
#pragma once
#include "core/rounding.h"
#include "core/value.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/builtin_library.h"

#include <cstdint>
#include <vector>

namespace tav {

// The binary operators, in the order of their grammar levels (see EvaluateLevel).
enum class Op { None, Or, Xor, And, Le, Ge, Ne, Lt, Gt, Eq, Shl, Shr, Add, Sub, Mul, Div, IntDiv, Mod, Pow };

// ---- Compiled expressions ----
// While the evaluator reads an expression of the statement table for the second time it
// also records what it did, in the order it did it: literals with their values, scalar
// names, array elements with their indexes, operators, generic built-in calls. When the
// whole expression was read without an error and held nothing else (no function with a
// handler of its own), the record replaces the reading from then on: the same values are
// combined by the same operations in the same order, so results and errors are those of
// the text. A name is looked up afresh on every replay.
// A user FUNCTION is recorded with its arguments; an argument written as a plain name
// keeps that name, so the call finds out on each replay, as the text does, whether it
// passes a variable by reference (see calls.h).
enum class NodeKind : uint8_t { Constant, Variable, Negate, Plus, Not, Binary, Builtin, UserFunction, NameArgument, Element };

struct ExpressionNode {
    NodeKind kind = NodeKind::Constant;
    uint16_t depth = 1; // the longest path from it down to a leaf, in nodes
    Op op = Op::None;
    int32_t a = -1; // operand node, or the constant, name or call index
    int32_t b = -1; // right operand of a binary operator
};

struct RecordedName {
    Text name; // upper case
    uint64_t hash = 0;
    RememberedLookup lookup;
};

struct RecordedCall {
    const BuiltinFunction* function = nullptr;
    Text name;
    std::vector<int32_t> arguments; // node indexes
    // INSTR: per argument, its name when it was written as a plain variable name (the
    // regular-expression form stores the match length in its last argument).
    std::vector<Text> plainNames;
    bool numberOfNumber = false; // a number from one number (IsNumberOfNumber)
    bool views = false; // arguments handed as views (TakesArgumentViews, PureNode)
    // Views whose text arguments are constants or names: every argument is read without
    // a Value (see LeafViews).
    bool leafViews = false;
    bool givesText = false; // LEFT$, RIGHT$ or MID$ on views: a part of a text
    // leafViews: where the steps of its arguments start in argumentSteps (one for each
    // argument, empty for a leaf or a text), or -1 when none has steps.
    int32_t steps = -1;
};

struct RecordedUserCall {
    int call = -1; // the call's record in calls.cpp
    std::vector<int32_t> arguments; // node indexes
};

// An expression of numbers only (numeric constants, scalar names, the operators, and
// the functions that make a number from numbers) is also kept as a list of steps on a
// stack of numbers, in the order the tree is replayed, so its replay visits no tree.
// A binary operator takes its right operand from the stack, or, when that operand is a
// constant, a name or an element, from the step itself (the operand's own step is left
// out). An element's indexes are short (ShortIndex: A(I), A(I, 3), A(J + 1)). LEN, VAL, ASC and
// INSTR of constants and names are a step of their own that reads its arguments where
// they are (Text), and so is a comparison of two constants or names that held strings
// when it was compiled (CompareTexts).
// A name with an operator and a constant (N MOD 7, I / 1000) is one step, NameConstant,
// that pushes its result; as the right operand of an operator it is read by the
// operator's step, BinaryNameConstant (C + N MOD 7).
enum class StepCode : uint8_t {
    Constant, Variable, Element, Negate, Not, Function, Functions,
    Binary, BinaryConstant, BinaryVariable, BinaryElement, Text, TextInteger, CompareTexts,
    NameConstant, BinaryNameConstant,
};

struct NumberStep {
    StepCode code = StepCode::Constant;
    Op op = Op::None;   // Binary..., NameConstant; BinaryNameConstant: the name's with the constant
    Op outer = Op::None; // BinaryNameConstant: the operator that takes the name's result
    uint8_t kind = 0;   // a constant's: kFloat or kInteger
    uint8_t count = 0;  // Functions: the arguments it takes from the stack; Text...: its arguments
    double number = 0;  // a constant
    int64_t integer = 0; // a constant of kind kInteger; Text...: its arguments' place in texts
    RecordedName* name = nullptr; // Variable, BinaryVariable
    CompiledElement* element = nullptr; // Element, BinaryElement
    const BuiltinFunction* function = nullptr; // Function, Functions, Text, TextInteger
};

// The arguments of a Text, TextInteger or CompareTexts step: each a constant or a name
// of the expression.
struct TextArguments {
    const Value* constant[2] = {nullptr, nullptr};
    RecordedName* name[2] = {nullptr, nullptr};
};

// The ways a program's steps run: by the stack, or the commonest short forms each in a
// way of its own (ShortShapeRunner, nullptr for any other).
using StepRunner = int (*)(NumberProgram& p, double& x, int64_t& i);
int RunStackSteps(NumberProgram& p, double& x, int64_t& i);
StepRunner ShortShapeRunner(const NumberProgram& p);

struct NumberProgram {
    std::vector<NumberStep> steps;
    std::vector<TextArguments> texts; // of the Text steps
    StepRunner run = RunStackSteps; // how the steps run (RunNumberProgram)
    // When set, the steps from checkedFrom (the first after a step that moves RND's
    // generator on that may give up, -1) are looked at before any runs: a step that
    // gives up before such a step has changed nothing.
    bool looksFirst = false;
    int32_t checkedFrom = 0;
};

struct CompiledExpression {
    // The steps when the expression has them (see BuildNumberSteps), else empty.
    NumberProgram program;
    std::vector<ExpressionNode> nodes;
    std::vector<Value> constants;
    std::vector<RecordedName> names;
    std::vector<RecordedCall> calls;
    std::vector<RecordedUserCall> userCalls;
    std::vector<CompiledElement> elements; // their indexes are nodes
    // The steps of the number arguments of calls read on views (see RecordedCall::steps).
    std::vector<NumberProgram> argumentSteps;
    int32_t root = -1;
    int64_t length = 0; // characters of text the expression takes
};

// What a node replayed for a number gives: nothing (a string in v, or an error), a
// float in x, or an integer in i (and in x as a float).
constexpr int kNoNumber = 0;
constexpr int kFloat = 1;
constexpr int kInteger = 2;

inline bool IsComparison(Op op) { return op >= Op::Le && op <= Op::Eq; }

inline bool ComparisonHolds(Op op, int cmp) {
    switch (op) {
    case Op::Le: return cmp <= 0;
    case Op::Ge: return cmp >= 0;
    case Op::Ne: return cmp != 0;
    case Op::Lt: return cmp < 0;
    case Op::Gt: return cmp > 0;
    default: return cmp == 0;
    }
}

// Two floats or two integers.
template <typename T> bool NumbersCompare(Op op, T a, T b) {
    switch (op) {
    case Op::Le: return a <= b;
    case Op::Ge: return a >= b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return a > b;
    default: return a == b;
    }
}

// The operators on numbers of the evaluator (expression.cpp).
bool NumberOperator(double& a, double right, Op op);
bool IntegerOperator(int64_t& a, int64_t b, Op op);

// The operators that two integers give an integer by: all but / and ^.
inline bool IntegerResultOperator(Op op) { return op != Op::Div && op != Op::Pow; }
// The operators whose result is an integer whatever their operands: \ MOD AND OR XOR << >>
// take each operand as an integer (a float rounded), so a float operand loses no bits of
// the other one.
inline bool IntegerOnlyOperator(Op op) {
    return op == Op::IntDiv || op == Op::Mod || op == Op::Shl || op == Op::Shr || op == Op::And ||
           op == Op::Or || op == Op::Xor;
}

// An argument view of a constant, or of a variable as it is now.
[[gnu::always_inline]] inline void SetView(ArgumentView& view, const Value& c) {
    view.isString = c.type == ValueString;
    view.number = c.number;
    view.text = c.text;
}
[[gnu::always_inline]] inline void SetView(ArgumentView& view, const Variable& var) {
    view.isString = var.isString;
    view.number = var.number;
    view.text = var.text;
}

// A binary operator on two integers: an integer, or a float for a comparison, / and ^.
[[gnu::noinline]] inline int IntegerBinary(Op op, int64_t a, int64_t b, double& x, int64_t& i) {
    if (IsComparison(op)) {
        x = NumbersCompare(op, a, b) ? 1 : 0;
        return kFloat;
    }
    if (!IntegerResultOperator(op)) {
        x = double(a);
        return NumberOperator(x, double(b), op) ? kFloat : kNoNumber;
    }
    if (!IntegerOperator(a, b, op))
        return kNoNumber;
    i = a;
    x = double(a);
    return kInteger;
}

// A binary operator on two numbers of the kinds given (a float in a or b, an integer in
// ia or ib and as a float in a or b): an integer for two integers (a float for a
// comparison, / and ^), else a float; kNoNumber after an error.
[[gnu::always_inline]] inline int CombineNumbers(Op op, int left, double a, int64_t ia, int right,
                                                 double b, int64_t ib, double& x, int64_t& i) {
    if ((left & right) == kInteger)
        return IntegerBinary(op, ia, ib, x, i);
    if (IntegerOnlyOperator(op))
        return IntegerBinary(op, left == kInteger ? ia : NumberToInt64(a),
                             right == kInteger ? ib : NumberToInt64(b), x, i);
    switch (op) { // the common operators in line, the others through NumberOperator
    case Op::Add: x = a + b; return kFloat;
    case Op::Sub: x = a - b; return kFloat;
    case Op::Mul: x = a * b; return kFloat;
    case Op::Div:
        if (b == 0)
            break;
        x = a / b;
        return kFloat;
    default:
        if (IsComparison(op)) {
            x = NumbersCompare(op, a, b) ? 1 : 0;
            return kFloat;
        }
        break;
    }
    if (!NumberOperator(a, b, op))
        return kNoNumber;
    x = a;
    return kFloat;
}

// An index that an element's noted indexes take (see NotedIndex) and the steps read: a
// constant that is a number, a name, or one of them, + - or *, and another (A(J + 1),
// L(I - 1, J - 1), A(N - I)). A name must hold a number when it is read.
inline bool ShortIndex(const CompiledExpression& e, int32_t n) {
    const auto leaf = [&e](const ExpressionNode& node) {
        return node.kind == NodeKind::Variable ||
               (node.kind == NodeKind::Constant && e.constants[size_t(node.a)].type != ValueString);
    };
    const ExpressionNode& node = e.nodes[size_t(n)];
    if (node.kind != NodeKind::Binary)
        return leaf(node);
    return (node.op == Op::Add || node.op == Op::Sub || node.op == Op::Mul) &&
           leaf(e.nodes[size_t(node.a)]) && leaf(e.nodes[size_t(node.b)]);
}

// Gives e its steps (see BuildNumberSteps), and the number arguments of its calls read
// on views theirs.
void BuildExpressionSteps(CompiledExpression& e);

} // namespace tav
