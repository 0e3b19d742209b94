#include "interpreter/expression.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/calls.h"
#include "interpreter/compiled_expression.h"
#include "interpreter/executor.h"
#include "interpreter/statement_cache.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"
#include "core/board_commands.h"
#include "language/builtin_library.h"
#include "language/operands.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <deque>
#include <cmath>
#include <limits>
#include <string>

namespace tav {

NameMap<int> NameKindCache;

namespace {

// The ten levels of the grammar, lowest first: OR XOR, AND, prefix NOT, comparisons,
// << >>, + -, * / \ MOD, ^, prefix - +, primaries. They are evaluated by precedence
// climbing rather than one function per level, so an operand costs two calls instead of
// ten; the results are those of the level-by-level grammar (see EvaluateLevel).
constexpr int kLevelOr = 1, kLevelAnd = 2, kLevelNot = 3, kLevelCompare = 4, kLevelShift = 5,
              kLevelSum = 6, kLevelProduct = 7, kLevelPower = 8;

void EvaluateLevel(Value& v, int minLevel);
void EvaluateUnary(Value& v);
void EvaluatePrimary(Value& v);
bool RecordUserFunction(std::u16string_view name, Value& v);

// A deque, so a replay that runs a FUNCTION keeps its expression where it is while the
// FUNCTION's statements compile theirs; expressions dropped meanwhile wait in Retired
// until no replay is running one.
std::deque<CompiledExpression> Compiled;
std::deque<std::deque<CompiledExpression>> Retired;
int FunctionReplays = 0; // user FUNCTIONs running from a replay
uint64_t CompiledDrops = 0;  // times the compiled expressions were dropped
CompiledExpression* Recording = nullptr; // the expression being recorded, if any
int32_t RecordedNode = -1;               // the node of the operand or operation just read
std::vector<int32_t>* RecordedArguments = nullptr; // roots of a built-in call's arguments
std::vector<Text>* RecordedPlainNames = nullptr;   // and their plain names (INSTR)
std::vector<int32_t>* RecordedIndexes = nullptr;   // roots of an array element's indexes

// The longest path from a recorded node down to a leaf, at most. The replays, the steps
// and their builder go down a tree by recursion, one call or a few for each operand on
// the way, so an expression that goes deeper (a chain of thousands of operators, such as
// 1 + 1 + ... + 1) is read from its text, which takes one operator after another in a
// loop, and a long line computes its result without exhausting the stack.
constexpr int kMaxRecordedDepth = 200;

int32_t AddNode(NodeKind kind, Op op = Op::None, int32_t a = -1, int32_t b = -1) {
    CompiledExpression& e = *Recording;
    // Every operand was recorded before the node that takes it.
    int below = 0;
    const auto operand = [&](int32_t n) {
        if (n >= 0)
            below = std::max(below, int(e.nodes[size_t(n)].depth));
    };
    switch (kind) {
    case NodeKind::Negate:
    case NodeKind::Plus:
    case NodeKind::Not: operand(a); break;
    case NodeKind::Binary: operand(a); operand(b); break;
    case NodeKind::NameArgument: operand(b); break;
    case NodeKind::Builtin:
        for (int32_t n : e.calls[size_t(a)].arguments)
            operand(n);
        break;
    case NodeKind::UserFunction:
        for (int32_t n : e.userCalls[size_t(a)].arguments)
            operand(n);
        break;
    case NodeKind::Element:
        for (int k = 0; k < e.elements[size_t(a)].count; ++k)
            operand(e.elements[size_t(a)].indexes[k]);
        break;
    default: break;
    }
    e.nodes.push_back(ExpressionNode{kind, uint16_t(below + 1), op, a, b});
    RecordedNode = int32_t(e.nodes.size() - 1);
    if (below + 1 > kMaxRecordedDepth)
        Recording = nullptr; // read from its text (StopRecording)
    return RecordedNode;
}

// A node whose replay changes no variable: leaves, operators and the generic built-in
// functions (INSTR's pattern form stores the match length, so not it). A view of a
// variable's text taken before such a node is replayed stays valid after it.
bool PureNode(const CompiledExpression& e, int32_t n) {
    const ExpressionNode& node = e.nodes[size_t(n)];
    switch (node.kind) {
    case NodeKind::Constant:
    case NodeKind::Variable:
        return true;
    case NodeKind::Negate:
    case NodeKind::Plus:
    case NodeKind::Not:
        return PureNode(e, node.a);
    case NodeKind::Binary:
        return PureNode(e, node.a) && PureNode(e, node.b);
    case NodeKind::Builtin: {
        const RecordedCall& call = e.calls[size_t(node.a)];
        if (!call.plainNames.empty() && call.arguments.size() > 2)
            return false;
        for (int32_t argument : call.arguments)
            if (!PureNode(e, argument))
                return false;
        return true;
    }
    default:
        return false;
    }
}

void RecordConstant(const Value& v) {
    if (!Recording || ErrorPending)
        return;
    Recording->constants.push_back(v);
    Recording->constants.back().refName.clear();
    AddNode(NodeKind::Constant, Op::None, int32_t(Recording->constants.size() - 1));
}

// Anything the record cannot replay: the expression is read from its text every time.
void StopRecording() { Recording = nullptr; }

// Puts a recording pointer back however the evaluation ends.
template <typename T> struct RestoreOnExit {
    T*& slot;
    T* value;
    ~RestoreOnExit() { slot = value; }
};

// Nesting of brackets and prefix operators, bounded so that a pathological text ends in
// an error rather than exhausting the stack.
constexpr int kMaxNesting = 1000;
int Nesting = 0;
struct NestingGuard {
    bool tooDeep;
    NestingGuard() : tooDeep(++Nesting > kMaxNesting) {
        if (tooDeep)
            RaiseError(u"Expression too complex");
    }
    ~NestingGuard() { --Nesting; }
};

// A string built by joining may not grow past this many characters (32 MB), so a
// program that keeps doubling a string stops with an error instead of exhausting memory.
constexpr size_t kMaxStringLength = size_t(1) << 24;

// The keyword at the cursor (already past blanks) without consuming it.
bool KeywordAhead(const char16_t* upperWord, int64_t length) {
    for (int64_t i = 0; i < length; ++i)
        if (UpperAscii(StatementCharAt(ParsePosition + i)) != upperWord[i])
            return false;
    return !IsNameChar(StatementCharAt(ParsePosition + length));
}

// The binary operator at the cursor: its level and length, not consumed.
Op PeekOperator(int& level, int& length) {
    const char16_t c = PeekNextCode();
    const char16_t next = StatementCharAt(ParsePosition + 1);
    length = 1;
    switch (c) {
    case u'^': level = kLevelPower; return Op::Pow;
    case u'*': level = kLevelProduct; return Op::Mul;
    case u'/': level = kLevelProduct; return Op::Div;
    case u'\\': level = kLevelProduct; return Op::IntDiv;
    case u'+': level = kLevelSum; return Op::Add;
    case u'-': level = kLevelSum; return Op::Sub;
    case u'=':
        level = kLevelCompare;
        // =< and => are the board's spellings of <= and >=.
        if (next == u'<') { length = 2; return Op::Le; }
        if (next == u'>') { length = 2; return Op::Ge; }
        return Op::Eq;
    case u'<':
        length = 2;
        if (next == u'<') { level = kLevelShift; return Op::Shl; }
        level = kLevelCompare;
        if (next == u'=') return Op::Le;
        if (next == u'>') return Op::Ne;
        length = 1;
        return Op::Lt;
    case u'>':
        length = 2;
        if (next == u'>') { level = kLevelShift; return Op::Shr; }
        level = kLevelCompare;
        if (next == u'=') return Op::Ge;
        length = 1;
        return Op::Gt;
    case u'M': case u'm':
        length = 3; level = kLevelProduct;
        return KeywordAhead(u"MOD", 3) ? Op::Mod : Op::None;
    case u'A': case u'a':
        length = 3; level = kLevelAnd;
        return KeywordAhead(u"AND", 3) ? Op::And : Op::None;
    case u'O': case u'o':
        length = 2; level = kLevelOr;
        return KeywordAhead(u"OR", 2) ? Op::Or : Op::None;
    case u'X': case u'x':
        length = 3; level = kLevelOr;
        return KeywordAhead(u"XOR", 3) ? Op::Xor : Op::None;
    default:
        return Op::None;
    }
}

void ApplyComparison(Value& v, const Value& right, Op op) {
    if ((v.type == ValueString) != (right.type == ValueString)) {
        RaiseError(u"Cannot compare a string with a number");
        return;
    }
    bool holds;
    if (v.type == ValueString)
        holds = ComparisonHolds(op, CompareText(v.text, right.text));
    else if (v.type == ValueInteger && right.type == ValueInteger)
        holds = NumbersCompare(op, v.integer, right.integer);
    else
        holds = NumbersCompare(op, v.number, right.number);
    InitValue(v, holds ? 1 : 0);
}

inline int64_t OperandInteger(const Value& v) {
    return v.type == ValueInteger ? v.integer : NumberToInt64(v.number);
}

// Every binary operator but the comparisons; v is the left operand and the result.
// "+" on two strings: v, a string, gets right joined to it.
void JoinText(Value& v, std::u16string_view right) {
    if (v.text.size() + right.size() > kMaxStringLength) {
        RaiseError(u"String too long");
        return;
    }
    v.text += right;
}

void ApplyOperator(Value& v, const Value& right, Op op) {
    if (op == Op::Add && v.type == ValueString) {
        if (ExpectString(right))
            JoinText(v, right.text);
        return;
    }
    if (!ExpectNumber(v) || !ExpectNumber(right))
        return;
    if ((v.type == ValueInteger && right.type == ValueInteger && IntegerResultOperator(op)) ||
        IntegerOnlyOperator(op)) {
        int64_t a = OperandInteger(v);
        if (IntegerOperator(a, OperandInteger(right), op))
            IntegerValue(v, a);
        return;
    }
    v.type = ValueNumber;
    v.integer = 0;
    NumberOperator(v.number, right.number, op);
}

// Integer division and remainder, truncated toward zero; false after "Divide by zero".
bool DivideIntegers(int64_t& x, int64_t y, Op op) {
    if (y == 0) {
        RaiseError(u"Divide by zero");
        return false;
    }
    if (y == -1) // the one division that overflows: give the wrapped result
        x = op == Op::IntDiv ? int64_t(0 - uint64_t(x)) : 0;
    else
        x = op == Op::IntDiv ? x / y : x % y;
    return true;
}

// x << count or x >> count (the sign bit copied); false after a bad count.
bool ShiftInteger(int64_t& x, int64_t count, Op op) {
    if (count < 0 || count > 63) {
        RaiseError(u"Shift count must be 0 to 63");
        return false;
    }
    const uint64_t bits = uint64_t(x);
    uint64_t result;
    if (op == Op::Shl) {
        result = bits << count;
    } else {
        result = bits >> count;
        if (count > 0 && (bits >> 63)) // copy the sign bit into the vacated bits
            result |= ~(~uint64_t(0) >> count);
    }
    x = int64_t(result);
    return true;
}

} // namespace

// A binary operator other than a comparison, / or ^ on two integers: a is the left
// operand and the result; + - * wrap around in two's complement. False after an error.
bool IntegerOperator(int64_t& a, int64_t b, Op op) {
    switch (op) {
    case Op::Add: a = int64_t(uint64_t(a) + uint64_t(b)); return true;
    case Op::Sub: a = int64_t(uint64_t(a) - uint64_t(b)); return true;
    case Op::Mul: a = int64_t(uint64_t(a) * uint64_t(b)); return true;
    case Op::IntDiv:
    case Op::Mod: return DivideIntegers(a, b, op);
    case Op::Shl:
    case Op::Shr: return ShiftInteger(a, b, op);
    case Op::And: a &= b; return true;
    case Op::Or: a |= b; return true;
    case Op::Xor: a ^= b; return true;
    default: return true;
    }
}

// A binary operator other than a comparison on two numbers: a is the left operand and
// the result; false after an error.
bool NumberOperator(double& a, double right, Op op) {
    switch (op) {
    case Op::Add: a += right; return true;
    case Op::Sub: a -= right; return true;
    case Op::Mul: a *= right; return true;
    case Op::Pow: a = std::pow(a, right); return true;
    case Op::Div:
        if (right == 0) {
            RaiseError(u"Divide by zero");
            return false;
        }
        a /= right;
        return true;
    case Op::IntDiv:
    case Op::Mod: {
        int64_t x = NumberToInt64(a);
        if (!DivideIntegers(x, NumberToInt64(right), op))
            return false;
        a = double(x);
        return true;
    }
    case Op::Shl:
    case Op::Shr: {
        int64_t x = NumberToInt64(a);
        if (!ShiftInteger(x, NumberToInt64(right), op))
            return false;
        a = double(x);
        return true;
    }
    case Op::And:
        a = double(NumberToInt64(a) & NumberToInt64(right));
        return true;
    case Op::Or:
        a = double(NumberToInt64(a) | NumberToInt64(right));
        return true;
    case Op::Xor:
        a = double(NumberToInt64(a) ^ NumberToInt64(right));
        return true;
    default:
        return true;
    }
}

namespace {

// Evaluates the expression of the grammar level minLevel. An operator of level L takes
// its right operand from level L + 1 (^ from the prefix signs), so after combining at
// level L only operators of level L or below may follow: every binary operator is
// left-associative, comparisons too (1 = 1 = 1 is (1 = 1) = 1). After a NOT only AND,
// OR and XOR may follow.
void EvaluateLevel(Value& v, int minLevel) {
    NestingGuard guard;
    if (guard.tooDeep)
        return;
    int ceiling = kLevelPower;
    if (minLevel <= kLevelNot && (PeekNextCode() | 0x20) == u'n' && MatchKeyword("NOT")) {
        EvaluateLevel(v, kLevelNot);
        if (ErrorPending || !ExpectNumber(v))
            return;
        InitValue(v, v.number == 0 ? 1 : 0);
        if (Recording)
            AddNode(NodeKind::Not, Op::None, RecordedNode);
        ceiling = kLevelAnd;
    } else {
        EvaluateUnary(v);
    }
    while (!ErrorPending) {
        int level = 0, length = 0;
        const Op op = PeekOperator(level, length);
        if (op == Op::None || level < minLevel || level > ceiling)
            return;
        ParsePosition += length;
        const int32_t leftNode = RecordedNode;
        Value right;
        if (level == kLevelPower)
            EvaluateUnary(right);
        else
            EvaluateLevel(right, level + 1);
        if (ErrorPending)
            return;
        if (level == kLevelCompare) {
            ApplyComparison(v, right, op);
            ceiling = kLevelCompare;
        } else {
            ApplyOperator(v, right, op);
            ceiling = level;
        }
        if (Recording)
            AddNode(NodeKind::Binary, op, leftNode, RecordedNode);
    }
}

void EvaluateUnary(Value& v) {
    char16_t c = PeekNextCode();
    if (c == u'-' || c == u'+') {
        NestingGuard guard;
        if (guard.tooDeep)
            return;
        ++ParsePosition;
        EvaluateUnary(v);
        if (ErrorPending || !ExpectNumber(v))
            return;
        if (c == u'-') {
            if (v.type == ValueInteger)
                IntegerValue(v, int64_t(0 - uint64_t(v.integer)));
            else
                v.number = -v.number;
        }
        if (Recording)
            AddNode(c == u'-' ? NodeKind::Negate : NodeKind::Plus, Op::None, RecordedNode);
        return;
    }
    EvaluatePrimary(v);
}

[[gnu::noinline]] void ReadUndeclared(Value& v, std::u16string_view name) {
    if (OptionExplicit) {
        RaiseError(UpperText(name) + u" is not declared");
        return;
    }
    if ((!name.empty() && name.back() == u'$') || OptionDefault == 2)
        StringValue(v, u"");
    else
        InitValue(v, 0);
}

// An index of an array element being recorded: its root is noted for the element node.
double ReadRecordedIndex() {
    const double x = EvaluateNumber();
    if (Recording && RecordedIndexes && !ErrorPending)
        RecordedIndexes->push_back(RecordedNode);
    return x;
}

// An array element read while recording: its indexes are recorded as they are read.
// Structure arrays (NAME(i).member) are left to the text.
void RecordArrayElement(std::u16string_view name, Value& v) {
    std::vector<int32_t> indexes;
    VarRef element;
    {
        RestoreOnExit<std::vector<int32_t>> restore{RecordedIndexes, RecordedIndexes};
        RecordedIndexes = &indexes;
        element = ParseArrayElement(name, ReadRecordedIndex);
    }
    if (element)
        RefToValue(element, v);
    if (!Recording || ErrorPending || !element || StructuresInUse() ||
        int64_t(indexes.size()) != LastElementIndexCount) {
        StopRecording();
        return;
    }
    Recording->elements.push_back(MakeCompiledElement(name, indexes.data(), int(indexes.size())));
    AddNode(NodeKind::Element, Op::None, int32_t(Recording->elements.size() - 1));
}

void EvaluatePrimary(Value& v) {
    InitValue(v, 0);
    char16_t c = PeekNextCode();
    if (c == u'(') {
        ++ParsePosition;
        EvaluateExpression(v);
        if (!ErrorPending && !AcceptToken(")"))
            RaiseError(u"Expected )");
        return;
    }
    if (c == u'"') {
        ReadStringLiteral(v);
        RecordConstant(v);
        return;
    }
    if (IsDigitChar(c) || c == u'.') {
        ReadDecimalLiteral(v);
        RecordConstant(v);
        return;
    }
    if (IsNameStartChar(c)) {
        int64_t start = 0;
        const int64_t n = ScanIdentifier(start);
        const std::u16string_view name(StatementText.data() + (start - 1), size_t(n));
        const uint64_t hash = NameHash(name);
        const int* kind = NameKindCache.Find(name, hash);
        if (kind && *kind == kNameIsVariable) {
            if (PeekNextCode() == u'(') {
                if (Recording)
                    RecordArrayElement(name, v);
                else if (const VarRef element = ParseArrayElement(name))
                    RefToValue(element, v);
                return;
            }
            if (Variable* var = FindVariable(name, hash))
                VariableToValue(*var, v);
            else
                ReadUndeclared(v, name);
            if (Recording && !ErrorPending) {
                Recording->names.push_back(RecordedName{UpperText(name), hash, {}});
                AddNode(NodeKind::Variable, Op::None, int32_t(Recording->names.size() - 1));
            }
            return;
        }
        // A user FUNCTION, or a name not met before: the operand parser decides.
        if (Recording && kind && *kind == kNameIsFunction && RecordUserFunction(name, v))
            return;
        ParsePosition = start;
        if (Recording) {
            // A built-in function that the generic library computes from its evaluated
            // arguments is recorded with them; any other name stops the recording.
            // On a board that restricts the functions, a call is recorded only after it
            // passed the board's check; choosing a board drops every recording.
            const BuiltinFunction* f = GenericBuiltinFunction(UpperText(name));
            if (f) {
                std::vector<int32_t> arguments;
                std::vector<Text> plainNames;
                {
                    RestoreOnExit<std::vector<int32_t>> restore{RecordedArguments, RecordedArguments};
                    RestoreOnExit<std::vector<Text>> restoreNames{RecordedPlainNames, RecordedPlainNames};
                    RecordedArguments = &arguments;
                    RecordedPlainNames = &plainNames;
                    GenericBuiltinCalled = nullptr;
                    EvalOperand(v);
                }
                if (Recording && !ErrorPending && GenericBuiltinCalled == f) {
                    const bool numberOfNumber = IsNumberOfNumber(*f) && arguments.size() == 1;
                    bool views = TakesArgumentViews(*f, int64_t(arguments.size()));
                    for (int32_t argument : arguments)
                        views = views && PureNode(*Recording, argument);
                    bool leafViews = views;
                    for (size_t k = 0; k < arguments.size(); ++k) {
                        const NodeKind kind = Recording->nodes[size_t(arguments[k])].kind;
                        if (TextArgumentOnViews(*f, int64_t(k)) && kind != NodeKind::Constant &&
                            kind != NodeKind::Variable)
                            leafViews = false;
                    }
                    Recording->calls.push_back(RecordedCall{f, UpperText(name), std::move(arguments),
                                                            std::move(plainNames), numberOfNumber,
                                                            views, leafViews,
                                                            views && GivesTextOnViews(*f)});
                    AddNode(NodeKind::Builtin, Op::None, int32_t(Recording->calls.size() - 1));
                } else {
                    StopRecording();
                }
                return;
            }
            StopRecording();
        }
    } else if (c == u'&' && Recording) {
        EvalOperand(v); // a literal in &H, &B or &O form
        RecordConstant(v);
        return;
    }
    StopRecording();
    EvalOperand(v);
}

inline void SetReplayedNumber(int kind, double x, int64_t i, Value& v) {
    if (kind == kFloat)
        InitValue(v, x);
    else if (kind == kInteger)
        IntegerValue(v, i);
}

// Evaluates node n of a compiled expression as the evaluator evaluated its text.
void ReplayBuiltin(CompiledExpression& e, const RecordedCall& call, Value& v);
int ReplayNumberNode(CompiledExpression& e, const ExpressionNode& node, int32_t n, double& x,
                     int64_t& i, Value& v);
void ReplayUserFunction(CompiledExpression& e, const RecordedUserCall& call, Value& v);
inline VarRef ReplayElement(CompiledExpression& e, CompiledElement& element);
int ReplayElementNumber(CompiledExpression& e, const ExpressionNode& node, double& x, int64_t& i,
                        Value& v);
void ReplayLeafCall(CompiledExpression& e, const RecordedCall& call, Value& v);

void Replay(CompiledExpression& e, int32_t n, Value& v) {
    const ExpressionNode& node = e.nodes[size_t(n)];
    switch (node.kind) {
    case NodeKind::Constant: {
        const Value& c = e.constants[size_t(node.a)];
        if (c.type == ValueString)
            StringValue(v, c.text);
        else if (c.type == ValueInteger)
            IntegerValue(v, c.integer);
        else
            InitValue(v, c.number);
        return;
    }
    case NodeKind::Variable: {
        RecordedName& r = e.names[size_t(node.a)];
        if (Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup))
            VariableToValue(*var, v);
        else
            ReadUndeclared(v, r.name);
        return;
    }
    case NodeKind::Negate:
    case NodeKind::Plus:
    case NodeKind::Not:
    case NodeKind::Binary: {
        double x;
        int64_t i;
        const int kind = ReplayNumberNode(e, node, n, x, i, v);
        SetReplayedNumber(kind, x, i, v);
        return;
    }
    case NodeKind::Builtin: {
        const RecordedCall& call = e.calls[size_t(node.a)];
        double x;
        int64_t i;
        if (call.leafViews) {
            ReplayLeafCall(e, call, v);
        } else if (!call.numberOfNumber) {
            ReplayBuiltin(e, call, v);
        } else {
            const int kind = ReplayNumberNode(e, node, n, x, i, v);
            SetReplayedNumber(kind, x, i, v);
        }
        return;
    }
    case NodeKind::UserFunction:
        ReplayUserFunction(e, e.userCalls[size_t(node.a)], v);
        return;
    case NodeKind::NameArgument:
        Replay(e, node.b, v);
        return;
    case NodeKind::Element:
        if (const VarRef ref = ReplayElement(e, e.elements[size_t(node.a)]))
            RefToValue(ref, v);
        return;
    }
}

// A leaf that holds a number: a numeric constant, or a scalar that is a number now; its
// kind (kNoNumber for any other node). Reading a leaf has no effect, so a leaf that is
// not one is simply replayed.
[[gnu::always_inline]] inline int NumberLeaf(CompiledExpression& e, const ExpressionNode& node,
                                             double& x, int64_t& i) {
    if (node.kind == NodeKind::Constant) {
        const Value& c = e.constants[size_t(node.a)];
        x = c.number;
        if (c.type == ValueNumber)
            return kFloat;
        i = c.integer;
        return c.type == ValueInteger ? kInteger : kNoNumber;
    }
    if (node.kind == NodeKind::Variable) {
        RecordedName& r = e.names[size_t(node.a)];
        const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
        if (!var || var->isString)
            return kNoNumber; // read as a value (a string, or a name not declared)
        x = var->number;
        if (!var->isInteger)
            return kFloat;
        i = var->integer;
        return kInteger;
    }
    return kNoNumber;
}

// A leaf that holds a string: a string constant, or a scalar that is a string now; its
// text, valid until a variable changes.
[[gnu::always_inline]] inline bool StringLeaf(CompiledExpression& e, const ExpressionNode& node,
                                              std::u16string_view& text) {
    if (node.kind == NodeKind::Constant) {
        const Value& c = e.constants[size_t(node.a)];
        text = c.text;
        return c.type == ValueString;
    }
    if (node.kind == NodeKind::Variable) {
        RecordedName& r = e.names[size_t(node.a)];
        const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
        if (!var || !var->isString)
            return false;
        text = var->text;
        return true;
    }
    return false;
}

// Node n replayed for a number: its kind, with a float in x or an integer in i and x (v
// may have been used on the way); kNoNumber with the result in v when it is a string,
// or after an error. Numbers pass between operators and functions of numbers without a
// Value.
[[gnu::always_inline]] inline int ReplayNumber(CompiledExpression& e, int32_t n, double& x,
                                               int64_t& i, Value& v) {
    const ExpressionNode& node = e.nodes[size_t(n)];
    if (const int kind = NumberLeaf(e, node, x, i))
        return kind;
    if (node.kind == NodeKind::Element)
        return ReplayElementNumber(e, node, x, i, v);
    return ReplayNumberNode(e, node, n, x, i, v);
}

// A leaf as an argument view: a constant, or a variable as it is now; false for a name
// not declared.
[[gnu::always_inline]] inline bool LeafView(CompiledExpression& e, const ExpressionNode& node,
                                            ArgumentView& view) {
    if (node.kind == NodeKind::Constant) {
        SetView(view, e.constants[size_t(node.a)]);
        return true;
    }
    if (node.kind == NodeKind::Variable) {
        RecordedName& r = e.names[size_t(node.a)];
        const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
        if (!var)
            return false;
        SetView(view, *var);
        return true;
    }
    return false;
}

// Argument k of a call, when it is no leaf (a number where the function wants one) or a
// name not declared: its steps run when it has them, else it is replayed for a number (v
// may be used on the way). A string there only needs its kind, for the error the
// function's check raises. False after an error.
[[gnu::noinline]] bool ReplayedArgumentView(CompiledExpression& e, const RecordedCall& call,
                                            size_t k, ArgumentView& view, Value& v) {
    const int32_t n = call.arguments[k];
    int64_t i;
    if (call.steps >= 0) {
        NumberProgram& p = e.argumentSteps[size_t(call.steps) + k];
        if (!p.steps.empty()) {
            const int kind = RunNumberProgram(p, view.number, i);
            if (kind > 0) {
                view.isString = false;
                return true;
            }
            if (kind == kNoNumber)
                return false;
        }
    }
    if (ReplayNumberNode(e, e.nodes[size_t(n)], n, view.number, i, v)) {
        view.isString = false;
        return true;
    }
    if (ErrorPending)
        return false;
    view.isString = true;
    view.text = {}; // "" for a string name not declared; else only its kind counts
    return true;
}

// The arguments of a call whose text arguments are leaves (leafViews), in order, each
// read where it is: only a number that is no leaf may use v on the way. False after an
// error.
[[gnu::always_inline]] inline bool LeafViews(CompiledExpression& e, const RecordedCall& call,
                                             ArgumentView* views, Value& v) {
    const size_t count = call.arguments.size();
    for (size_t k = 0; k < count; ++k) {
        const int32_t n = call.arguments[k];
        if (!LeafView(e, e.nodes[size_t(n)], views[k]) && !ReplayedArgumentView(e, call, k, views[k], v))
            return false;
    }
    return true;
}

// LEFT$, RIGHT$ or MID$ of leaves: true with its result, a part of a leaf's text (valid
// until a variable changes); false after an error. v may be used on the way.
bool LeafTextCall(CompiledExpression& e, const RecordedCall& call, std::u16string_view& text,
                  Value& v) {
    ArgumentView views[3];
    return LeafViews(e, call, views, v) &&
           TextOnViews(*call.function, views, int64_t(call.arguments.size()), text);
}

// LEN, VAL, ASC or INSTR of leaves: kFloat with its number in x, kInteger with VAL's
// integer in i and x; kNoNumber after an error. v may be used on the way.
int LeafNumberCall(CompiledExpression& e, const RecordedCall& call, double& x, int64_t& i,
                   Value& v) {
    ArgumentView views[3];
    if (!LeafViews(e, call, views, v))
        return kNoNumber;
    const int64_t count = int64_t(call.arguments.size());
    if (IntegerOnViews(*call.function, views, count, i)) {
        x = double(i);
        return kInteger;
    }
    return NumberOnViews(*call.function, views, count, x) ? kFloat : kNoNumber;
}

void ReplayLeafCall(CompiledExpression& e, const RecordedCall& call, Value& v) {
    if (call.givesText) {
        std::u16string_view text;
        if (LeafTextCall(e, call, text, v))
            StringValue(v, text);
        else
            InitValue(v, 0);
        return;
    }
    double x;
    int64_t i;
    const int kind = LeafNumberCall(e, call, x, i, v);
    if (kind == kInteger)
        IntegerValue(v, i);
    else
        InitValue(v, kind == kFloat ? x : 0);
}

bool ReplayJoin(CompiledExpression& e, const ExpressionNode& node, std::u16string_view& text,
                Value& v);

// Node n replayed for a string: true with its text, read where it is when the node is a
// leaf or LEFT$, RIGHT$ or MID$ of leaves, else v's (valid until a variable changes or v
// is used); false with the value in v when it is a number, or after an error.
bool ReplayText(CompiledExpression& e, int32_t n, std::u16string_view& text, Value& v) {
    const ExpressionNode& node = e.nodes[size_t(n)];
    if (StringLeaf(e, node, text))
        return true;
    if (node.kind == NodeKind::Builtin) {
        const RecordedCall& call = e.calls[size_t(node.a)];
        if (call.givesText && call.leafViews) {
            if (LeafTextCall(e, call, text, v))
                return true;
            InitValue(v, 0);
            return false;
        }
    } else if (node.kind == NodeKind::Binary && node.op == Op::Add) {
        return ReplayJoin(e, node, text, v);
    }
    Replay(e, n, v);
    if (ErrorPending || v.type != ValueString)
        return false;
    text = v.text;
    return true;
}

// "+" replayed for a string: the left operand's text put in v (a joining on the left
// builds there already), then the right one's read where it is and joined to it; the
// result is v's text. With a number on the left, the evaluator's own operation on values.
bool ReplayJoin(CompiledExpression& e, const ExpressionNode& node, std::u16string_view& text,
                Value& v) {
    std::u16string_view left;
    Value right;
    if (!ReplayText(e, node.a, left, v)) {
        if (ErrorPending)
            return false;
        Replay(e, node.b, right);
        if (!ErrorPending)
            ApplyOperator(v, right, Op::Add); // numbers, or the error of a number and a string
        return false;
    }
    if (left.data() != v.text.data())
        StringValue(v, left);
    std::u16string_view more;
    if (!ReplayText(e, node.b, more, right)) {
        if (!ErrorPending)
            ApplyOperator(v, right, Op::Add); // "Expected a string"
        return false;
    }
    JoinText(v, more);
    if (ErrorPending)
        return false;
    text = v.text;
    return true;
}

// A binary operator whose left operand is a string (in v): the right operand, then the
// operator. A joining or a comparison reads a text on the right where it is.
[[gnu::noinline]] bool ReplayStringOperator(CompiledExpression& e, const ExpressionNode& node,
                                            double& x, Value& v) {
    const bool joins = node.op == Op::Add;
    Value right;
    std::u16string_view text;
    if ((joins || IsComparison(node.op)) && ReplayText(e, node.b, text, right)) {
        if (joins) {
            JoinText(v, text);
            return false;
        }
        x = ComparisonHolds(node.op, CompareText(v.text, text)) ? 1 : 0;
        return true;
    }
    if (!joins && !IsComparison(node.op))
        Replay(e, node.b, right);
    if (ErrorPending)
        return false;
    // The evaluator's own operation on values, with its error.
    if (IsComparison(node.op))
        ApplyComparison(v, right, node.op);
    else
        ApplyOperator(v, right, node.op);
    if (ErrorPending || v.type == ValueString)
        return false;
    x = v.number; // a comparison: a float
    return true;
}

// A number with a string (in v): the operator's own error.
[[gnu::noinline]] void NumberWithString(double a, Op op, Value& v) {
    Value left;
    InitValue(left, a);
    if (IsComparison(op))
        ApplyComparison(left, v, op);
    else
        ApplyOperator(left, v, op);
}

// An operand of a comparison that CompareTexts reads where it is: a leaf holding a
// string, or LEFT$, RIGHT$ or MID$ of leaves. 1 with its text; 0 after an error; -1,
// with nothing replayed, for anything else. v may be used on the way.
int TextOperand(CompiledExpression& e, const ExpressionNode& node, std::u16string_view& text,
                Value& v) {
    if (node.kind == NodeKind::Builtin) {
        const RecordedCall& call = e.calls[size_t(node.a)];
        if (!call.givesText || !call.leafViews)
            return -1;
        return LeafTextCall(e, call, text, v) ? 1 : 0;
    }
    return StringLeaf(e, node, text) ? 1 : -1;
}

// A comparison of two texts read where they are: kFloat with its result in x, kNoNumber
// after an error; -1 when an operand is anything else (then nothing that changes a
// variable or raises an error has been replayed: a text operand is pure).
[[gnu::noinline]] int CompareTexts(CompiledExpression& e, const ExpressionNode& node, double& x,
                                   Value& v) {
    std::u16string_view left, right;
    int got = TextOperand(e, e.nodes[size_t(node.a)], left, v);
    if (got <= 0)
        return got < 0 ? -1 : kNoNumber;
    got = TextOperand(e, e.nodes[size_t(node.b)], right, v);
    if (got <= 0)
        return got < 0 ? -1 : kNoNumber;
    x = ComparisonHolds(node.op, CompareText(left, right)) ? 1 : 0;
    return kFloat;
}

// A binary operator: the left operand, the right one, then the operator. Numbers are
// combined as numbers (two integers as integers); anything else by the evaluator's own
// operations on values.
int ReplayNumberBinary(CompiledExpression& e, const ExpressionNode& node, double& x, int64_t& i,
                       Value& v) {
    double a;
    int64_t ia;
    if (IsComparison(node.op)) {
        const int texts = CompareTexts(e, node, x, v);
        if (texts >= 0)
            return texts;
    }
    const int left = ReplayNumber(e, node.a, a, ia, v);
    if (!left)
        return !ErrorPending && ReplayStringOperator(e, node, x, v) ? kFloat : kNoNumber;
    double b;
    int64_t ib;
    const int right = ReplayNumber(e, node.b, b, ib, v);
    if (!right) {
        if (!ErrorPending)
            NumberWithString(a, node.op, v);
        return kNoNumber;
    }
    return CombineNumbers(node.op, left, a, ia, right, b, ib, x, i);
}

// ReplayNumber for a node that is not a leaf holding a number.
int ReplayNumberNode(CompiledExpression& e, const ExpressionNode& node, int32_t n, double& x,
                     int64_t& i, Value& v) {
    if (node.kind == NodeKind::Binary)
        return ReplayNumberBinary(e, node, x, i, v);
    if (node.kind == NodeKind::Negate || node.kind == NodeKind::Plus || node.kind == NodeKind::Not) {
        const int kind = ReplayNumber(e, node.a, x, i, v);
        if (!kind) {
            if (!ErrorPending)
                ExpectNumber(v); // a string
            return kNoNumber;
        }
        if (node.kind == NodeKind::Not) {
            x = x == 0 ? 1 : 0;
            return kFloat;
        }
        if (node.kind == NodeKind::Negate) {
            if (kind == kInteger) {
                i = int64_t(0 - uint64_t(i));
                x = double(i);
            } else {
                x = -x;
            }
        }
        return kind;
    }
    if (node.kind == NodeKind::Element)
        return ReplayElementNumber(e, node, x, i, v);
    if (node.kind == NodeKind::Builtin) {
        const RecordedCall& call = e.calls[size_t(node.a)];
        if (call.leafViews && !call.givesText) {
            const int kind = LeafNumberCall(e, call, x, i, v);
            if (kind == kNoNumber)
                InitValue(v, 0);
            return kind;
        }
        if (call.numberOfNumber) {
            double a;
            int64_t ia;
            const int kind = ReplayNumber(e, call.arguments[0], a, ia, v);
            if (!kind) {
                if (!ErrorPending)
                    ExpectNumber(v); // the argument is a string
                InitValue(v, 0);
                return kNoNumber;
            }
            if (kind == kInteger && EvaluateIntegerOfInteger(*call.function, ia, i)) {
                x = double(i);
                return kInteger;
            }
            if (!EvaluateNumberOfNumber(*call.function, a, x)) {
                InitValue(v, 0);
                return kNoNumber;
            }
            return kFloat;
        }
    }
    Replay(e, n, v);
    if (ErrorPending || v.type == ValueString)
        return kNoNumber;
    x = v.number;
    i = v.integer;
    return v.type == ValueInteger ? kInteger : kFloat;
}

// A built-in call: its arguments in order, then the function, which checks their kinds
// (their number was right when the call was recorded).
void ReplayBuiltin(CompiledExpression& e, const RecordedCall& call, Value& v) {
    ArgumentArrayLease lease;
    std::vector<Value>& args = lease.args;
    const size_t count = call.arguments.size();
    if (args.size() < count)
        args.resize(count);
    if (call.views) {
        // Leaves are handed as they are; nothing the other arguments do changes them.
        ArgumentView views[3];
        for (size_t i = 0; i < count; ++i) {
            const ExpressionNode& node = e.nodes[size_t(call.arguments[i])];
            ArgumentView& view = views[i];
            int64_t integer;
            if (NumberLeaf(e, node, view.number, integer)) {
                view.isString = false;
                continue;
            }
            if (StringLeaf(e, node, view.text)) {
                view.isString = true;
                continue;
            }
            Replay(e, call.arguments[i], args[i]);
            if (ErrorPending) {
                InitValue(v, 0);
                return;
            }
            view.isString = args[i].type == ValueString;
            view.number = args[i].number;
            view.text = args[i].text;
        }
        InitValue(v, 0);
        EvaluateBuiltinOnViews(*call.function, views, int64_t(count), v);
        return;
    }
    InitValue(v, 0);
    for (size_t i = 0; i < count; ++i) {
        Replay(e, call.arguments[i], args[i]);
        if (ErrorPending)
            return;
        args[i].refName.clear();
        args[i].refScope = 0;
    }
    if (!call.plainNames.empty() && (count == 4 || (count == 3 && args[0].IsString()))) {
        // INSTR's regular-expression form: its size argument by reference, when it was
        // written as a plain name, as the argument reader gives it.
        Value& size = args[count - 1];
        size.refName = call.plainNames[count - 1];
        if (!size.refName.empty()) {
            const int64_t level = FindVariableScope(size.refName);
            size.refScope = level < 0 ? 0 : level;
        }
    }
    EvaluateRecordedBuiltin(*call.function, call.name, args.data(), int64_t(count), v);
}

// A user FUNCTION: its arguments in order (a plain name passed by reference when it
// names a variable now), then the FUNCTION, run as from its text.
void ReplayUserFunction(CompiledExpression& e, const RecordedUserCall& call, Value& v) {
    ArgumentArrayLease lease;
    std::vector<Value>& args = lease.args;
    const size_t count = call.arguments.size();
    if (args.size() < count)
        args.resize(count);
    InitValue(v, 0);
    for (size_t i = 0; i < count; ++i) {
        const int32_t a = call.arguments[i];
        const ExpressionNode& argument = e.nodes[size_t(a)];
        if (argument.kind == NodeKind::NameArgument) {
            RecordedName& r = e.names[size_t(argument.a)];
            if (PassByReference(r.name, r.hash, args[i]))
                continue;
            Replay(e, argument.b, args[i]);
        } else {
            Replay(e, a, args[i]);
        }
        if (ErrorPending)
            return;
        args[i].refName.clear();
        args[i].refScope = 0;
    }
    ++FunctionReplays;
    RunCompiledFunctionCall(call.call, args, int64_t(count), v);
    if (--FunctionReplays == 0)
        Retired.clear();
}

// A user FUNCTION at the cursor (after its name) while an expression is recorded: its
// arguments are recorded as they are read, it runs, and the call joins the record.
// False, with nothing read, when the operand parser must read it (the recording stops).
bool RecordUserFunction(std::u16string_view name, Value& v) {
    const int64_t afterName = ParsePosition;
    const Text upper = UpperText(name);
    // The operand parser's own order: PIN, MM. names and built-in functions come first (a
    // board's restrictions concern those only).
    const bool plainCall = !StructuresInUse() && upper != u"PIN" &&
                           upper.compare(0, 3, u"MM.") != 0 && !FindBuiltinFunction(upper);
    const int call = plainCall && PeekNextCode() == u'(' ? CompiledFunctionCall(upper) : -1;
    ParsePosition = afterName;
    if (call < 0)
        return false;
    AcceptToken("(");
    ArgumentArrayLease lease;
    std::vector<int32_t> arguments;
    int64_t count = 0;
    {
        RestoreOnExit<std::vector<int32_t>> restore{RecordedArguments, RecordedArguments};
        RestoreOnExit<std::vector<Text>> restoreNames{RecordedPlainNames, RecordedPlainNames};
        RecordedArguments = &arguments;
        RecordedPlainNames = nullptr;
        count = ParseArgumentList(lease.args, 1);
    }
    if (ErrorPending)
        return true;
    // The FUNCTION's own statements are no part of this expression.
    CompiledExpression* recording = Recording;
    const uint64_t drops = CompiledDrops;
    Recording = nullptr;
    RunCompiledFunctionCall(call, lease.args, count, v);
    Recording = recording;
    if (Recording && !ErrorPending && CompiledDrops == drops && int64_t(arguments.size()) == count) {
        Recording->userCalls.push_back(RecordedUserCall{call, std::move(arguments)});
        AddNode(NodeKind::UserFunction, Op::None, int32_t(Recording->userCalls.size() - 1));
    } else {
        StopRecording();
    }
    return true;
}

// The root of e replayed into v.
void ReplayRoot(CompiledExpression& e, Value& v) {
    if (!e.program.steps.empty()) {
        double x;
        int64_t i;
        const int kind = RunNumberProgram(e.program, x, i);
        if (kind == kNoNumber)
            InitValue(v, 0);
        if (kind >= 0) {
            SetReplayedNumber(kind, x, i, v);
            return;
        }
    }
    Replay(e, e.root, v);
}

// ReplayIndex for an index that is not a leaf holding a number.
[[gnu::noinline]] bool ReplayIndexNode(CompiledExpression& e, int32_t n, ElementAccess& access,
                                       int k) {
    double x;
    int64_t i;
    Value value;
    if (!ReplayNumberNode(e, e.nodes[size_t(n)], n, x, i, value))
        return !ErrorPending && TakeElementIndex(access, k, value); // a string: its error
    access.index[k] = RoundIndex(x);
    return true;
}

// Index k of an element from node n. False after an error. An index that is a number
// constant or a numeric scalar (the usual I, K or 3) is read where it is.
[[gnu::always_inline]] inline bool ReplayIndex(CompiledExpression& e, int32_t n,
                                               ElementAccess& access, int k) {
    double x;
    int64_t i;
    if (NumberLeaf(e, e.nodes[size_t(n)], x, i)) {
        access.index[k] = RoundIndex(x);
        return true;
    }
    return ReplayIndexNode(e, n, access, k);
}

// An operand of an index of two leaves noted when node n is a leaf that holds a number
// now: false when it is anything else.
bool NoteOperand(NotedOperand& operand, CompiledExpression& e, int32_t n) {
    const ExpressionNode& node = e.nodes[size_t(n)];
    operand = NotedOperand();
    if (node.kind == NodeKind::Constant) {
        const Value& c = e.constants[size_t(node.a)];
        operand.number = c.number;
        operand.integer = c.integer;
        operand.isInteger = c.type == ValueInteger;
        return c.type != ValueString;
    }
    if (node.kind != NodeKind::Variable)
        return false;
    RecordedName& r = e.names[size_t(node.a)];
    operand.variable = FindVariableRemembered(r.name, r.hash, r.lookup);
    return operand.variable && !operand.variable->isString;
}

// Index k of an element noted for NotedElement when node n is a leaf that holds a number
// now, or such a leaf with + - or * and another (see ShortIndex): false when it is
// anything else.
bool NoteIndex(CompiledElement& element, int k, CompiledExpression& e, int32_t n) {
    const ExpressionNode& node = e.nodes[size_t(n)];
    element.indexOps[k] = 0;
    if (node.kind == NodeKind::Binary) {
        if (!ShortIndex(e, n) || !NoteOperand(element.operands[k][0], e, node.a) ||
            !NoteOperand(element.operands[k][1], e, node.b))
            return false;
        element.leafVariables[k] = nullptr;
        element.indexOps[k] = node.op == Op::Add ? '+' : node.op == Op::Sub ? '-' : '*';
        return true;
    }
    if (node.kind == NodeKind::Constant) {
        const Value& c = e.constants[size_t(node.a)];
        if (c.type == ValueString)
            return false;
        element.leafVariables[k] = nullptr;
        element.leafConstants[k] = c.type == ValueInteger ? c.integer : RoundIndex(c.number);
        return true;
    }
    if (node.kind == NodeKind::Variable) {
        RecordedName& r = e.names[size_t(node.a)];
        Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
        if (!var || var->isString)
            return false;
        element.leafVariables[k] = var;
        return true;
    }
    return false;
}

// After an element of array found was found the whole way: its indexes noted when each
// is short (the first in node n0 of e0, the second in n1 of e1), with the descriptor
// found and the array as it stands.
void NoteIndexes(CompiledElement& element, const Variable* found, CompiledExpression& e0,
                 int32_t n0, CompiledExpression& e1, int32_t n1) {
    element.leafLevelKey = kNoLevelKey;
    if (!LookupHolds(element.levelKey, element.changes) || !element.descriptor)
        return;
    if (!NoteIndex(element, 0, e0, n0) || (element.count == 2 && !NoteIndex(element, 1, e1, n1)))
        return;
    element.leafChanges = NameMapChanges;
    element.leafLevelKey = RunningLevelKey;
    NoteElementArray(element, found);
}

// ReplayElement's whole path: the descriptor, the indexes, then the element, as
// ParseArrayElement; none after an error.
[[gnu::noinline]] VarRef ReplayElementPath(CompiledExpression& e, CompiledElement& element) {
    ElementAccess access;
    if (!StartElement(element, access))
        return {};
    if (!ReplayIndex(e, element.indexes[0], access, 0))
        return {};
    if (element.count == 2 && !ReplayIndex(e, element.indexes[1], access, 1))
        return {};
    const VarRef ref = FinishElement(element, access);
    if (ref)
        NoteIndexes(element, ref.variable, e, element.indexes[0], e, element.indexes[1]);
    return ref;
}

// An array element as ParseArrayElement gives it; none after an error. Short indexes
// (A(I), A(I, 3), A(J + 1)) go the quick way once noted.
[[gnu::always_inline]] inline VarRef ReplayElement(CompiledExpression& e, CompiledElement& element) {
    if (const VarRef ref = NotedElement(element))
        return ref;
    return ReplayElementPath(e, element);
}

// A numeric element's number: kFloat with it in x, or kInteger with it in i and x.
[[gnu::always_inline]] inline int ElementNumber(const VarRef& ref, double& x, int64_t& i) {
    const Variable* d = ref.variable;
    // A numeric element found is in its shaped storage.
    const double raw = d->elements.get()->numbers[size_t(ref.slot)];
    if (d->isInteger) {
        i = std::bit_cast<int64_t>(raw);
        x = double(i);
        return kInteger;
    }
    x = raw;
    return kFloat;
}

// ReplayElementNumber's whole path.
[[gnu::noinline]] int ReplayElementNumberPath(CompiledExpression& e, const ExpressionNode& node,
                                              double& x, int64_t& i, Value& v) {
    const VarRef ref = ReplayElementPath(e, e.elements[size_t(node.a)]);
    if (!ref)
        return kNoNumber;
    if (ref.IsString()) {
        RefToValue(ref, v);
        return kNoNumber;
    }
    return ElementNumber(ref, x, i);
}

// An element node replayed for a number (see ReplayNumber).
int ReplayElementNumber(CompiledExpression& e, const ExpressionNode& node, double& x, int64_t& i,
                        Value& v) {
    const CompiledElement& element = e.elements[size_t(node.a)];
    if (int64_t at; element.numbers && NotedSlot(element, at)) {
        const double raw = element.numbers[at];
        if (element.integers) {
            i = std::bit_cast<int64_t>(raw);
            x = double(i);
            return kInteger;
        }
        x = raw;
        return kFloat;
    }
    return ReplayElementNumberPath(e, node, x, i, v);
}

// Where structures exist, NAME(i) may be a structure array's member.
bool ReplayableNow(const CompiledExpression& e) {
    return !(!e.elements.empty() && StructuresInUse());
}

bool OnlyBlanksFrom(std::u16string_view text, size_t from) {
    for (size_t p = from; p < text.size(); ++p)
        if (!IsBlankChar(text[p]))
            return false;
    return true;
}

// The expression at the cursor from its record, or recorded while it is read; false
// when it must be read from its text (outside the statement table, or not recordable).
bool EvaluateCompiledExpression(Value& v) {
    const int offset = StatementOffsetOf(ParsePosition);
    StatementSite* site = StatementSiteAt(offset, SiteKind::Expression);
    if (!site)
        return false;
    if (site->data >= 0) {
        CompiledExpression& e = Compiled[size_t(site->data)];
        if (!ReplayableNow(e))
            return false;
        const int64_t start = ParsePosition;
        ReplayRoot(e, v);
        ParsePosition = start + e.length;
        return true;
    }
    if (site->tries >= 2)
        return false;
    CompiledExpression fresh;
    const int64_t start = ParsePosition;
    bool whole = false;
    {
        RestoreOnExit<CompiledExpression> restore{Recording, nullptr};
        Recording = &fresh;
        RecordedNode = -1;
        EvaluateLevel(v, kLevelOr);
        whole = Recording == &fresh && !ErrorPending && RecordedNode >= 0;
    }
    site = StatementSiteAt(offset, SiteKind::Expression); // the list may have moved
    if (whole) {
        fresh.root = RecordedNode;
        fresh.length = ParsePosition - start;
        Compiled.push_back(std::move(fresh));
        BuildExpressionSteps(Compiled.back()); // its steps point into it where it stays
        site->data = int32_t(Compiled.size() - 1);
    } else {
        ++site->tries;
    }
    return true;
}

} // namespace

