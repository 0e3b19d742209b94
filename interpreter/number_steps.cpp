// The number steps of compiled expressions (see compiled_expression.h): how an expression
// of numbers only is turned into steps on a stack of numbers, and how they run, by the
// stack or by a short runner made for the commonest shapes.
#include "interpreter/compiled_expression.h"

#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/builtin_library.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tav {

namespace {

// The deepest stack the steps may need.
constexpr int kMaxStepDepth = 16;

// A constant or a name that holds a string now: in arguments as argument k.
bool TextLeafArgument(CompiledExpression& e, const ExpressionNode& node, TextArguments& arguments,
                      int k) {
    if (node.kind == NodeKind::Constant) {
        const Value& c = e.constants[size_t(node.a)];
        arguments.constant[k] = &c;
        return c.type == ValueString;
    }
    if (node.kind != NodeKind::Variable)
        return false;
    RecordedName& r = e.names[size_t(node.a)];
    const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
    arguments.name[k] = &r;
    return var && var->isString;
}

// A comparison of two constants or names that hold strings now appended to p as a
// CompareTexts step; false, with nothing appended, for any other.
bool AddTextComparison(CompiledExpression& e, NumberProgram& p, const ExpressionNode& node) {
    TextArguments arguments;
    if (!TextLeafArgument(e, e.nodes[size_t(node.a)], arguments, 0) ||
        !TextLeafArgument(e, e.nodes[size_t(node.b)], arguments, 1))
        return false;
    NumberStep step;
    step.code = StepCode::CompareTexts;
    step.op = node.op;
    step.count = 2;
    step.integer = int64_t(p.texts.size());
    p.texts.push_back(arguments);
    p.steps.push_back(step);
    return true;
}

// Appends the steps of node n to p: false when it is not made of numbers only. It goes
// down by recursion, no deeper than a recorded tree goes (kMaxRecordedDepth).
bool AddNumberSteps(CompiledExpression& e, NumberProgram& p, int32_t n) {
    std::vector<NumberStep>& steps = p.steps;
    const ExpressionNode& node = e.nodes[size_t(n)];
    NumberStep step;
    switch (node.kind) {
    case NodeKind::Constant: {
        const Value& c = e.constants[size_t(node.a)];
        if (c.type == ValueString)
            return false;
        step.kind = uint8_t(c.type == ValueInteger ? kInteger : kFloat);
        step.number = c.number;
        step.integer = c.integer;
        break;
    }
    case NodeKind::Variable:
        step.code = StepCode::Variable;
        step.name = &e.names[size_t(node.a)];
        break;
    case NodeKind::Element: {
        CompiledElement& element = e.elements[size_t(node.a)];
        if (!element.name.empty() && element.name.back() == u'$')
            return false; // a string
        for (int k = 0; k < element.count; ++k)
            if (!ShortIndex(e, element.indexes[k]))
                return false;
        step.code = StepCode::Element;
        step.element = &element;
        break;
    }
    case NodeKind::Plus: // a number as it is
        return AddNumberSteps(e, p, node.a);
    case NodeKind::Negate:
    case NodeKind::Not:
        if (!AddNumberSteps(e, p, node.a))
            return false;
        step.code = node.kind == NodeKind::Negate ? StepCode::Negate : StepCode::Not;
        break;
    case NodeKind::Binary:
        if (IsComparison(node.op) && AddTextComparison(e, p, node))
            return true;
        if (!AddNumberSteps(e, p, node.a) || !AddNumberSteps(e, p, node.b))
            return false;
        step.code = StepCode::Binary;
        step.op = node.op;
        if (steps.back().code == StepCode::Constant || steps.back().code == StepCode::Variable ||
            steps.back().code == StepCode::Element) {
            // The right operand read by the operator's step.
            const NumberStep operand = steps.back();
            steps.pop_back();
            step.code = operand.code == StepCode::Constant   ? StepCode::BinaryConstant
                        : operand.code == StepCode::Variable ? StepCode::BinaryVariable
                                                             : StepCode::BinaryElement;
            step.kind = operand.kind;
            step.number = operand.number;
            step.integer = operand.integer;
            step.name = operand.name;
            step.element = operand.element;
            if (step.code == StepCode::BinaryConstant && steps.back().code == StepCode::Variable) {
                // NAME op constant: the name's step applies the operator.
                steps.back().code = StepCode::NameConstant;
                steps.back().op = step.op;
                steps.back().kind = step.kind;
                steps.back().number = step.number;
                steps.back().integer = step.integer;
                return true;
            }
        } else if (steps.back().code == StepCode::NameConstant) {
            // x op (NAME op constant): the operator's step reads its right operand.
            steps.back().code = StepCode::BinaryNameConstant;
            steps.back().outer = node.op;
            return true;
        }
        break;
    case NodeKind::Builtin: {
        const RecordedCall& call = e.calls[size_t(node.a)];
        const int64_t count = int64_t(call.arguments.size());
        if (call.leafViews && !call.givesText && count <= 2) {
            // Its arguments are all texts (LEN, VAL, ASC, INSTR of two), and leaves.
            TextArguments arguments;
            for (int64_t k = 0; k < count; ++k) {
                const ExpressionNode& argument = e.nodes[size_t(call.arguments[size_t(k)])];
                if (argument.kind == NodeKind::Constant)
                    arguments.constant[k] = &e.constants[size_t(argument.a)];
                else
                    arguments.name[k] = &e.names[size_t(argument.a)];
            }
            // VAL, which may give an integer, has a step of its own.
            step.code = MayGiveIntegerOnViews(*call.function) ? StepCode::TextInteger
                                                               : StepCode::Text;
            step.count = uint8_t(count);
            step.function = call.function;
            step.integer = int64_t(p.texts.size());
            p.texts.push_back(arguments);
            break;
        }
        if (call.numberOfNumber) {
            step.code = StepCode::Function;
        } else if (IsNumberOfNumbers(*call.function, count)) {
            step.code = StepCode::Functions;
            step.count = uint8_t(count);
        } else {
            return false;
        }
        step.function = call.function;
        for (int32_t argument : call.arguments)
            if (!AddNumberSteps(e, p, argument))
                return false;
        break;
    }
    default:
        return false;
    }
    steps.push_back(step);
    return true;
}

// False for a step that never gives up (-1); the others give up when what they read does
// not hold what they need now.
bool MayGiveUp(StepCode code) {
    return !(code == StepCode::Constant || code == StepCode::Negate || code == StepCode::Not ||
             code == StepCode::Function || code == StepCode::Functions ||
             code == StepCode::Binary || code == StepCode::BinaryConstant);
}

// Gives p the steps of node n when it is made of numbers only (and is more than a leaf,
// which the tree replays as fast: a lone element is one step, read from its noted
// indexes) and they fit the stack; false, with p left empty, otherwise.
bool BuildNumberSteps(CompiledExpression& e, NumberProgram& p, int32_t n) {
    const NodeKind kind = e.nodes[size_t(n)].kind;
    int depth = 0, deepest = 0;
    if (kind != NodeKind::Constant && kind != NodeKind::Variable && AddNumberSteps(e, p, n)) {
        for (const NumberStep& step : p.steps) {
            if (step.code == StepCode::Constant || step.code == StepCode::Variable ||
                step.code == StepCode::NameConstant ||
                step.code == StepCode::Element || step.code == StepCode::Text ||
                step.code == StepCode::TextInteger || step.code == StepCode::CompareTexts)
                ++depth;
            else if (step.code == StepCode::Binary)
                --depth;
            else if (step.code == StepCode::Functions)
                depth += 1 - step.count;
            deepest = std::max(deepest, depth);
        }
        if (deepest <= kMaxStepDepth) {
            bool changed = false;
            for (size_t k = 0; k < p.steps.size() && !p.looksFirst; ++k) {
                const StepCode code = p.steps[k].code;
                if (code == StepCode::Functions) {
                    changed = true;
                } else if (changed && MayGiveUp(code)) {
                    p.looksFirst = true;
                    p.checkedFrom = int32_t(k);
                }
            }
            if (const StepRunner run = ShortShapeRunner(p))
                p.run = run;
            return true;
        }
    }
    p = NumberProgram();
    return false;
}

} // namespace

