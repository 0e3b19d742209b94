/*
 * Reads one operand of an expression at the cursor in the current statement: a bracketed
 * expression, a string or number literal, or a name. EvalOperand picks the kind from the first
 * character and hands names to ReadNamedOperand, which tries PIN, the MM. values, built-in
 * functions, user functions and, last, variables. The cursor, the statement text and the error
 * flag are shared state: readers move ParsePosition onward, and ErrorPending has to be checked
 * before a value just read is used. The table of built-in functions also backs the name lookups
 * and joined name lists near the end.
 */
#include "language/operands.h"

#include "core/parse_state.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/buses.h"
#include "hardware/gamepad.h"
#include "hardware/gps.h"
#include "hardware/mouse.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/calls.h"
#include "interpreter/expression.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "core/board_commands.h"
#include "language/assignment.h"
#include "language/builtin_library.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/file_system.h"
#include "language/mm_values.h"
#include "language/binary_strings.h"
#include "language/longstring.h"
#include "language/struct_statement.h"
#include "language/peek_poke.h"
#include "maths/maths.h"

#include <memory>
#include <string>

namespace tav {

// Answers of IsBuiltinFunctionName by name, stored as answer + 1: 1 for no, 2 for yes.
NameMap<int> BuiltinArityCache;

namespace {

// Every entry has a bar on both sides, so searching for a name together with its bars cannot hit
// part of a longer name. With arity an entry reads name=min,max, and functions with a negative
// minArgs are left out.
Text JoinTable(bool withArity) {
    Text t = u"|";
    for (const BuiltinFunction& f : kBuiltinFunctions) {
        if (withArity && f.minArgs < 0)
            continue;
        t += f.name;
        if (withArity) {
            t += u"=" + Utf8ToText(std::to_string(f.minArgs)) + u"," +
                 Utf8ToText(std::to_string(f.maxArgs));
        }
        t += u"|";
    }
    return t;
}

// Maps each name to its position in kBuiltinFunctions. It is built on the first call and then
// kept, so later lookups do not walk the table.
const NameMap<int>& BuiltinIndex() {
    static const NameMap<int> index = [] {
        NameMap<int> map;
        for (int i = 0; i < kBuiltinFunctionCount; ++i)
            map.Insert(kBuiltinFunctions[i].name) = i;
        return map;
    }();
    return index;
}

void SyntaxErrorFromCursor() {
    Text message = u"Syntax error near '";
    // ParsePosition counts from 1, hence the - 1. The cursor may be at most one past the end of
    // the statement, or append throws.
    message.append(StatementText, size_t(ParsePosition - 1));
    message += u"'";
    RaiseError(message);
}

// &H, &B and &O literals: the digits wrap into a signed 64-bit integer.
void ReadBasedLiteral(Value& result) {
    const char16_t letter = UpperAscii(StatementCharAt(ParsePosition + 1));
    // An unknown letter gives base 0, and the error is raised with the cursor still on the "&", so
    // the message shows the whole literal.
    unsigned base = letter == u'H' ? 16 : letter == u'B' ? 2 : letter == u'O' ? 8 : 0;
    if (!base) {
        SyntaxErrorFromCursor();
        return;
    }
    ParsePosition += 2;
    // When nothing follows the base letter the cursor is past the end, and an empty view stands in
    // for a substr that could start out of range. Both positions count from 1 and include the last
    // character, hence the + 1 in the length.
    const std::u16string_view rest =
        ParsePosition <= StatementLength
            ? std::u16string_view(StatementText).substr(size_t(ParsePosition - 1),
                                                        size_t(StatementLength - ParsePosition + 1))
            : std::u16string_view();
    size_t used;
    const uint64_t n = LeadingBasedDigits(rest, base, used);
    ParsePosition += int64_t(used);
    // The cast reinterprets the 64 bits, so &HFFFFFFFFFFFFFFFF gives -1.
    IntegerValue(result, int64_t(n));
}

// After a built-in name: an optional bracketed argument list, read by value.
int64_t ReadOptionalArguments(std::vector<Value>& args) {
    // A missing bracket means no arguments and is no error here, so a function can be written
    // without brackets.
    if (!AcceptToken("("))
        return 0;
    return ParseArgumentList(args, 0);
}

// The length test keeps a bare "MM." from counting. The comparison is case-sensitive, so the name
// must already be in upper case.
bool IsMmName(const Text& name) { return name.size() > 3 && name.compare(0, 3, u"MM.") == 0; }

// The functions with handlers of their own (in this and other subsystems) are
// dispatched before the board check; the generic library comes after it.
bool HasOwnHandler(BuiltinId id) {
    switch (id) {
    case BuiltinId::Port: case BuiltinId::Eof: case BuiltinId::Loc: case BuiltinId::Lof:
    case BuiltinId::InputString: case BuiltinId::Dir: case BuiltinId::Cwd: case BuiltinId::MmI2c:
    case BuiltinId::Spi: case BuiltinId::Spi2: case BuiltinId::MmInfo:
    case BuiltinId::MmInfoString: case BuiltinId::Peek: case BuiltinId::Device:
    case BuiltinId::Varaddr: case BuiltinId::Keydown: case BuiltinId::Flag: case BuiltinId::Call:
    case BuiltinId::Pio: case BuiltinId::Gps: case BuiltinId::Tilemap: case BuiltinId::Rgb:
    case BuiltinId::Pixel: case BuiltinId::Touch: case BuiltinId::Sprite: case BuiltinId::Eval:
    case BuiltinId::Bin2Str: case BuiltinId::Str2Bin: case BuiltinId::Bound: case BuiltinId::Llen:
    case BuiltinId::Lgetbyte: case BuiltinId::Lgetstr: case BuiltinId::Linstr:
    case BuiltinId::Lcompare: case BuiltinId::Linput: case BuiltinId::Json: case BuiltinId::Math:
    case BuiltinId::Pulsin: case BuiltinId::Tempr: case BuiltinId::Struct:
    case BuiltinId::Distance: case BuiltinId::Datetime: case BuiltinId::Epoch:
    case BuiltinId::Day: case BuiltinId::Pin:
        return true;
    default:
        return false;
    }
}

void ReadPin(Value& result) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    // The opening bracket is already consumed when ReadPinOperand takes over.
    ReadPinOperand(result);
}

void ReadDateFunction(const Text& name, Value& result) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    // NOW is tried before the argument list, where it would be read as an ordinary name.
    if (MatchKeyword("NOW")) {
        if (!AcceptToken(")"))
            RaiseError(u"Expected )");
        // A null list with count 0 is how NOW is passed on. Empty brackets would look the same,
        // which is why they are refused below.
        if (!ErrorPending)
            EvaluateBuiltinFunction(name, nullptr, 0, result);
        return;
    }
    std::vector<Value> args;
    const int64_t count = ParseArgumentList(args, 0);
    if (ErrorPending)
        return;
    if (count == 0) {
        RaiseError(name + u" needs a value or NOW");
        return;
    }
    EvaluateBuiltinFunction(name, args.data(), count, result);
}