void ReadStringLiteral(Value& v) {
    // The cursor is on the opening quote; there are no escapes.
    const int64_t open = ParsePosition;
    int64_t p = open + 1;
    while (p <= StatementLength && StatementText[size_t(p - 1)] != u'"')
        ++p;
    if (p > StatementLength) {
        RaiseError(u"Missing closing quote");
        return;
    }
    StringValue(v, std::u16string_view(StatementText.data() + open, size_t(p - open - 1)));
    ParsePosition = p + 1;
}

void ReadDecimalLiteral(Value& v) {
    // The cursor is on a digit or a point: the longest run of digits and points, then
    // an exponent when E is followed by a digit or by a sign and a digit.
    const int64_t start = ParsePosition;
    int64_t p = start;
    bool simple = true; // digits only
    while (p <= StatementLength) {
        char16_t c = StatementText[size_t(p - 1)];
        if (IsDigitChar(c))
            ++p;
        else if (c == u'.') {
            simple = false;
            ++p;
        } else
            break;
    }
    char16_t e = StatementCharAt(p);
    if (e == u'E' || e == u'e') {
        char16_t next = StatementCharAt(p + 1);
        int64_t digitsAt = 0;
        if (IsDigitChar(next))
            digitsAt = p + 1;
        else if ((next == u'+' || next == u'-') && IsDigitChar(StatementCharAt(p + 2)))
            digitsAt = p + 2;
        if (digitsAt) {
            simple = false;
            p = digitsAt;
            while (IsDigitChar(StatementCharAt(p)))
                ++p;
        }
    }
    ParsePosition = p;
    const int64_t len = p - start;
    const char16_t* text = StatementText.data() + (start - 1);
    if (simple) { // an integer, when it fits in 64 bits
        uint64_t n = 0;
        bool fits = true;
        for (int64_t i = 0; i < len && fits; ++i) {
            const uint64_t digit = uint64_t(text[i] - u'0');
            fits = n <= (uint64_t(std::numeric_limits<int64_t>::max()) - digit) / 10;
            n = n * 10 + digit;
        }
        if (fits) {
            IntegerValue(v, int64_t(n));
            return;
        }
    }
    char small[64];
    std::string large;
    char* chars = small;
    if (len > int64_t(sizeof small)) {
        large.resize(size_t(len));
        chars = large.data();
    }
    for (int64_t i = 0; i < len; ++i)
        chars[i] = char(text[i]);
    double x = 0;
    auto [end, ec] = std::from_chars(chars, chars + len, x, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as a decimal conversion does.
        const std::string_view parsed(chars, size_t(end - chars));
        const size_t e = parsed.find_first_of("eE");
        bool large;
        if (e != std::string_view::npos) {
            large = !(e + 1 < parsed.size() && parsed[e + 1] == '-');
        } else {
            const std::string_view whole = parsed.substr(0, parsed.find('.'));
            large = whole.find_first_of("123456789") != std::string_view::npos;
        }
        x = large ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        x = 0; // a point alone
    }
    InitValue(v, x);
}