// Gives e its steps (see BuildNumberSteps), and the number arguments of its calls read
// on views theirs.
void BuildExpressionSteps(CompiledExpression& e) {
    BuildNumberSteps(e, e.program, e.root);
    for (RecordedCall& call : e.calls) {
        if (!call.leafViews)
            continue;
        const size_t first = e.argumentSteps.size();
        bool any = false;
        for (size_t k = 0; k < call.arguments.size(); ++k) {
            e.argumentSteps.emplace_back();
            if (!TextArgumentOnViews(*call.function, int64_t(k)))
                any = BuildNumberSteps(e, e.argumentSteps.back(), call.arguments[k]) || any;
        }
        if (any)
            call.steps = int32_t(first);
        else
            e.argumentSteps.resize(first);
    }
}

namespace {

// The scalar a Variable step reads when it holds a number now, else nullptr: the
// lookup remembered for this call level in line, FindVariableRemembered otherwise.
[[gnu::noinline]] const Variable* FindNumberVariable(RecordedName& r) {
    const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
    return var && !var->isString ? var : nullptr;
}
// The lookup of a name remembered for this call level (see LookupHolds).
[[gnu::always_inline]] inline const RememberedLookup::Entry& QuickLookup(RecordedName& r) {
    return r.lookup.entries[CallDepth & (RememberedLookup::kLevels - 1)];
}
[[gnu::always_inline]] inline const Variable* NumberVariable(RecordedName& r) {
    const RememberedLookup::Entry& e = QuickLookup(r);
    if (!LookupHolds(e.levelKey, e.changes)) [[unlikely]]
        return FindNumberVariable(r);
    const Variable* var = e.variable;
    return var && !var->isString ? var : nullptr;
}

// The arguments of a Text or TextInteger step as views, each read where it is: false,
// with nothing done, for a name not declared.
[[gnu::always_inline]] inline bool TextStepViews(const NumberProgram& p, const NumberStep& step,
                                                 ArgumentView* views) {
    const TextArguments& arguments = p.texts[size_t(step.integer)];
    for (int k = 0; k < step.count; ++k) {
        ArgumentView& view = views[k];
        if (const Value* c = arguments.constant[k]) {
            SetView(view, *c);
            continue;
        }
        RecordedName& r = *arguments.name[k];
        const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
        if (!var)
            return false;
        SetView(view, *var);
    }
    return true;
}

// A Text step's function of its arguments, each read where it is: 1 with its number in
// x; 0 after an error (their kinds are the function's to check); -1, with nothing done,
// for a name not declared, which the tree reads (and reports) as a value.
[[gnu::noinline]] int RunTextStep(const NumberProgram& p, const NumberStep& step, double& x) {
    ArgumentView views[2];
    if (!TextStepViews(p, step, views))
        return -1;
    return NumberOnViews(*step.function, views, step.count, x) ? 1 : 0;
}

// A TextInteger step (VAL), as a Text step, but kInteger with its integer in i and x
// when it gives one, else kFloat with its number in x (and 0 in i).
[[gnu::noinline]] int RunTextIntegerStep(const NumberProgram& p, const NumberStep& step, double& x,
                                         int64_t& i) {
    ArgumentView views[2];
    if (!TextStepViews(p, step, views))
        return -1;
    if (IntegerOnViews(*step.function, views, step.count, i)) {
        x = double(i);
        return kInteger;
    }
    i = 0;
    return NumberOnViews(*step.function, views, step.count, x) ? kFloat : kNoNumber;
}

// A CompareTexts step: 1 with its result in x; -1, with nothing done, when an operand
// does not hold a string now (the tree compares it, or reports why it cannot).
[[gnu::noinline]] int RunTextComparison(const NumberProgram& p, const NumberStep& step, double& x) {
    const TextArguments& arguments = p.texts[size_t(step.integer)];
    std::u16string_view texts[2];
    for (int k = 0; k < 2; ++k) {
        if (const Value* c = arguments.constant[k]) {
            texts[k] = c->text;
            continue;
        }
        RecordedName& r = *arguments.name[k];
        const Variable* var = FindVariableRemembered(r.name, r.hash, r.lookup);
        if (!var || !var->isString)
            return -1;
        texts[k] = var->text;
    }
    x = ComparisonHolds(step.op, CompareText(texts[0], texts[1])) ? 1 : 0;
    return 1;
}

// True when every name a Text step reads is declared now, and every name a CompareTexts
// step reads holds a string.
bool TextStepNamesFound(const NumberProgram& p, const NumberStep& step) {
    const TextArguments& arguments = p.texts[size_t(step.integer)];
    for (int k = 0; k < step.count; ++k) {
        RecordedName* r = arguments.name[k];
        if (!r)
            continue;
        const Variable* var = FindVariableRemembered(r->name, r->hash, r->lookup);
        if (!var || (step.code == StepCode::CompareTexts && !var->isString))
            return false;
    }
    return true;
}

// A number on the stack of the steps.
struct NumberSlot {
    double x;  // the number (an integer's as a float)
    int64_t i; // an integer's value
    int kind;  // kFloat or kInteger
};

// A name's number (NumberVariable).
[[gnu::always_inline]] inline NumberSlot NameSlot(const Variable& var) {
    return NumberSlot{var.number, var.integer, var.isInteger ? kInteger : kFloat};
}

// The number an Element step reads, when the element is found from its noted indexes
// (see NotedElement) and is a number: else false, and the tree replays it (which notes
// its indexes, or gives the error).
[[gnu::always_inline]] inline bool ElementSlot(const CompiledElement& element, NumberSlot& slot) {
    int64_t at;
    if (!element.numbers || !NotedSlot(element, at))
        return false;
    const double raw = element.numbers[at];
    if (element.integers) {
        slot.i = std::bit_cast<int64_t>(raw);
        slot.x = double(slot.i);
        slot.kind = kInteger;
    } else {
        slot.x = raw;
        slot.i = 0;
        slot.kind = kFloat;
    }
    return true;
}

// ApplyStep for the operators and operands it does not take in line.
[[gnu::noinline]] bool ApplyStepSlowly(Op op, NumberSlot& a, double bx, int64_t bi, int bk) {
    double x = 0;
    int64_t i = 0;
    const int kind = CombineNumbers(op, a.kind, a.x, a.i, bk, bx, bi, x, i);
    a = NumberSlot{x, i, kind};
    return kind != kNoNumber;
}

// An operand of \ or MOD as an integer (a float rounded as NumberToInt64 does): false
// for a float beyond +-2^52, which the general code takes.
[[gnu::always_inline]] inline bool IntegerOperand(int kind, double x, int64_t& i) {
    return kind == kInteger || SmallNumberToInt64(x, i);
}

// Whether a and an operand of kind bk are both integers (taken as they are needed, not
// ahead of an operator that does not ask).
[[gnu::always_inline]] inline bool BothIntegers(const NumberSlot& a, int bk) {
    return (a.kind & bk) == kInteger;
}

// A comparison's result.
[[gnu::always_inline]] inline bool SetHolds(NumberSlot& a, bool holds) {
    a.x = holds ? 1 : 0;
    a.kind = kFloat;
    return true;
}

// Operator op on a (the result) and b, as ReplayNumberBinary combines two numbers, for
// the common operators and operands: + - * /, the comparisons, and \ MOD of operands
// within +-2^52 by any divisor but 0 and -1. False, with a unchanged, for the others.
[[gnu::always_inline]] inline bool TryStep(Op op, NumberSlot& a, double bx, int64_t bi, int bk) {
    switch (op) {
    case Op::Add:
        if (BothIntegers(a, bk)) { // wrapping as two's complement
            a.i = int64_t(uint64_t(a.i) + uint64_t(bi));
            a.x = double(a.i);
            return true;
        }
        a.x += bx;
        a.kind = kFloat;
        return true;
    case Op::Sub:
        if (BothIntegers(a, bk)) {
            a.i = int64_t(uint64_t(a.i) - uint64_t(bi));
            a.x = double(a.i);
            return true;
        }
        a.x -= bx;
        a.kind = kFloat;
        return true;
    case Op::Mul:
        if (BothIntegers(a, bk)) {
            a.i = int64_t(uint64_t(a.i) * uint64_t(bi));
            a.x = double(a.i);
            return true;
        }
        a.x *= bx;
        a.kind = kFloat;
        return true;
    case Op::Div:
        if (bx == 0)
            return false; // its error
        a.x /= bx;
        a.kind = kFloat;
        return true;
    case Op::IntDiv:
    case Op::Mod: {
        int64_t d = bi, n = a.i;
        if (!IntegerOperand(bk, bx, d) || uint64_t(d) + 1 <= 1 || !IntegerOperand(a.kind, a.x, n))
            return false; // a divisor of 0 (its error) or -1 (the one division that overflows)
        a.i = op == Op::Mod ? n % d : n / d;
        a.x = double(a.i);
        a.kind = kInteger;
        return true;
    }
    case Op::Lt: return SetHolds(a, BothIntegers(a, bk) ? a.i < bi : a.x < bx);
    case Op::Le: return SetHolds(a, BothIntegers(a, bk) ? a.i <= bi : a.x <= bx);
    case Op::Gt: return SetHolds(a, BothIntegers(a, bk) ? a.i > bi : a.x > bx);
    case Op::Ge: return SetHolds(a, BothIntegers(a, bk) ? a.i >= bi : a.x >= bx);
    case Op::Eq: return SetHolds(a, BothIntegers(a, bk) ? a.i == bi : a.x == bx);
    case Op::Ne: return SetHolds(a, BothIntegers(a, bk) ? a.i != bi : a.x != bx);
    default:
        return false;
    }
}

// Operator op on a (the result) and b, as ReplayNumberBinary combines two numbers; false
// after an error.
[[gnu::always_inline]] inline bool ApplyStep(Op op, NumberSlot& a, double bx, int64_t bi, int bk) {
    if (TryStep(op, a, bx, bi, bk))
        return true;
    NumberSlot slot = a; // a copy, so that a itself may stay in registers
    const bool done = ApplyStepSlowly(op, slot, bx, bi, bk);
    a = slot;
    return done;
}

// IF F(I) THEN, X = A(I)
int RunLoneElement(NumberProgram& p, double& x, int64_t& i) {
    NumberSlot a;
    if (!ElementSlot(*p.steps[0].element, a))
        return -1;
    x = a.x;
    i = a.i;
    return a.kind;
}

} // namespace

