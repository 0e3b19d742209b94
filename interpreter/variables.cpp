/*
 * Stores the interpreter's variables in one map per call level, with level 0 for globals and level
 * CallDepth for the running routine, and declares, assigns, copies, lists and clears them. A
 * lookup tries the running level and then level 0, so the levels of callers in between are not
 * seen by name. Parsing works on the shared StatementText and reports trouble through RaiseError,
 * so ErrorPending is tested after an evaluation before its result is used. When a routine ends,
 * its by-reference arguments and STATIC values must be copied out while its level is still filled,
 * before the level is closed or cleared.
 */
#include "interpreter/variables.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/structures.h"
#include "language/number_format.h"
#include "language/operands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace tav {

// Indexed by call level. Arrays carry a descriptor entry under the name with "()" beside the
// scalars, so A and A() are separate keys in the same map.
Scope Scopes[kScopeLevels];
int64_t CallDepth = 0;
// The type of a name without a suffix: 1 makes it an integer, 2 a string, and other values a
// floating-point number.
int64_t OptionDefault = 0;
int64_t OptionExplicit = 0;
int64_t OptionBase = 0;
int64_t OptionAngleDegrees = 0;
// Values of STATIC variables between activations, under the routine's name, a bar and the
// variable's key: N of a routine COUNT is kept as COUNT|N.
VariableMap StaticStore;