void EvaluateExpression(Value& v) {
    if (!Recording && EvaluateCompiledExpression(v))
        return;
    EvaluateLevel(v, kLevelOr);
}

void DropCompiledExpressions() {
    ++CompiledDrops;
    if (FunctionReplays > 0) // a replay below is running a FUNCTION: its expression stays
        Retired.push_back(std::move(Compiled));
    Compiled.clear();
}

bool ExpressionRecording() { return Recording != nullptr; }

void RecordNameArgument(std::u16string_view name, int64_t start, bool evaluate) {
    if (!Recording)
        return;
    if (evaluate) {
        // The variable was passed by reference: its text is read as the expression it
        // would be without one, for the replays that find no variable.
        const int64_t resume = ParsePosition;
        const Text message = ErrorMessage;
        const int64_t errorLine = ErrorLineIndex;
        ParsePosition = start;
        Value scratch;
        EvaluateLevel(scratch, kLevelOr);
        if (ErrorPending) {
            ErrorPending = 0;
            ErrorMessage = message;
            ErrorLineIndex = errorLine;
            StopRecording();
        }
        ParsePosition = resume;
        if (!Recording)
            return;
    }
    const int32_t fallback = RecordedNode;
    Recording->names.push_back(RecordedName{UpperText(name), NameHash(name), {}});
    AddNode(NodeKind::NameArgument, Op::None, int32_t(Recording->names.size() - 1), fallback);
}