// The steps run by the stack.
int RunStackSteps(NumberProgram& p, double& x, int64_t& i) {
    const NumberStep* step = p.steps.data();
    const NumberStep* const end = step + p.steps.size();
    if (p.looksFirst) [[unlikely]] {
        for (const NumberStep* s = step + p.checkedFrom; s != end; ++s) {
            if ((s->code == StepCode::Variable || s->code == StepCode::BinaryVariable ||
                 s->code == StepCode::NameConstant || s->code == StepCode::BinaryNameConstant) &&
                !NumberVariable(*s->name))
                return -1;
            else if (s->code == StepCode::Element || s->code == StepCode::BinaryElement) {
                NumberSlot slot;
                if (!ElementSlot(*s->element, slot))
                    return -1;
            } else if ((s->code == StepCode::Text || s->code == StepCode::TextInteger ||
                        s->code == StepCode::CompareTexts) &&
                       !TextStepNamesFound(p, *s)) {
                return -1;
            }
        }
    }
    // The top of the stack is kept apart from the slots below it. The first step pushes
    // onto an empty stack; a name's, the commonest, is taken here with nothing below.
    NumberSlot below[kMaxStepDepth + 1];
    int depth = 0;
    NumberSlot top{0, 0, kFloat};
    if (step->code == StepCode::Variable || step->code == StepCode::NameConstant) {
        const Variable* var = NumberVariable(*step->name);
        if (!var)
            return -1;
        top = NameSlot(*var);
        if (step->code == StepCode::NameConstant &&
            !ApplyStep(step->op, top, step->number, step->integer, step->kind))
            return kNoNumber;
        ++step;
    }
    for (; step != end; ++step) {
        switch (step->code) {
        case StepCode::Constant:
            below[depth++] = top;
            top = NumberSlot{step->number, step->integer, step->kind};
            break;
        case StepCode::Variable:
        case StepCode::NameConstant: {
            const Variable* var = NumberVariable(*step->name);
            if (!var)
                return -1;
            below[depth++] = top;
            top = NameSlot(*var);
            if (step->code == StepCode::NameConstant &&
                !ApplyStep(step->op, top, step->number, step->integer, step->kind))
                return kNoNumber;
            break;
        }
        case StepCode::BinaryNameConstant: {
            const Variable* var = NumberVariable(*step->name);
            if (!var)
                return -1;
            NumberSlot right = NameSlot(*var);
            if (!ApplyStep(step->op, right, step->number, step->integer, step->kind) ||
                !ApplyStep(step->outer, top, right.x, right.i, right.kind))
                return kNoNumber;
            break;
        }
        case StepCode::Element: {
            NumberSlot element;
            if (!ElementSlot(*step->element, element))
                return -1;
            below[depth++] = top;
            top = element;
            break;
        }
        case StepCode::Negate:
            if (top.kind == kInteger) {
                top.i = int64_t(0 - uint64_t(top.i));
                top.x = double(top.i);
            } else {
                top.x = -top.x;
            }
            break;
        case StepCode::Not:
            top.x = top.x == 0 ? 1 : 0;
            top.kind = kFloat;
            break;
        case StepCode::Function: {
            // Its results go through locals, so that top may stay in registers.
            int64_t integer;
            if (top.kind == kInteger && EvaluateIntegerOfInteger(*step->function, top.i, integer)) {
                top.i = integer;
                top.x = double(integer);
                break;
            }
            double number;
            if (!EvaluateNumberOfNumber(*step->function, top.x, number))
                return kNoNumber;
            top.x = number;
            top.kind = kFloat;
            break;
        }
        case StepCode::Functions: {
            // Its arguments are the top count numbers; none pushes a new top.
            double arguments[2] = {0, 0};
            if (step->count == 2) {
                arguments[0] = below[depth - 1].x;
                arguments[1] = top.x;
                top = below[--depth];
            } else if (step->count == 1) {
                arguments[0] = top.x;
            } else {
                below[depth++] = top;
            }
            top = NumberSlot{EvaluateNumberOfNumbers(*step->function, arguments), 0, kFloat};
            break;
        }
        case StepCode::Binary: {
            const NumberSlot right = top;
            top = below[--depth];
            if (!ApplyStep(step->op, top, right.x, right.i, right.kind))
                return kNoNumber;
            break;
        }
        case StepCode::BinaryConstant:
            if (!ApplyStep(step->op, top, step->number, step->integer, step->kind))
                return kNoNumber;
            break;
        case StepCode::BinaryVariable: {
            const Variable* var = NumberVariable(*step->name);
            if (!var)
                return -1;
            const NumberSlot right = NameSlot(*var);
            if (!ApplyStep(step->op, top, right.x, right.i, right.kind))
                return kNoNumber;
            break;
        }
        case StepCode::BinaryElement: {
            NumberSlot right;
            if (!ElementSlot(*step->element, right))
                return -1;
            if (!ApplyStep(step->op, top, right.x, right.i, right.kind))
                return kNoNumber;
            break;
        }
        case StepCode::Text: {
            double number;
            const int done = RunTextStep(p, *step, number);
            if (done <= 0)
                return done < 0 ? -1 : kNoNumber;
            below[depth++] = top;
            top = NumberSlot{number, 0, kFloat};
            break;
        }
        case StepCode::TextInteger: [[unlikely]] {
            double number;
            int64_t integer;
            const int kind = RunTextIntegerStep(p, *step, number, integer);
            if (kind <= 0)
                return kind < 0 ? -1 : kNoNumber;
            below[depth++] = top;
            top = NumberSlot{number, integer, kind};
            break;
        }
        case StepCode::CompareTexts: {
            double number;
            if (RunTextComparison(p, *step, number) < 0)
                return -1;
            below[depth++] = top;
            top = NumberSlot{number, 0, kFloat};
            break;
        }
        }
    }
    x = top.x;
    i = top.i;
    return top.kind;
}