namespace {

Text IntegerText(int64_t n) {
    // The longest result is the 20 characters of -9223372036854775808, so the conversion cannot
    // run out of room and its error code can be ignored.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    return Latin1ToText(std::string_view(buf, size_t(end - buf)));
}

bool EndsWith(std::u16string_view text, std::u16string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool StartsWith(std::u16string_view text, std::u16string_view head) {
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

} // namespace

// Reads the bounds after an opening parenthesis the caller has already taken, up to and including
// the closing one. "3, 4)" gives ndims 2, b1 3 and b2 4, while "3)" gives ndims 1 and leaves b2 at
// 0. False means an error is already raised, and the outputs may then be half filled.
bool ReadArrayBounds(int64_t& ndims, int64_t& b1, int64_t& b2, double (*readNumber)()) {
    if (!readNumber)
        readNumber = EvaluateNumber;
    ndims = 1;
    b2 = 0;
    b1 = RoundToInt64(readNumber());
    if (ErrorPending)
        return false;
    if (AcceptToken(",")) {
        ndims = 2;
        b2 = RoundToInt64(readNumber());
        if (ErrorPending)
            return false;
        // A third bound is caught here to give it its own message; otherwise the test for the
        // closing parenthesis would report only that ")" was expected.
        if (PeekNextCode() == u',') {
            RaiseError(u"Arrays have at most two dimensions");
            return false;
        }
    }
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return false;
    }
    return true;
}

// An array may not hold more elements than the PC can sensibly give one array. The
// elements are counted from OPTION BASE, as the message tells them, with checked
// arithmetic, so a huge or overflowing size is refused with an error instead of
// wrapping round.
bool ArraySizeFits(std::u16string_view name, int64_t ndims, int64_t b1, int64_t b2) {
    if (b1 < OptionBase || (ndims == 2 && b2 < OptionBase))
        return true; // empty or inverted bounds are the bounds check's business
    // One below the lowest index, so that bound minus first is a count: bound 10 gives 10 - (-1) =
    // 11 rows with OPTION BASE 0, and 10 - 0 = 10 with OPTION BASE 1.
    const int64_t first = OptionBase - 1;
    int64_t rows = 0, columns = 1, elements = 0;
    // The three steps stop at the first overflow, so the product is formed only from valid counts.
    // With one dimension columns stays 1 and the product is just the rows.
    const bool overflow = __builtin_sub_overflow(b1, first, &rows) ||
                          (ndims == 2 && __builtin_sub_overflow(b2, first, &columns)) ||
                          __builtin_mul_overflow(rows, columns, &elements);
    if (overflow || elements > kMaxArraySlots) {
        RaiseError(u"Not enough memory for " + Text(name) + u"(): an array holds at most " +
                   IntegerText(kMaxArraySlots) + u" elements");
        return false;
    }
    return true;
}

// ---- Lookup ----

Variable* FindVariable(std::u16string_view key, uint64_t hash) {
    // At depth 0 the running level is level 0 itself, so one search is enough. Both searches share
    // the hash passed in, which must be NameHash of the key.
    if (CallDepth > 0)
        if (Variable* v = Scopes[CallDepth].variables.Find(key, hash))
            return v;
    return Scopes[0].variables.Find(key, hash);
}

Variable* FindVariable(std::u16string_view key) { return FindVariable(key, NameHash(key)); }

// Searches in the same order as FindVariable, so the level returned is the one whose entry
// FindVariable would give; -1 means neither level has the key.
int64_t FindVariableScope(std::u16string_view key) {
    const uint64_t hash = NameHash(key);
    if (CallDepth > 0 && Scopes[CallDepth].variables.Find(key, hash))
        return CallDepth;
    if (Scopes[0].variables.Find(key, hash))
        return 0;
    return -1;
}

// Looks at the one level given and does not fall back to the globals. A level out of range gives
// null, just as a missing key does.
Variable* FindVariableAt(int64_t level, std::u16string_view key) {
    if (level < 0 || level >= kScopeLevels)
        return nullptr;
    return Scopes[level].variables.Find(key);
}

// ---- Types and declaration ----

void TypeFromName(std::u16string_view name, bool& isString, bool& isInteger) {
    // An empty name has no last character to read, so it is treated as a name without a suffix and
    // takes the OPTION DEFAULT type.
    const char16_t last = name.empty() ? u'\0' : name.back();
    if (last == u'$') {
        isString = true;
        isInteger = false;
    } else if (last == u'%') {
        isString = false;
        isInteger = true;
    } else if (last == u'!') {
        isString = false;
        isInteger = false;
    } else {
        isString = OptionDefault == 2;
        isInteger = OptionDefault == 1;
    }
}

// Returns 1 with both flags untouched when there is no AS, so the type already found from the
// suffix or the leading type word stands. 0 is returned only after an error is raised.
int ParseAsType(bool& isString, bool& isInteger) {
    if (!MatchKeyword("AS"))
        return 1;
    if (MatchKeyword("INTEGER")) {
        isString = false;
        isInteger = true;
    } else if (MatchKeyword("FLOAT")) {
        isString = false;
        isInteger = false;
    } else if (MatchKeyword("STRING")) {
        isString = true;
        isInteger = false;
    } else {
        RaiseError(u"Expected INTEGER, FLOAT or STRING");
        return 0;
    }
    return 1;
}

// Gives the reason a declaration is refused, or an empty text when it is allowed. It raises
// nothing itself; the caller passes the text to RaiseError. An existing entry is reported ahead of
// a clash with a function name.
Text DeclarationRefusal(std::u16string_view key, bool levelHoldsKey) {
    if (levelHoldsKey)
        return UpperText(key) + u" is already declared";
    if (IsBuiltinFunctionName(key))
        return UpperText(StripIndexSuffix(key)) +
               u" is the name of a built-in function, so it can't be a variable: choose "
               u"another name";
    return Text();
}

// True when a declaration should be skipped because the variable survived from before. It applies
// only to globals, and only while running a program line whose sourceLine is negative. The range
// test on CurrentLine has to come before it is used as an index.
bool TakeKeptLibraryDeclaration(int64_t level, std::u16string_view key) {
    if (level != 0 || KeptGlobals.empty() || CurrentLine < 1 || CurrentLine > ProgramLineCount ||
        ProgramLines[size_t(CurrentLine)].sourceLine >= 0)
        return false;
    const auto kept = KeptGlobals.find(UpperText(key));
    if (kept == KeptGlobals.end())
        return false;
    // The entry is used up by the first declaration, so a second one of the same name takes the
    // normal path and is refused as already declared. If the variable itself has gone meanwhile,
    // the result is false and the caller declares it afresh.
    KeptGlobals.erase(kept);
    return Scopes[0].variables.Find(key) != nullptr;
}

// Returns the new or reset entry, or null. Null comes with an error raised, except for a level out
// of range, which is silent. Arrays pass their descriptor key and get an entry with ndims 0, so
// the caller has to fill in the shape afterwards.
Variable* DeclareVariable(int64_t level, std::u16string_view key, bool isString, bool isInteger) {
    if (level < 0 || level >= kScopeLevels)
        return nullptr;
    VariableMap& map = Scopes[level].variables;
    if (Variable* existing = map.Find(key)) {
        const Text upper = UpperText(key);
        auto prescanned = PrescannedGlobals.find(upper);
        // This is the one case in which declaring an existing key succeeds. Removing the name from
        // PrescannedGlobals makes the next declaration of it fail as a duplicate.
        if (level == 0 && prescanned != PrescannedGlobals.end()) {
            // Declared once already by the prescan before the run: reset, once. A lookup
            // remembered of it may have noted its kind: it counts as a change of names.
            PrescannedGlobals.erase(prescanned);
            ++NameMapChanges;
            existing->isString = isString;
            existing->isInteger = isInteger;
            existing->isConstant = false;
            existing->number = 0;
            existing->integer = 0;
            existing->text.clear();
            existing->ndims = 0;
            existing->elements.reset();
            return existing;
        }
        RaiseError(DeclarationRefusal(key, true));
        return nullptr;
    }
    if (const Text refusal = DeclarationRefusal(key, false); !refusal.empty()) {
        RaiseError(refusal);
        return nullptr;
    }
    Variable& v = map.Insert(key);
    v.isString = isString;
    v.isInteger = isInteger;
    return &v;
}

// ---- Reading and writing ----

void AssignVariable(Variable& variable, const Value& value) {
    // The tests for a constant and for a matching kind come before any store, so a refused
    // assignment leaves the variable as it was.
    if (variable.isConstant) {
        RaiseError(u"Cannot change a constant");
        return;
    }
    if (variable.isString) {
        if (value.type != ValueString) {
            RaiseError(u"Expected a string");
            return;
        }
        variable.text.assign(value.text);
        return;
    }
    if (value.type == ValueString) {
        RaiseError(u"Expected a number");
        return;
    }
    if (variable.isInteger) {
        // An integer variable keeps its value in both fields and they must be set together. Only
        // the integer is exact beyond 2^53: 9007199254740993 stays so in integer, while number
        // holds 9007199254740992.
        variable.integer = IntegerOf(value);
        variable.number = double(variable.integer);
    } else {
        // The number field is read whatever numeric type the value has, so an integer value has to
        // arrive with number filled in as well, as GetElementValue does.
        variable.number = value.number;
    }
}

void AssignText(Variable& variable, std::u16string_view text, Value& scratch) {
    if (variable.isConstant) {
        RaiseError(u"Cannot change a constant");
        return;
    }
    if (!variable.isString) {
        RaiseError(u"Expected a number");
        return;
    }
    // When text is the whole of scratch.text, the two buffers are exchanged instead of the
    // characters copied. scratch then holds the variable's former text, so the caller must not go
    // on using it as the value. A view of only part of scratch fails the length test or the start
    // test and is copied.
    if (text.data() == scratch.text.data() && text.size() == scratch.text.size())
        variable.text.swap(scratch.text);
    else
        variable.text.assign(text.data(), text.size()); // into the buffer it has
}

void AssignNumber(Variable& variable, double x) {
    if (variable.isConstant) {
        RaiseError(u"Cannot change a constant");
        return;
    }
    if (variable.isString) {
        RaiseError(u"Expected a string");
        return;
    }
    VarRef(&variable).SetNumber(x);
}

// ref must refer to a variable, since a reference that is not an element is followed without a
// null test. Callers whose lookup may fail test the result first, as SetElementValue does.
void AssignVariable(const VarRef& ref, const Value& value) {
    if (!ref.IsElement()) {
        AssignVariable(*ref.variable, value);
        return;
    }
    if (ref.IsString()) {
        if (value.type != ValueString) {
            RaiseError(u"Expected a string");
            return;
        }
        ref.SetStr(value.text);
        return;
    }
    if (value.type == ValueString) {
        RaiseError(u"Expected a number");
        return;
    }
    // An integer value goes to the element as an integer, so that it does not pass through a
    // double and lose low digits beyond 2^53.
    if (value.type == ValueInteger)
        ref.SetInteger(value.integer);
    else
        ref.SetNumber(value.number);
}

void AssignNumber(const VarRef& ref, double x) {
    if (!ref.IsElement()) {
        AssignNumber(*ref.variable, x);
        return;
    }
    if (ref.IsString()) {
        RaiseError(u"Expected a string");
        return;
    }
    ref.SetNumber(x);
}

// Stores under a key that may name a scalar or an array element. The two type flags matter only
// when a scalar is made here: an existing one keeps its own type, and an element does not use
// them.
void SetElementValue(int64_t level, std::u16string_view key, bool isString, bool isInteger,
                     const Value& value) {
    if (level < 0 || level >= kScopeLevels)
        return;
    if (IsElementKey(key)) {
        // A missing element is created. When none can be had, for instance because the key leads
        // to no array, the value is dropped here without a call to AssignVariable.
        if (const VarRef element = FindRefAt(level, key, true))
            AssignVariable(element, value);
        return;
    }
    bool inserted = false;
    Variable& v = Scopes[level].variables.Insert(key, &inserted);
    if (inserted) {
        v.isString = isString;
        v.isInteger = isInteger;
    }
    AssignVariable(v, value);
}

// Reads without creating anything: a missing key yields 0 and an empty text under the type asked
// for. A request for ValueNumber comes back as ValueInteger when the variable is an integer, so
// its exact value reaches the caller.
void GetElementValue(int64_t level, std::u16string_view key, int64_t type, Value& out) {
    out.type = type;
    out.refName.clear();
    const VarRef v = FindRefAt(level, key, false);
    out.integer = 0;
    if (v) {
        out.number = v.Number();
        if (type == ValueNumber && v.IsInteger()) {
            out.type = ValueInteger;
            out.integer = v.Integer();
        }
        out.text.assign(v.Str());
    } else {
        out.number = 0;
        out.text.clear();
    }
}

// Sets a global from inside the interpreter without raising an error here: an empty key, a string
// variable or a constant is passed over. A new entry is an integer only if its key ends in %,
// whatever OPTION DEFAULT says.
void SetGlobalNumber(std::u16string_view key, double x) {
    if (key.empty())
        return;
    bool inserted = false;
    Variable& v = Scopes[0].variables.Insert(key, &inserted);
    if (inserted)
        v.isInteger = key.back() == u'%';
    if (!v.isString && !v.isConstant)
        VarRef(&v).SetNumber(x);
}

// STATIC uses this in both directions, from the level to StaticStore and back. A field added to
// Variable must be copied here too, or it is lost between activations.
void CopyVariable(Variable& dst, const Variable& src) {
    dst.isString = src.isString;
    dst.isInteger = src.isInteger;
    dst.isConstant = src.isConstant;
    dst.number = src.number;
    dst.integer = src.integer;
    dst.text = src.text;
    dst.ndims = src.ndims;
    dst.ub1 = src.ub1;
    dst.ub2 = src.ub2;
    dst.elements = src.elements; // counts as a change of arrays
}

VarRef ParseVariableRef() {
    int64_t start = 0;
    const int64_t n = ScanIdentifier(start);
    if (n == 0) {
        RaiseError(u"Variable name expected");
        return {};
    }
    // start counts from 1, hence the step back. The name is a view into StatementText, so it is
    // good only while that text stays unchanged.
    const std::u16string_view name(StatementText.data() + (start - 1), size_t(n));
    // The parenthesis is only looked at and left for ParseArrayElement to read. It alone decides
    // between array and scalar, so A and A(1) can be used side by side.
    if (PeekNextCode() == u'(')
        return ParseArrayElement(name);
    return FindOrCreateScalar(name, NameHash(name));
}


// Returns null only after raising an error, which happens when OPTION EXPLICIT is on and the name
// is unknown.
Variable* FindOrCreateScalar(std::u16string_view name, uint64_t hash) {
    if (Variable* v = FindVariable(name, hash))
        return v;
    if (OptionExplicit) {
        RaiseError(UpperText(name) + u" is not declared");
        return nullptr;
    }
    bool isString = false, isInteger = false;
    TypeFromName(name, isString, isInteger);
    // A variable made by mere use goes to level 0 even inside a routine, so it outlives the call
    // and is seen by other routines. Locals come from declarations and parameters.
    Variable& v = Scopes[0].variables.Insert(name, hash);
    v.isString = isString;
    v.isInteger = isInteger;
    return &v;
}

VarRef ParseFloatVariable(std::u16string_view text) {
    SetStatementText(text);
    const VarRef v = ParseVariableRef();
    ExpectEndOfStatement();
    // The reference can be empty after a failed parse, so it may be asked for its type only once
    // this test has passed.
    if (ErrorPending)
        return {};
    if (v.IsString() || v.IsInteger()) {
        RaiseError(u"Invalid variable");
        return {};
    }
    return v;
}

// ---- DIM, LOCAL, CONST ----

// DIM [INTEGER|FLOAT|STRING] name[(b1[, b2])] [AS type] [LENGTH n] [= value | = (list)], ...
// LOCAL likewise; CONST name = value, ...
void DeclareVariables(std::u16string_view text, int mode) {
    SetStatementText(text);
    // mode is 1 for LOCAL and 2 for CONST; other values act as DIM. LOCAL outside a routine
    // declares at level 0, because CallDepth is 0 there.
    const int64_t level = mode == 1 ? CallDepth : 0;
    int forced = -1; // 0 FLOAT, 1 INTEGER, 2 STRING
    // A leading type word holds for the whole list: DIM INTEGER a, b makes both integers. It
    // outranks a name's suffix, and an AS after a name outranks it in turn for that name.
    if (mode != 2) {
        if (MatchKeyword("INTEGER"))
            forced = 1;
        else if (MatchKeyword("FLOAT"))
            forced = 0;
        else if (MatchKeyword("STRING"))
            forced = 2;
    }
    for (;;) {
        const Text name = ParseIdentifier();
        if (name.empty()) {
            RaiseError(u"Variable name expected");
            return;
        }
        bool isString = false, isInteger = false;
        TypeFromName(name, isString, isInteger);
        if (forced >= 0) {
            isString = forced == 2;
            isInteger = forced == 1;
        }
        int64_t ndims = 0, b1 = 0, b2 = 0;
        // ndims stays 0 when there is no parenthesis, and the rest of the loop takes that to mean
        // a scalar.
        if (AcceptToken("(") && !ReadArrayBounds(ndims, b1, b2))
            return;
        // An upper bound below OPTION BASE leaves no element: refused as REDIM refuses it.
        if (ndims > 0 && (b1 < OptionBase || (ndims == 2 && b2 < OptionBase))) {
            RaiseError(u"Dimensions out of bounds");
            return;
        }
        if (mode != 2 && StructuresInUse()) {
            const int64_t ub2 = ndims == 2 ? b2 : 0;
            // True means the structure code has dealt with this item, so only its error and the
            // comma are left to look at. False lets the item go on as an ordinary variable.
            if (InitStructureFromList(level, name, ndims, b1, ub2)) {
                if (ErrorPending)
                    return;
                if (!AcceptToken(","))
                    break;
                continue;
            }
        }
        if (!ParseAsType(isString, isInteger))
            return;
        if (MatchKeyword("LENGTH")) {
            // Strings have no maximum length here; an "=" after the number starts the value.
            EvaluateNumberBeforeComparison();
            if (ErrorPending)
                return;
        }
        if (ndims > 0 && !ArraySizeFits(name, ndims, b1, b2))
            return;
        Value initial;
        bool hasInitial = false;
        if (ndims == 0 && AcceptToken("=")) {
            // The value is worked out before the name is declared, so an expression that fails
            // declares nothing.
            EvaluateExpression(initial);
            if (ErrorPending)
                return;
            hasInitial = true;
        }
        if (mode == 2) {
            if (ndims != 0 || !hasInitial) {
                RaiseError(u"Expected CONST name = value");
                return;
            }
            // A constant without a suffix takes its kind from its value: CONST T = "x" is a
            // string, and CONST N = 3 is a floating-point number, not an integer. A suffix keeps
            // the type it stands for.
            if (!IsTypeSuffixChar(name.back())) {
                isString = initial.type == ValueString;
                isInteger = false;
            }
        }
        if (ndims == 0) {
            if (TakeKeptLibraryDeclaration(level, name)) {
                // made by the library before the CHAIN: its value stays
            } else {
                Variable* v = DeclareVariable(level, name, isString, isInteger);
                if (!v)
                    return;
                if (hasInitial) {
                    AssignVariable(*v, initial);
                    if (ErrorPending)
                        return;
                }
                // Marked only after the value is stored, because AssignVariable refuses to write
                // to a constant.
                if (mode == 2)
                    v->isConstant = true;
            }
        } else {
            // A kept array of the library keeps its shape and values; a list after it is
            // read and checked as usual, and stores nothing.
            const bool kept = TakeKeptLibraryDeclaration(level, name + u"()");
            if (!kept) {
                Variable* d = DeclareVariable(level, name + u"()", isString, isInteger);
                if (!d)
                    return;
                // Only the descriptor is made here; its elements come into being when they are
                // reached. The shape must be in place before the list below is read, since
                // ArrayElementFlat works from this entry.
                d->ndims = ndims;
                d->ub1 = b1;
                d->ub2 = ndims == 2 ? b2 : 0;
                ++ArrayShapeChanges;
            }
            if (AcceptToken("=")) {
                if (!AcceptToken("(")) {
                    RaiseError(u"Expected ( before the list of values");
                    return;
                }
                // The list must have exactly this many values. With a total of 4, a fifth value is
                // refused before it is evaluated, and a list closed after three is refused at the
                // end. Values stored before the error stay in the array.
                const int64_t total = ArrayElementCount(ndims, b1, ndims == 2 ? b2 : 0);
                const Text countText = IntegerText(total);
                const Text descriptorKey = name + u"()";
                int64_t k = 0;
                for (;;) {
                    if (k >= total) {
                        RaiseError(u"Too many values for " + name + u"() (it has " + countText +
                                   u" elements)");
                        return;
                    }
                    Value item;
                    EvaluateExpression(item);
                    if (ErrorPending)
                        return;
                    // Found again for each value: one may call a FUNCTION that erases it.
                    Variable* array = kept ? nullptr : Scopes[level].variables.Find(descriptorKey);
                    if (array)
                        if (const VarRef element = ArrayElementFlat(*array, k, true))
                            AssignVariable(element, item);
                    if (ErrorPending)
                        return;
                    ++k;
                    if (AcceptToken(","))
                        continue;
                    if (!AcceptToken(")")) {
                        RaiseError(u"Expected )");
                        return;
                    }
                    break;
                }
                if (k < total) {
                    RaiseError(u"Not enough values for " + name + u"() (it has " + countText +
                               u" elements)");
                    return;
                }
            }
        }
        if (!AcceptToken(","))
            break;
    }
    ExpectEndOfStatement();
}

// ---- STATIC ----

// STATIC [type] name [...], ...: the first activation declares as LOCAL; later ones
// restore the values the previous activation left in the store.
void CmdStatic(std::u16string_view text) {
    if (CallDepth == 0) {
        RaiseError(u"STATIC can only be used inside a SUB or FUNCTION");
        return;
    }
    Scope& scope = Scopes[CallDepth];
    std::vector<Text> pieces;
    SplitArguments(text, pieces);
    std::vector<Text> names;
    for (const Text& piece : pieces) {
        SetStatementText(piece);
        for (;;) {
            // Type words are skipped, so INTEGER N yields N. Only the name is taken from each
            // piece; bounds and starting values are left to DeclareVariables.
            Text word = ParseIdentifier();
            if (word == u"INTEGER" || word == u"FLOAT" || word == u"STRING")
                continue;
            if (!word.empty()) {
                // The bars on both sides make a later search match whole names: |A| is not found
                // in |AB|.
                scope.staticNames += u"|" + word + u"|";
                names.push_back(std::move(word));
            }
            break;
        }
    }
    const Text prefix = scope.routineName + u"|";
    bool copied = false;
    StaticStore.ForEach([&](const Text& key, const Variable& stored) {
        if (!StartsWith(key, prefix))
            return;
        const std::u16string_view rest = std::u16string_view(key).substr(prefix.size());
        const Text stripped = StripIndexSuffix(rest);
        const Text base = BaseNameOf(rest);
        // The statement gives plain names, while stored keys can carry more, such as the "()" of
        // an array. Both shortened forms of the key are therefore compared.
        for (const Text& name : names) {
            if (stripped == name || base == name) {
                CopyVariable(scope.variables.Insert(rest), stored);
                copied = true;
                break;
            }
        }
    });
    // One restored variable is enough to skip the declaration, so starting values are not applied
    // again: after STATIC N = 10 and N = N + 1, the next activation finds 11. The level's entries
    // were written directly, so its caches are released.
    if (copied) {
        ReleaseScopeCaches(CallDepth);
        return;
    }
    // The names are already in staticNames at this point, which is how SaveStaticVariables will
    // know to keep what this first activation declares.
    DeclareVariables(text, 1);
}

// Must run while the level still has its variables, staticNames and routineName, so before
// ClearScopeLevel. Entries saved by an earlier activation are overwritten under the same keys.
void SaveStaticVariables(int64_t level) {
    if (level <= 0 || level >= kScopeLevels)
        return;
    Scope& scope = Scopes[level];
    if (scope.staticNames.empty())
        return;
    scope.variables.ForEach([&](const Text& key, const Variable& v) {
        const Text stripped = u"|" + StripIndexSuffix(key) + u"|";
        const Text base = u"|" + BaseNameOf(key) + u"|";
        if (scope.staticNames.find(stripped) != Text::npos ||
            scope.staticNames.find(base) != Text::npos)
            CopyVariable(StaticStore.Insert(scope.routineName + u"|" + key), v);
    });
}

// ---- By-reference arguments ----

namespace {

// The caller's variable takes the parameter's value: a number rounded when the caller's
// is an integer, and the text.
void CopyBackScalar(const VarRef& local, const VarRef& caller) {
    // The pair is dropped without an error when either side is missing, the caller's variable is a
    // constant, or one is a string and the other a number.
    if (!local || !caller || caller.IsConstant() || local.IsString() != caller.IsString())
        return;
    const std::u16string_view text = local.Str();
    if (!caller.IsString()) {
        CopyNumber(caller, local);
        // A number's text is nearly always empty on both sides: nothing to copy then.
        if (text.empty() && caller.Str().empty())
            return;
    }
    caller.SetStr(text);
}

// One by-reference line found by its keys: the parameter of this level, the caller's
// variable of callerLevel.
void CopyBackByKey(int64_t level, std::u16string_view localKey, int64_t callerLevel,
                   std::u16string_view callerKey) {
    // Arguments only travel outwards, to a level below the routine's own. This also drops the -1
    // that stands for an unreadable level.
    if (callerLevel < 0 || callerLevel >= level)
        return;
    if (EndsWith(localKey, u"()")) {
        // The elements the routine reached go back to the caller's array at the same
        // indexes (those outside its bounds are dropped).
        const Variable* local = Scopes[level].variables.Find(localKey);
        Variable* caller = Scopes[callerLevel].variables.Find(callerKey);
        const ArrayStore* from = local ? local->elements.get() : nullptr;
        if (!from || !caller || caller->ndims < 1 || caller->isString != local->isString)
            return;
        from->ForEachMade([&](int64_t slot) {
            int64_t i = 0, j = 0;
            // Slots are turned into indexes and back because the two arrays may differ in shape,
            // and the same slot could then mean another element in the caller's array.
            SlotIndexes(*from, slot, i, j);
            const VarRef src(const_cast<Variable*>(local), slot);
            if (const VarRef dst = ArrayElementAt(*caller, i, j, true)) {
                if (!dst.IsString())
                    CopyNumber(dst, src);
                dst.SetStr(src.Str());
            }
        });
        return;
    }
    // The caller's variable may be created by this lookup but the parameter may not; if the
    // parameter is missing, CopyBackScalar drops the pair.
    CopyBackScalar(FindRefAt(level, localKey, false), FindRefAt(callerLevel, callerKey, true));
}

} // namespace

LevelBindings ScopeBindings[kScopeLevels];

// Hands the parameters of a finishing routine back to its caller, first those listed as text in
// refList and then those in ScopeBindings. The level's variables must still be in place, so this
// comes before CloseScopeLevel.
void CopyBackReferenceArguments(int64_t level) {
    if (level <= 0 || level >= kScopeLevels)
        return;
    Scope& scope = Scopes[level];
    std::u16string_view list = scope.refList;
    while (!list.empty()) {
        size_t end = list.find(u'\n');
        std::u16string_view line = list.substr(0, end);
        list = end == std::u16string_view::npos ? std::u16string_view() : list.substr(end + 1);
        // A line holds the parameter's key, a tab, the caller's level in digits, a tab and the
        // caller's key. A line with fewer than two tabs is skipped.
        size_t tab1 = line.find(u'\t');
        size_t tab2 = tab1 == std::u16string_view::npos ? tab1 : line.find(u'\t', tab1 + 1);
        if (tab2 == std::u16string_view::npos)
            continue;
        const std::u16string_view levelText = line.substr(tab1 + 1, tab2 - tab1 - 1);
        int64_t callerLevel = levelText.empty() ? -1 : 0;
        for (char16_t c : levelText) {
            // Leaving the loop once the number exceeds kScopeLevels keeps a long run of digits
            // from overflowing. Any character that is not a digit makes the level -1, as an empty
            // field does, and CopyBackByKey then ignores the line.
            if (!IsDigitChar(c) || callerLevel > kScopeLevels) {
                callerLevel = -1;
                break;
            }
            callerLevel = callerLevel * 10 + (c - u'0');
        }
        CopyBackByKey(level, line.substr(0, tab1), callerLevel, line.substr(tab2 + 1));
    }
    for (const ReferenceBinding& b : ScopeBindings[level]) {
        // The remembered pointers hold only while no entry has been deleted since they were taken.
        // When the counts differ, both variables are looked up again by key.
        if (b.byKey || b.deletions != EntryDeletionCount) {
            CopyBackByKey(level, b.LocalKey(), b.callerLevel, b.CallerKey());
        } else if (b.callerLevel >= 0 && b.callerLevel < level) {
            // Both records are the ones their keys name (an element was marked as
            // reached when it was found).
            Variable* to = b.caller.variable;
            const Variable* from = b.local.variable;
            if (b.local.IsElement() || b.caller.IsElement() || !to || !from || to->isString ||
                from->isString) {
                CopyBackScalar(b.local, b.caller);
            } else if (!to->isConstant) {
                // Two numeric scalars, as CopyBackScalar copies them.
                if (from->isInteger) {
                    // An integer goes across as an integer so that it stays exact beyond 2^53,
                    // with number set beside it.
                    const int64_t n = from->integer;
                    to->number = double(n);
                    if (to->isInteger)
                        to->integer = n;
                } else if (to->isInteger) {
                    // The rounded value is written to both fields so they agree: 2.6 gives integer
                    // 3 and number 3.
                    to->integer = RoundToInt64(from->number);
                    to->number = double(to->integer);
                } else {
                    to->number = from->number;
                }
                if (!from->text.empty() || !to->text.empty())
                    to->text.assign(from->text);
            }
        }
    }
}

// ---- Listing ----

Text FormatDeclarationLine(std::u16string_view key, const Variable& variable) {
    Text line = variable.isConstant ? u"CONST " : u"";
    const Text typeWord = variable.isString ? u"STRING" : variable.isInteger ? u"INTEGER" : u"FLOAT";
    // For a structure the text field holds the name of its type, so P{} with the text POINT is
    // listed as STRUCT P AS POINT.
    if (EndsWith(key, u"{}")) {
        return u"STRUCT " + Text(key.substr(0, key.size() - 2)) + u" AS " + variable.text;
    }
    line += typeWord + u" ";
    // An array is shown by its shape alone, without values: A() with bounds 3 and 4 gives FLOAT
    // A(3, 4).
    if (EndsWith(key, u"()")) {
        line += key.substr(0, key.size() - 2);
        line += u"(" + IntegerText(variable.ub1);
        if (variable.ndims == 2)
            line += u", " + IntegerText(variable.ub2);
        return line + u")";
    }
    line += key;
    if (variable.isString)
        return line + u" = \"" + variable.text + u"\"";
    return line + u" = " + (variable.isInteger ? FormatInteger(variable.integer)
                                               : FormatNumber(variable.number));
}

namespace {

std::vector<Text> ListingLines(int64_t level) {
    std::vector<Text> lines;
    Scopes[level].variables.ForEach([&](const Text& key, const Variable& v) {
        if (key.find(u'(') != Text::npos && !EndsWith(key, u"()"))
            return; // array elements are not listed
        lines.push_back(FormatDeclarationLine(key, v));
    });
    // Whole lines are compared, not names, so the listing is grouped by leading word, with names
    // in order inside a group. Upper case on both sides makes the order ignore case.
    std::sort(lines.begin(), lines.end(),
              [](const Text& a, const Text& b) { return CompareText(UpperText(a), UpperText(b)) < 0; });
    return lines;
}

} // namespace

// Lists the globals and the running routine's level; the levels of its callers are left out, as
// they are in lookups.
Text VariablesListingText() {
    Text text;
    for (const Text& line : ListingLines(0))
        text += line + u"\n";
    if (CallDepth > 0) {
        std::vector<Text> locals = ListingLines(CallDepth);
        if (!locals.empty()) {
            text += u"LOCAL in " + Scopes[CallDepth].routineName + u":\n";
            for (const Text& line : locals)
                text += line + u"\n";
        }
    }
    if (text.empty())
        text = u"No variables\n";
    return text;
}


void ListVariables() { PrintTextLines(0, VariablesListingText()); }

// ---- Resets ----

void ClearScopeLevel(int64_t level) {
    if (level < 0 || level >= kScopeLevels)
        return;
    // A fresh number marks a new activation of the level, so something noted under the former
    // number can be told apart from it.
    ScopeActivation[level] = ++ScopeActivations;
    Scopes[level].variables.Clear();
    Scopes[level].staticNames.clear();
    Scopes[level].refList.clear();
    ScopeBindings[level].Clear();
    ReleaseScopeCaches(level);
    // The level is no longer held for a routine. Sets of variables parked for it are left alone
    // here; ResetVariables empties those itself.
    ParkedLevels[level].held = 0;
}

ParkedLevelSet ParkedLevels[kScopeLevels];

// Gives a routine back the variables it left parked at this level. The level must be empty, since
// the exchange would otherwise push live variables into the parking place. False means nothing was
// changed and the caller has to set up the level itself.
bool UnparkScopeLevel(int64_t level, uint64_t owner, std::vector<Variable*>& entries) {
    if (level <= 0 || level >= kScopeLevels || !Scopes[level].variables.Empty())
        return false;
    ParkedLevel* p = ParkedLevels[level].Find(owner);
    if (!p)
        return false;
    Scopes[level].variables.Swap(p->variables);
    // The list of pointers changes hands together with the map it belongs to; owner 0 then marks
    // the place as free.
    entries.swap(p->entries);
    p->owner = 0;
    return true;
}

// Ends a routine's use of a level. With an owner, its variables and entry list are parked for
// UnparkScopeLevel to bring back; with owner 0 they are discarded. By-reference and STATIC values
// must have been copied out already.
void CloseScopeLevel(int64_t level, uint64_t owner, std::vector<Variable*>& entries,
                     ParkedLevel* place) {
    if (level <= 0 || level >= kScopeLevels)
        return;
    Scope& scope = Scopes[level];
    if (owner != 0) {
        // A free place, else the one whose turn it is to be given up (the owner's own
        // was freed when its call took it back).
        ParkedLevelSet& set = ParkedLevels[level];
        ParkedLevel* p = place && place->owner == 0 ? place : nullptr;
        for (int i = 0; !p && i < ParkedLevelSet::kSize; ++i)
            if (set.levels[i].owner == 0)
                p = &set.levels[i];
        if (!p) {
            // With no free place, the places are given up in turn, so the same one is not
            // displaced each time.
            p = &set.levels[set.next];
            set.next = (set.next + 1) % ParkedLevelSet::kSize;
        }
        // Emptying the place first means the exchange leaves the level with an empty map. The
        // caller's vector receives the place's former list, so its contents must not be used
        // afterwards.
        p->variables.Clear(); // another routine's entries
        p->variables.Swap(scope.variables);
        p->entries.swap(entries);
        p->owner = owner;
    }
    scope.variables.Clear();
    EndActivation(level);
}

// Closes a level that was left filled for its last routine, parking it under that owner. The mark
// is cleared before closing, so a second call finds nothing to do.
void SetAsideHeldLevel(int64_t level, std::vector<Variable*>& entries, ParkedLevel* place) {
    if (level <= 0 || level >= kScopeLevels || ParkedLevels[level].held == 0)
        return;
    const uint64_t owner = ParkedLevels[level].held;
    ParkedLevels[level].held = 0;
    CloseScopeLevel(level, owner, entries, place);
}

// Returns the variables and options to their starting state. keepGlobals spares only the variables
// of level 0; the options, STATIC values and routine levels are reset either way.
void ResetVariables(bool keepGlobals) {
    for (int64_t level = 1; level < kScopeLevels; ++level) {
        // Parked places are emptied here because ClearScopeLevel does not touch them; left filled,
        // they could bring old values back into a later call.
        for (ParkedLevel& p : ParkedLevels[level].levels) {
            p.variables.Clear();
            p.owner = 0;
        }
        LevelOccupant[level] = 0;
        ClearScopeLevel(level);
        Scopes[level].kind = RoutineKindNone;
        Scopes[level].routineName.clear();
    }
    if (!keepGlobals)
        Scopes[0].variables.Clear();
    // Needed even when the globals are kept, as this loop over levels starts at 1 and does not
    // release the caches of level 0.
    ReleaseScopeCaches(0);
    SetCallDepth(0);
    OptionDefault = 0;
    OptionExplicit = 0;
    OptionBase = 0;
    ++ArrayShapeChanges;
    OptionAngleDegrees = 0;
    StaticStore.Clear();
}

} // namespace tav