int CompiledExpressionAt(int offset) {
    StatementSite* site = StatementSiteAt(offset, SiteKind::Expression);
    if (!site || site->data < 0)
        return -1;
    return ReplayableNow(Compiled[size_t(site->data)]) ? site->data : -1;
}

bool CompiledExpressionPending(int offset) {
    const StatementSite* site = StatementSiteAt(offset, SiteKind::Expression);
    return site && site->data < 0 && site->tries < 2;
}

int64_t CompiledExpressionLength(int index) { return Compiled[size_t(index)].length; }

bool CompiledExpressionCallsFunctions(int index) {
    return !Compiled[size_t(index)].userCalls.empty();
}

void ReplayCompiledExpression(int index, Value& v) { ReplayRoot(Compiled[size_t(index)], v); }

namespace {

// AssignedElement's whole path.
[[gnu::noinline]] VarRef AssignedElementPath(CompiledElement& element,
                                             CompiledExpression* const* indexes) {
    ElementAccess access;
    if (!StartElement(element, access))
        return {};
    if (!ReplayIndex(*indexes[0], indexes[0]->root, access, 0))
        return {};
    if (element.count == 2 && !ReplayIndex(*indexes[1], indexes[1]->root, access, 1))
        return {};
    const VarRef ref = FinishElement(element, access);
    if (ref) {
        CompiledExpression& second = element.count == 2 ? *indexes[1] : *indexes[0];
        NoteIndexes(element, ref.variable, *indexes[0], indexes[0]->root, second, second.root);
    }
    return ref;
}

// The element an assignment writes, its indexes being the compiled expressions given.
[[gnu::always_inline]] inline VarRef AssignedElement(CompiledElement& element,
                                                     CompiledExpression* const* indexes) {
    if (const VarRef ref = NotedElement(element))
        return ref;
    return AssignedElementPath(element, indexes);
}

// A number replayed (kFloat or kInteger, see ReplayNumber) stored in an element, as
// AssignVariable stores it: an integer array takes a float rounded, a float array an
// integer as a float.
[[gnu::always_inline]] inline void StoreElementNumber(const VarRef& target, int kind, double x,
                                                      int64_t i) {
    Variable* d = target.variable;
    if (d->isString) {
        RaiseError(u"Expected a string");
        return;
    }
    ArrayStore* s = d->elements.get();
    double& slot = s->numbers[size_t(target.slot)];
    if (d->isInteger)
        slot = std::bit_cast<double>(kind == kInteger ? i : RoundToInt64(x));
    else
        slot = kind == kInteger ? double(i) : x;
    s->Mark(target.slot);
}

// The same in the slot of a numeric element found by NotedSlot.
[[gnu::always_inline]] inline void StoreNotedNumber(const CompiledElement& element, int64_t at,
                                                    int kind, double x, int64_t i) {
    if (element.integers)
        element.numbers[at] = std::bit_cast<double>(kind == kInteger ? i : RoundToInt64(x));
    else
        element.numbers[at] = kind == kInteger ? double(i) : x;
}

// The steps of value, when it has them, run into the slot of a numeric element found by
// NotedSlot; false when the whole path must run the assignment.
[[gnu::noinline]] bool StoreNotedSteps(const CompiledElement& element, int64_t at,
                                       CompiledExpression& value) {
    if (value.program.steps.empty())
        return false;
    double x;
    int64_t i;
    const int kind = RunNumberProgram(value.program, x, i);
    if (kind > 0)
        StoreNotedNumber(element, at, kind, x, i);
    return kind >= 0;
}

// RunCompiledElementAssignment's every case.
[[gnu::noinline]] void RunElementAssignmentPath(CompiledElement& element, int expression) {
    // A FUNCTION in the indexes or the value may run statements that drop the compiled
    // expressions: they stay alive while it runs, but not at their indexes, so all are
    // found first (once: they stay where they are as long as this assignment).
    if (!element.compiled[2]) {
        for (int k = 0; k < element.count; ++k)
            element.compiled[k] = &Compiled[size_t(element.indexes[k])];
        element.compiled[2] = &Compiled[size_t(expression)];
    }
    CompiledExpression* const* indexes = element.compiled;
    CompiledExpression& value = *element.compiled[2];
    // As CmdLet: the element first, then the value, then the element found again (its
    // indexes evaluated again) when the value deleted entries (a FUNCTION that ran ERASE
    // or REDIM).
    const uint64_t deletions = EntryDeletionCount;
    VarRef target = AssignedElement(element, indexes);
    if (!target)
        return;
    double x;
    int64_t i;
    const bool numeric = !target.IsString();
    AssignValueLease lease;
    Value& v = *lease.value;
    if (numeric) {
        // Any other number goes to the slot without a Value.
        const int kind = ReplayNumber(value, value.root, x, i, v);
        if (kind && EntryDeletionCount == deletions) {
            StoreElementNumber(target, kind, x, i);
            return;
        }
        if (kind)
            SetReplayedNumber(kind, x, i, v);
    } else {
        Replay(value, value.root, v);
    }
    if (ErrorPending)
        return;
    if (EntryDeletionCount != deletions) {
        target = AssignedElement(element, indexes);
        if (!target)
            return;
    }
    AssignVariable(target, v);
}

} // namespace