namespace {

// The short shapes: each calls nothing, and whatever it does not take in line (a name
// whose lookup is not remembered for this level, an operator or operand TryStep leaves)
// is done again from the start by the stack, which their steps run as well. Until then
// nothing has been changed or raised.

// A name that holds a number now, by its lookup remembered for this level; nullptr when
// it holds none or its lookup must be made.
[[gnu::always_inline]] inline const Variable* QuickNumberVariable(RecordedName& r) {
    const RememberedLookup::Entry& e = QuickLookup(r);
    if (!LookupHolds(e.levelKey, e.changes) || !e.variable || e.variable->isString)
        return nullptr;
    return e.variable;
}

[[gnu::always_inline]] inline int ShortShapeResult(const NumberSlot& a, double& x, int64_t& i) {
    x = a.x;
    i = a.i;
    return a.kind;
}

// X + 1; with a second constant, I MOD 40 + 1 (op is then the second operator).
template <Op op, bool second> int RunNameConstants(NumberProgram& p, double& x, int64_t& i) {
    const NumberStep* step = p.steps.data();
    const Variable* var = QuickNumberVariable(*step->name);
    if (!var)
        return RunStackSteps(p, x, i);
    NumberSlot a = NameSlot(*var);
    if (!TryStep(second ? step->op : op, a, step->number, step->integer, step->kind))
        return RunStackSteps(p, x, i);
    if (second && !TryStep(op, a, step[1].number, step[1].integer, step[1].kind))
        return RunStackSteps(p, x, i);
    return ShortShapeResult(a, x, i);
}
template <Op op> struct NameConstantRunner {
    static int Run(NumberProgram& p, double& x, int64_t& i) {
        return RunNameConstants<op, false>(p, x, i);
    }
};
template <Op op> struct NameConstantConstantRunner {
    static int Run(NumberProgram& p, double& x, int64_t& i) {
        return RunNameConstants<op, true>(p, x, i);
    }
};

// I + J; with a constant, C + N MOD 7 (the right name's operator and constant first).
template <Op op, bool withConstant> int RunTwoNames(NumberProgram& p, double& x, int64_t& i) {
    const NumberStep* step = p.steps.data();
    const Variable* left = QuickNumberVariable(*step[0].name);
    const Variable* right = QuickNumberVariable(*step[1].name);
    if (!left || !right)
        return RunStackSteps(p, x, i);
    NumberSlot a = NameSlot(*left);
    NumberSlot b = NameSlot(*right);
    if (withConstant && !TryStep(step[1].op, b, step[1].number, step[1].integer, step[1].kind))
        return RunStackSteps(p, x, i);
    if (!TryStep(op, a, b.x, b.i, b.kind))
        return RunStackSteps(p, x, i);
    return ShortShapeResult(a, x, i);
}
template <Op op> struct NameNameRunner {
    static int Run(NumberProgram& p, double& x, int64_t& i) { return RunTwoNames<op, false>(p, x, i); }
};
template <Op op> struct NameWithNameConstantRunner {
    static int Run(NumberProgram& p, double& x, int64_t& i) { return RunTwoNames<op, true>(p, x, i); }
};

// The runner of a shape for operator op; nullptr for an operator TryStep does not take.
template <template <Op> class Shape> StepRunner RunnerFor(Op op) {
    switch (op) {
    case Op::Add: return Shape<Op::Add>::Run;
    case Op::Sub: return Shape<Op::Sub>::Run;
    case Op::Mul: return Shape<Op::Mul>::Run;
    case Op::Div: return Shape<Op::Div>::Run;
    case Op::IntDiv: return Shape<Op::IntDiv>::Run;
    case Op::Mod: return Shape<Op::Mod>::Run;
    case Op::Lt: return Shape<Op::Lt>::Run;
    case Op::Le: return Shape<Op::Le>::Run;
    case Op::Gt: return Shape<Op::Gt>::Run;
    case Op::Ge: return Shape<Op::Ge>::Run;
    case Op::Eq: return Shape<Op::Eq>::Run;
    case Op::Ne: return Shape<Op::Ne>::Run;
    default: return nullptr;
    }
}

} // namespace