// Last resort for a name that is nothing else. It relies on result already holding the number 0
// from EvalOperand, which is what stays when an array element cannot be found or an unset numeric
// variable is read.
void ReadVariableOperand(const Text& name, Value& result) {
    // A board function name stays unrecorded, so the board check sees it every time.
    if (!IsMmName(name) && !(BoardRestriction && BoardFunctions.Contains(name)))
        NameKindCache.Insert(name) = kNameIsVariable;
    // A bracket after the name makes it an array element. ParseArrayElement may return nothing,
    // and result is then left alone.
    if (PeekNextCode() == u'(') {
        if (const VarRef element = ParseArrayElement(name))
            RefToValue(element, result);
        return;
    }
    if (Variable* var = FindVariable(name)) {
        VariableToValue(*var, result);
        return;
    }
    // With OPTION EXPLICIT an unknown name is an error. Otherwise it reads as an empty string when
    // it ends in $ or the default type is 2, and as 0 in the remaining cases. name.back() needs a
    // name that is not empty, which the check on the first character in EvalOperand provides.
    if (OptionExplicit)
        RaiseError(name + u" is not declared");
    else if (name.back() == u'$' || OptionDefault == 2)
        StringValue(result, u"");
}

// The order of the tests decides what a name means, so moving one changes programs. A built-in
// function comes before a user function of the same name, and a variable comes before a built-in
// only when no bracket follows.
void ReadNamedOperand(Value& result) {
    const Text name = ParseIdentifier();
    if (name.size() == 3 && name == u"PIN") {
        ReadPin(result);
        return;
    }
    if (IsMmName(name)) {
        if (name == u"MM.ERRNO") {
            InitValue(result, double(MmErrNo));
            return;
        }
        if (name == u"MM.ERRMSG$") {
            StringValue(result, MmErrMsg);
            return;
        }
        // Names that FuncMmValue does not know go on to the table of built-ins, where MM.I2C and
        // the MM.INFO forms have their cases.
        if (FuncMmValue(name, result))
            return;
    }
    const BuiltinFunction* builtin = FindBuiltinFunction(name);
    // A variable may take the name of a function that needs no arguments (dir$ = "N");
    // written without brackets it is the variable. Not recorded as a variable name, so
    // DIR$( ) stays the function.
    if (builtin && PeekNextCode() != u'(')
        if (Variable* var = FindVariable(name)) {
            VariableToValue(*var, result);
            return;
        }
    if (builtin) {
        // Handlers called from here read their own brackets and arguments from the cursor, so
        // nothing after the name may be consumed before the switch. Names needed to tell related
        // functions apart are passed along.
        switch (builtin->id) {
        case BuiltinId::Eval:
            EvaluateEvalFunction(result);
            return;
        case BuiltinId::Call:
            FuncCall(result);
            return;
        case BuiltinId::Flag:
            FlagFunction(result);
            return;
        case BuiltinId::Datetime:
        case BuiltinId::Epoch:
        case BuiltinId::Day:
            ReadDateFunction(name, result);
            return;
        case BuiltinId::Rgb:
            FuncRgb(result);
            return;
        case BuiltinId::Pixel:
            FuncPixel(result);
            return;
        case BuiltinId::Sprite:
            FuncSprite(result);
            return;
        case BuiltinId::Tilemap:
            FuncTilemap(result);
            return;
        case BuiltinId::Touch:
            FuncTouch(result);
            return;
        case BuiltinId::Port:
            FuncPort(result);
            return;
        case BuiltinId::Pio:
            FuncPio(result);
            return;
        case BuiltinId::Peek:
            FuncPeek(result);
            return;
        case BuiltinId::Pulsin:
            FuncPulsin(result);
            return;
        case BuiltinId::Gps:
            FuncGps(result);
            return;
        case BuiltinId::Device:
            FuncDevice(result);
            return;
        case BuiltinId::Keydown:
            FuncKeydown(result);
            return;
        case BuiltinId::Distance:
            FuncDistance(result);
            return;
        case BuiltinId::Spi:
        case BuiltinId::Spi2:
            FuncSpi(builtin->id == BuiltinId::Spi ? 1 : 2, result);
            return;
        case BuiltinId::Tempr:
            FuncTempr(result);
            return;
        case BuiltinId::Eof:
        case BuiltinId::Loc:
        case BuiltinId::Lof:
        case BuiltinId::InputString:
            FileFunctions(name, result);
            return;
        case BuiltinId::Dir:
            FuncDir(result);
            return;
        case BuiltinId::Cwd:
            StringValue(result, CurrentDirectoryText());
            return;
        case BuiltinId::MmI2c:
            InitValue(result, double(MmI2c));
            return;
        case BuiltinId::MmInfo:
        case BuiltinId::MmInfoString:
            FuncMmInfo(result);
            return;
        case BuiltinId::Math:
            FuncMath(result);
            return;
        case BuiltinId::Bin2Str:
        case BuiltinId::Str2Bin:
            FuncBin2Str(name, result);
            return;
        case BuiltinId::Bound:
        case BuiltinId::Llen:
        case BuiltinId::Lgetbyte:
        case BuiltinId::Lgetstr:
        case BuiltinId::Linstr:
        case BuiltinId::Lcompare:
        case BuiltinId::Linput:
        case BuiltinId::Json:
            FuncLongString(name, result);
            return;
        case BuiltinId::Struct:
            FuncStruct(result);
            return;
        case BuiltinId::Varaddr: {
            const int64_t address = FuncVarAddr();
            // An error while the address is worked out leaves result at 0.
            if (!ErrorPending)
                InitValue(result, double(address));
            return;
        }
        default:
            break;
        }
        // A function whose own handler is not built yet says so before reading its
        // arguments, which the generic reader could not parse.
        if (HasOwnHandler(builtin->id) && !IsMmName(name)) {
            RaiseError(u"That " + name + u" function is not simulated yet");
            return;
        }
        // Only functions of the generic library are held to the board's list; those with a case
        // above have already returned. The test comes before the arguments are read, so a refused
        // call evaluates none of them.
        if (!HasOwnHandler(builtin->id) && !IsMmName(name) && BoardRestriction &&
            !BoardFunctions.Contains(name)) {
            RaiseError(name + u" is not available on " + BoardName);
            return;
        }
        // Arguments can contain further function calls that come through here again, so each level
        // needs a list of its own until its call is done.
        ArgumentArrayLease lease;
        std::vector<Value>& args = lease.args;
        int64_t count = 0;
        // INSTR has its own argument reader; the other generic functions share the common one.
        if (builtin->id == BuiltinId::Instr)
            count = AcceptToken("(") ? ReadInstrArguments(args) : 0;
        else
            count = ReadOptionalArguments(args);
        if (!ErrorPending) {
            // Set only after the arguments are read, because a generic function nested among them
            // sets it as well. Just before the call it names the function about to run.
            GenericBuiltinCalled = builtin;
            EvaluateBuiltinFunction(*builtin, name, args.data(), count, result);
        }
        return;
    }
    // Raised only when the program itself has no function or variable of that name, with or
    // without "()". A program's own definition therefore wins over the board's function.
    if (BoardRestriction && !IsMmName(name) && BoardFunctions.Contains(name) &&
        !FunctionNames.Find(name) && !FindVariable(name) && FindVariableScope(name + u"()") < 0) {
        RaiseError(name + u" is a " + BoardName + u" function that Tavrino does not simulate yet");
        return;
    }
    if (FunctionNames.Find(name)) {
        // Recorded before the call, so the kind of the name is known even if the function fails.
        NameKindCache.Insert(name) = kNameIsFunction;
        CallFunctionInExpression(name, result);
        return;
    }
    ReadVariableOperand(name, result);
}

} // namespace