void RunCompiledElementAssignment(CompiledElement& element, int expression) {
    // The usual case: noted leaf indexes, a numeric element, and as the value a number
    // constant or numeric scalar (F(K) = 0) or steps of numbers only (C(I, J) = S + R),
    // which run nothing: the number goes to the slot as it is.
    int64_t at;
    if (CompiledExpression* value = element.compiled[2];
        value && element.numbers && NotedSlot(element, at)) {
        double x;
        int64_t i;
        if (const int kind = NumberLeaf(*value, value->nodes[size_t(value->root)], x, i)) {
            StoreNotedNumber(element, at, kind, x, i);
            return;
        }
        if (StoreNotedSteps(element, at, *value))
            return;
    }
    RunElementAssignmentPath(element, expression);
}

bool ReplayCompiledNumber(int index, double& x, Value& v) {
    CompiledExpression& e = Compiled[size_t(index)];
    int64_t i;
    int kind = e.program.steps.empty() ? -1 : RunNumberProgram(e.program, x, i);
    if (kind < 0)
        kind = ReplayNumber(e, e.root, x, i, v);
    if (kind == kInteger)
        IntegerValue(v, i);
    return kind == kFloat;
}

NumberProgram* NumberProgramOf(int index) {
    NumberProgram& p = Compiled[size_t(index)].program;
    return p.steps.empty() ? nullptr : &p;
}