StepRunner ShortShapeRunner(const NumberProgram& p) {
    const std::vector<NumberStep>& steps = p.steps;
    if (steps.size() == 1 && steps[0].code == StepCode::Element)
        return RunLoneElement;
    if (steps.size() == 1 && steps[0].code == StepCode::NameConstant)
        return RunnerFor<NameConstantRunner>(steps[0].op);
    if (steps.size() != 2)
        return nullptr;
    if (steps[0].code == StepCode::NameConstant && steps[1].code == StepCode::BinaryConstant &&
        RunnerFor<NameConstantRunner>(steps[0].op))
        return RunnerFor<NameConstantConstantRunner>(steps[1].op);
    if (steps[0].code != StepCode::Variable)
        return nullptr;
    if (steps[1].code == StepCode::BinaryVariable)
        return RunnerFor<NameNameRunner>(steps[1].op);
    if (steps[1].code == StepCode::BinaryNameConstant && RunnerFor<NameConstantRunner>(steps[1].op))
        return RunnerFor<NameWithNameConstantRunner>(steps[1].outer);
    return nullptr;
}

// The steps of an expression replayed, as ReplayNumber replays its root: the kind, with
// a float in x or an integer in i and x; kNoNumber after an error; -1, with nothing done,
// when a name does not hold a number now (a string, or not declared), an element is not
// found from its noted indexes, a name LEN, VAL, ASC or INSTR reads is not declared, or a
// name compared as a text holds no string: the tree replays it then. Only the generator
// of RND can change on the way, and no step changes what a name or an element finds, so
// the steps that may give up after such a change are looked at first (checkedFrom).
int RunNumberProgram(NumberProgram& p, double& x, int64_t& i) { return p.run(p, x, i); }

} // namespace tav