// Call it only when every existing array is in use, that is when ArgumentDepth equals the number
// of arrays; otherwise the array returned is not the one just added. The arrays sit behind
// unique_ptr, so references handed out earlier stay valid when the outer vector grows.
std::vector<Value>& NewArgumentArray() {
    ArgumentArrays.push_back(std::make_unique<std::vector<Value>>());
    return *ArgumentArrays[ArgumentDepth++];
}

// Returns null for PIN, MM. names, unknown names and functions with their own handler; anything
// else goes through EvaluateBuiltinFunction. The board's list is not consulted here.
const BuiltinFunction* GenericBuiltinFunction(const Text& name) {
    if (name == u"PIN" || IsMmName(name))
        return nullptr;
    const BuiltinFunction* f = FindBuiltinFunction(name);
    return f && !HasOwnHandler(f->id) ? f : nullptr;
}

// Built once on first use, so the returned reference stays valid for the rest of the run.
const Text& BuiltinFunctionNames() {
    static const Text names = JoinTable(false);
    return names;
}

const Text& BuiltinArityTable() {
    static const Text table = JoinTable(true);
    return table;
}

// The pointer leads into the static table and must not be freed; null means there is no such
// function.
const BuiltinFunction* FindBuiltinFunction(std::u16string_view name) {
    const int* i = BuiltinIndex().Find(name);
    return i ? &kBuiltinFunctions[*i] : nullptr;
}