bool ReplayCompiledText(int index, std::u16string_view& text, Value& v) {
    CompiledExpression& e = Compiled[size_t(index)];
    return ReplayText(e, e.root, text, v);
}

// An evaluated value as a number: 0 after an error, or "Expected a number" for a string.
static double NumberOf(const Value& v) {
    if (ErrorPending)
        return 0;
    if (v.type == ValueString) {
        RaiseError(u"Expected a number");
        return 0;
    }
    return v.number;
}

double EvaluateNumber() {
    Value v;
    EvaluateExpression(v);
    return NumberOf(v);
}

Text EvaluateString() {
    Value v;
    EvaluateExpression(v);
    if (ErrorPending)
        return Text();
    if (v.type != ValueString) {
        RaiseError(u"Expected a string");
        return Text();
    }
    return std::move(v.text);
}

double EvaluateNumberBeforeComparison() {
    Value v;
    EvaluateLevel(v, kLevelShift);
    return NumberOf(v);
}

int64_t EvaluateInteger() {
    Value v;
    EvaluateExpression(v);
    const double x = NumberOf(v);
    if (ErrorPending)
        return 0;
    return v.type == ValueInteger ? v.integer : NumberToInt64(x);
}

void EvaluateEvalFunction(Value& v) {
    InitValue(v, 0);
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    Text text = EvaluateString();
    if (ErrorPending)
        return;
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return;
    }
    SavedParseState saved;
    SaveParseState(saved);
    SetStatementText(text);
    EvaluateExpression(v);
    if (!ErrorPending)
        ExpectEndOfStatement();
    if (ErrorPending)
        ErrorMessage = u"EVAL(\"" + text + u"\"): " + ErrorMessage;
    RestoreParseState(saved);
}

void RecordCallArgument(const Text* plainName) {
    if (!Recording || !RecordedArguments || !RecordedPlainNames)
        return;
    RecordedArguments->push_back(RecordedNode);
    RecordedPlainNames->resize(RecordedArguments->size());
    if (plainName)
        RecordedPlainNames->back() = *plainName;
}

void StopExpressionRecording() { StopRecording(); }

int64_t ParseArgumentList(std::vector<Value>& args, int byReference) {
    if (AcceptToken(")"))
        return 0;
    int64_t count = 0;
    for (;;) {
        if (int64_t(args.size()) <= count)
            args.resize(size_t(count + 1));
        Value& arg = args[size_t(count)];
        if (byReference) {
            ParseCallArgument(arg);
        } else {
            EvaluateExpression(arg);
            arg.refName.clear();
            arg.refScope = 0;
        }
        if (ErrorPending)
            return count;
        if (Recording && RecordedArguments)
            RecordedArguments->push_back(RecordedNode);
        ++count;
        if (AcceptToken(","))
            continue;
        if (!AcceptToken(")"))
            RaiseError(u"Expected )");
        return count;
    }
}

int ParseOptionalInteger(int64_t& out) {
    if (ErrorPending || AtEndOfStatement() || !AcceptToken(","))
        return 0;
    char16_t c = PeekNextCode();
    if (c == u',' || c == 0)
        return 0;
    const double x = EvaluateNumber();
    if (ErrorPending)
        return 0;
    out = RoundToInt64(x);
    return 1;
}