// Looks only at the part before the first "(", or at the whole text when there is none. It answers
// 1 only for functions that need at least one argument, so names a variable may share, such as
// DIR$, are not claimed. Unknown names are cached as well.
int IsBuiltinFunctionName(std::u16string_view text) {
    std::u16string_view name = text.substr(0, text.find(u'('));
    if (name.empty())
        return 0;
    if (const int* cached = BuiltinArityCache.Find(name))
        return *cached == 2 ? 1 : 0;
    const BuiltinFunction* f = FindBuiltinFunction(name);
    const int answer = (f && f->minArgs > 0) ? 1 : 0;
    BuiltinArityCache.Insert(name) = answer + 1;
    return answer;
}

void EvalOperand(Value& result) {
    // Set before anything can fail, so a caller finds the number 0 in result after an early return
    // instead of an old value.
    InitValue(result, 0);
    if (ErrorPending)
        return;
    SkipBlanks();
    if (ParsePosition > StatementLength) {
        RaiseError(u"Expression expected");
        return;
    }
    const char16_t c = CurrentChar();
    // The inner expression comes back here for its own operands, so brackets nest by recursion.
    // The closing bracket is looked for only when that went well, which keeps the first error
    // message.
    if (c == u'(') {
        ++ParsePosition;
        EvaluateExpression(result);
        if (!ErrorPending && !AcceptToken(")"))
            RaiseError(u"Expected )");
    } else if (c == u'"') {
        ReadStringLiteral(result);
    } else if (c == u'&') {
        ReadBasedLiteral(result);
    } else if (IsDigitChar(c) || c == u'.') {
        ReadDecimalLiteral(result);
    } else if (IsNameStartChar(c)) {
        ReadNamedOperand(result);
    } else {
        SyntaxErrorFromCursor();
    }
}

void FuncCall(Value& result) {
    InitValue(result, 0);
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    // The function's name is itself a string expression, worked out at run time. Trimming and
    // upper case let " myfunc" find MYFUNC.
    const Text name = UpperText(TrimSpaces(EvaluateString()));
    if (ErrorPending)
        return;
    std::vector<Value> args;
    while (AcceptToken(",")) {
        args.emplace_back();
        // The element is filled in place. args is local to this call, so a CALL( ) nested in the
        // argument uses its own list and cannot move this element.
        EvaluateExpression(args.back());
        // Drops the link to a variable that the expression may have left, so the argument goes on
        // as a plain value.
        args.back().refName.clear();
        if (ErrorPending)
            return;
    }
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return;
    }
    // The name is checked only after the arguments and the closing bracket, so an error in those
    // is reported first.
    if (FunctionNames.Find(name))
        RunUserFunction(name, args, int64_t(args.size()), result);
    else
        RaiseError(u"CALL( ): there is no FUNCTION " + name);
}

} // namespace tav