Text ParseNameArgument() {
    if (PeekNextCode() == u'"') {
        Text s = EvaluateString();
        return UpperText(TrimSpaces(s));
    }
    return ParseIdentifier();
}

Text ParseNameOrString() { return ParseNameArgument(); }

Text ParseFileName() {
    SkipBlanks();
    const int64_t start = ParsePosition;
    Text name = ParseIdentifier();
    if (!name.empty()) {
        char16_t c = PeekNextCode();
        if ((c == u',' || c == u')') && !FindVariable(name))
            return name;
    }
    ParsePosition = start;
    Text s = EvaluateString();
    return UpperText(TrimSpaces(s));
}

int IsStringArgument(std::u16string_view text) {
    SetStatementText(text);
    if (PeekNextCode() == u'"')
        return 1;
    Text name = ParseIdentifier();
    if (!name.empty() && PeekNextCode() != u'(') {
        Variable* var = FindVariable(name);
        if (var && var->isString)
            return 1;
    }
    int depth = 0;
    bool inQuotes = false;
    for (char16_t c : text) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u',')
            break;
        else if (depth == 0 && c == u'$')
            return 1;
    }
    return 0;
}

double EvaluateNumberText(std::u16string_view text) {
    // A condition or count of the statement table that has been compiled runs without
    // its text being copied and read (nothing follows it but blanks).
    const int offset = StatementOffsetOfView(text);
    const int compiled = offset < 0 ? -1 : CompiledExpressionAt(offset);
    if (compiled >= 0 && OnlyBlanksFrom(text, size_t(CompiledExpressionLength(compiled)))) {
        Value v;
        ReplayCompiledExpression(compiled, v);
        return NumberOf(v);
    }
    SetStatementText(text);
    const double x = EvaluateNumber();
    ExpectEndOfStatement();
    return ErrorPending ? 0 : x;
}

void SkipExpressionList() {
    for (;;) {
        if (AtEndOfStatement())
            return;
        const int64_t start = ParsePosition;
        Value v;
        EvaluateExpression(v);
        if (ErrorPending) {
            ErrorPending = 0;
            ErrorMessage.clear();
            ParsePosition = start;
            ParseIdentifier();
            if (AcceptToken("("))
                AcceptToken(")");
        }
        if (!AcceptToken(","))
            return;
    }
}

} // namespace tav
