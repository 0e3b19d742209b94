/*
 * Stores a structure as ordinary variables of one scope: a marker entry NAME{} holds the type name
 * and bounds, and the plain members are entries of their own, NAME.M or an array NAME.M().
 * DimStructure makes these entries, ParseStructureReference turns program text into a StructRef,
 * and ListStructureReferenceFields expands a StructRef into the keys of its leaves. Initialising,
 * copying and argument passing all walk such lists by position, so the order of the leaves is what
 * matches values to members. The parsing functions share ParsePosition and put it back when the
 * text is not theirs, and callers test ErrorPending to tell a refusal from an error.
 */
#include "interpreter/structures.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/type_definitions.h"

#include <string>

namespace tav {

namespace {

Text Decimal(int64_t n) {
    return Utf8ToText(std::to_string(n));
}

// Opens the refName of an argument that stands for a structure. SplitMarker refuses text without
// it.
const Text kMarkerTag = u"{S}";
Text MarkerKeyBuffer; // NAME{} of the name being looked at, reused between calls
Text MemberKeyBuffer; // NAME.M() and NAME.M(i) of a structure array member

// The marker NAME{} visible from here (current level, then globals); level -1 when none.
Variable *FindMarker(std::u16string_view name, int64_t &level) {
    MarkerKeyBuffer.assign(name.data(), name.size());
    MarkerKeyBuffer += u"{}";
    level = FindVariableScope(MarkerKeyBuffer);
    return level >= 0 ? FindVariableAt(level, MarkerKeyBuffer) : nullptr;
}

// Looks at the given level only, where FindMarker also tries the globals, and builds its own key
// so that MarkerKeyBuffer keeps its contents.
Variable *MarkerAt(int64_t level, std::u16string_view name) {
    Text key(name);
    key += u"{}";
    return FindVariableAt(level, key);
}

// A leaf key has one index group, at its end. An element of S(2) with a member M(3) would need
// two, so DimStructure refuses the pair. The 0 lets it raise the error and give up in one return.
int RefuseArrayMember() {
    RaiseError(u"Tavrino can't make an array of structures whose members are arrays yet");
    return 0;
}

// Splits a structure argument marker into its four fields; false when it is none.
bool SplitMarker(std::u16string_view refName, Text fields[4]) {
    if (refName.substr(0, kMarkerTag.size()) != kMarkerTag)
        return false;
    std::u16string_view rest = refName.substr(kMarkerTag.size());
    // The first three fields must each end in a tab, even an empty one, and the fourth is whatever
    // remains. The text {S}P, tab, (2), tab, POINT, tab, 0 splits into P, (2), POINT and 0.
    for (int k = 0; k < 3; ++k) {
        const size_t tab = rest.find(u'\t');
        if (tab == std::u16string_view::npos)
            return false;
        fields[k] = Text(rest.substr(0, tab));
        rest = rest.substr(tab + 1);
    }
    fields[3] = Text(rest);
    return true;
}

// With the cursor after the "(" of NAME(: true when the bracket group is followed by
// "." and a member name that is not a nested structure. Nothing is evaluated.
bool IsScalarMemberAhead(int64_t level, std::u16string_view name) {
    int64_t closePos = 0;
    // The cursor is just past the bracket, so ParsePosition - 1 is the bracket itself. In a(3).x
    // the cursor is 3, the brackets are at 2 and 4, the dot at 5 and the member starts at 6.
    CountArguments(StatementText, ParsePosition - 1, closePos);
    if (closePos == 0 || StatementCharAt(closePos + 1) != u'.')
        return false;
    int64_t p = closePos + 2;
    const int64_t memberStart = p;
    while (p <= StatementLength && IsNameChar(StatementText[size_t(p - 1)]))
        ++p;
    if (p <= StatementLength && IsTypeSuffixChar(StatementText[size_t(p - 1)]))
        ++p;
    if (p == memberStart || !IsNameStartChar(StatementText[size_t(memberStart - 1)]))
        return false;
    Text path = UpperText(name) + u".";
    path += UpperText(std::u16string_view(StatementText)
                          .substr(size_t(memberStart - 1), size_t(p - memberStart)));
    // A member that does not exist also answers true. The reference is then left to the operand,
    // and StructureArrayMember names the unknown member in its error.
    return MarkerAt(level, path) == nullptr;
}

} // namespace

// StructuresInUse comes first so that a program without structures pays for no key and no look-up.
bool IsStructureName(std::u16string_view name) {
    if (!StructuresInUse())
        return false;
    int64_t level = -1;
    return FindMarker(name, level) != nullptr;
}

int DimStructure(int64_t scope, std::u16string_view name, std::u16string_view typeName,
                 int64_t ndims, int64_t ub1, int64_t ub2) {
    const StructType *type = StructTypes.Find(typeName);
    if (!type) {
        RaiseError(u"Structure type not found");
        return 0;
    }
    Variable *marker = DeclareVariable(scope, Text(name) + u"{}", true, false);
    if (!marker)
        return 0;
    // Kept in upper case because CopyStructure and BindStructureArgument compare type names as
    // plain text.
    marker->text = UpperText(typeName);
    marker->ndims = ndims;
    marker->ub1 = ub1;
    marker->ub2 = ndims == 2 ? ub2 : 0;
    for (const StructMember &m : type->members) {
        const Text path = Text(name) + u"." + m.name;
        if (m.isStruct) {
            if (m.ndims > 0) {
                if (ndims > 0)
                    return RefuseArrayMember();
                if (!DimStructure(scope, path, m.structType, m.ndims, m.ub1, m.ub2))
                    return 0;
            } else if (!DimStructure(scope, path, m.structType, ndims, ub1, ub2)) {
                return 0;
            }
            continue;
        }
        // A plain member takes the bounds of the structure around it, or its own when it is an
        // array. Both cannot apply, since that pair is refused just below.
        int64_t dims = ndims, b1 = ub1, b2 = ub2;
        if (m.ndims > 0) {
            if (ndims > 0)
                return RefuseArrayMember();
            dims = m.ndims;
            b1 = m.ub1;
            b2 = m.ub2;
        }
        if (dims == 0) {
            if (!DeclareVariable(scope, path, m.isString, m.isInteger))
                return 0;
            continue;
        }
        if (!ArraySizeFits(path, dims, b1, b2))
            return 0;
        Variable *d = DeclareVariable(scope, path + u"()", m.isString, m.isInteger);
        if (!d)
            return 0;
        d->ndims = dims;
        d->ub1 = b1;
        d->ub2 = dims == 2 ? b2 : 0;
        ++ArrayShapeChanges;
    }
    return 1;
}

// ... AS type [= (value, value, ...)] after a DIM or LOCAL name and its bounds.
int InitStructureFromList(int64_t scope, std::u16string_view name, int64_t ndims, int64_t ub1,
                          int64_t ub2) {
    const int64_t start = ParsePosition;
    if (!MatchKeyword("AS"))
        return 0;
    const Text typeName = ParseIdentifier();
    // A type that is no structure belongs to another reader, so the cursor goes back to before AS
    // and 0 says so. From here on the answer is 1, whether or not an error was raised.
    if (typeName.empty() || !StructTypes.Contains(typeName)) {
        ParsePosition = start;
        return 0;
    }
    // A structure the library made before a CHAIN keeps its values; a list after it is
    // read and stores nothing.
    const bool kept = TakeKeptLibraryDeclaration(scope, Text(name) + u"{}");
    if (!kept && !DimStructure(scope, name, typeName, ndims, ub1, ub2))
        return 1;
    if (!AcceptToken("="))
        return 1;
    if (!AcceptToken("(")) {
        RaiseError(u"Expected '(' for structure initialisation");
        return 1;
    }
    StructRef ref;
    ref.scope = scope;
    ref.name = Text(name);
    ref.typeName = typeName;
    ref.wholeArray = ndims > 0;
    ref.ndims = ndims;
    ref.ub1 = ub1;
    ref.ub2 = ub2;
    std::vector<StructField> leaves;
    ListStructureReferenceFields(ref, leaves);
    Value item;
    for (size_t k = 0; k < leaves.size(); ++k) {
        if (k > 0 && !AcceptToken(",")) {
            RaiseError(u"Not enough initialisation values");
            return 1;
        }
        EvaluateExpression(item);
        if (ErrorPending)
            return 1;
        if (!kept)
            SetElementValue(scope, leaves[k].key, leaves[k].isString, leaves[k].isInteger, item);
        if (ErrorPending)
            return 1;
    }
    if (AcceptToken(",")) {
        RaiseError(u"Too many initialisation values");
        return 1;
    }
    if (!AcceptToken(")"))
        RaiseError(u"Expected )");
    return 1;
}

// Returns 1 for a structure, an element or a whole array NAME(), and 2 for NAME().M, with M in
// ref.member. A 0 means either that the text is something else, with the cursor put back, or that
// an error is pending, so callers must test ErrorPending after it.
int ParseStructureReference(StructRef &ref) {
    const int64_t start = ParsePosition;
    // Every assignment and argument asks first, so a name that is no structure is
    // turned away without building a string.
    SkipBlanks();
    int64_t nameStart = 0;
    const int64_t length = ScanIdentifier(nameStart);
    if (length == 0) {
        ParsePosition = start;
        return 0;
    }
    MarkerKeyBuffer.assign(StatementText, size_t(nameStart - 1), size_t(length));
    MarkerKeyBuffer += u"{}";
    const int64_t level = FindVariableScope(MarkerKeyBuffer);
    const Variable *marker = level >= 0 ? FindVariableAt(level, MarkerKeyBuffer) : nullptr;
    if (!marker) {
        ParsePosition = start;
        return 0;
    }
    // The name is copied out of the shared buffer, and the marker's type and bounds into ref,
    // before the indexes are evaluated. An index expression can look at other structures and
    // overwrite the buffer, or call a FUNCTION that deletes entries.
    const Text name = UpperText(std::u16string_view(MarkerKeyBuffer).substr(0, size_t(length)));
    ref.scope = level;
    ref.name = name;
    ref.suffix.clear();
    ref.typeName = marker->text;
    ref.wholeArray = false;
    ref.ndims = marker->ndims;
    ref.ub1 = marker->ub1;
    ref.ub2 = marker->ub2;
    ref.member.clear();
    if (ref.ndims == 0)
        return 1;
    if (!AcceptToken("(")) {
        ParsePosition = start;
        return 0;
    }
    if (AcceptToken(")")) {
        ref.wholeArray = true;
    } else {
        // NAME(i).M with M a plain member is an ordinary operand: it is turned away
        // before the indexes are evaluated, so they are evaluated once, by the operand.
        if (IsScalarMemberAhead(level, name)) {
            ParsePosition = start;
            return 0;
        }
        ref.suffix = ParseIndexSuffix(name, ref.ndims, ref.ub1, ref.ub2);
        if (ErrorPending)
            return 0;
    }
    if (CurrentChar() == u'.') {
        ++ParsePosition;
        const Text member = ParseIdentifier();
        if (member.empty()) {
            RaiseError(u"Structure member name expected after .");
            return 0;
        }
        const Text path = name + u"." + member;
        // A nested structure moves into the name while the suffix stays apart: LINE(2).START
        // becomes name LINE.START with suffix (2), which is how its leaves are keyed, as in
        // LINE.START.X(2).
        if (const Variable *nested = MarkerAt(level, path)) {
            ref.name = path;
            ref.typeName = nested->text;
            return 1;
        }
        if (ref.wholeArray) {
            ref.member = member;
            return 2;
        }
        ParsePosition = start;
        return 0;
    }
    return 1;
}

// Appends the leaves under prefix in the order of the type's members, going down into nested
// structures. The suffix ends up behind the member and not behind the structure's name, so element
// (2) of P gives P.X(2), an element of the array P.X() that DimStructure declared. An unknown type
// adds nothing.
void ListStructureFields(std::u16string_view prefix, std::u16string_view suffix,
                         std::u16string_view typeName, std::vector<StructField> &list) {
    const StructType *type = StructTypes.Find(typeName);
    if (!type)
        return;
    for (const StructMember &m : type->members) {
        const Text path = Text(prefix) + u"." + m.name;
        // An array member is spread into its elements only when no suffix has come down, because
        // the key has room for one. With indexes from 0, a member M(2) gives the three leaves
        // M(0), M(1) and M(2).
        const bool expand = m.ndims > 0 && suffix.empty();
        const int64_t count = expand ? ArrayElementCount(m.ndims, m.ub1, m.ub2) : 1;
        for (int64_t n = 0; n < count; ++n) {
            const Text elementSuffix =
                expand ? ArrayElementKey(u"", m.ndims, m.ub1, n) : Text(suffix);
            if (m.isStruct) {
                ListStructureFields(path, elementSuffix, m.structType, list);
            } else {
                list.push_back(StructField{path + elementSuffix, m.isString, m.isInteger});
            }
        }
    }
}

void ListStructureReferenceFields(const StructRef &ref, std::vector<StructField> &list) {
    list.clear();
    if (!ref.wholeArray) {
        ListStructureFields(ref.name, ref.suffix, ref.typeName, list);
        return;
    }
    // Goes element by element, so the members of one element stay together: P.X(0), P.Y(0),
    // P.X(1), P.Y(1). An initialisation list supplies its values in this order.
    const int64_t count = ArrayElementCount(ref.ndims, ref.ub1, ref.ub2);
    for (int64_t n = 0; n < count; ++n)
        ListStructureFields(ref.name, ArrayElementKey(u"", ref.ndims, ref.ub1, n), ref.typeName,
                            list);
}

void CopyStructure(const StructRef &dst, const StructRef &src) {
    if (dst.typeName != src.typeName) {
        RaiseError(u"Structure type mismatch");
        return;
    }
    std::vector<StructField> to, from;
    ListStructureReferenceFields(dst, to);
    ListStructureReferenceFields(src, from);
    Value v;
    // Leaves are paired by position, which holds because both sides have the same type. When whole
    // arrays differ in size, copying ends with the shorter list and the remaining elements of a
    // larger target keep their values.
    for (size_t k = 0; k < to.size() && k < from.size(); ++k) {
        GetElementValue(src.scope, from[k].key, from[k].isString ? ValueString : ValueNumber, v);
        SetElementValue(dst.scope, to[k].key, to[k].isString, to[k].isInteger, v);
        if (ErrorPending)
            return;
    }
}

// a = b between two structures (or structure array elements) of one type.
int CmdStructAssign() {
    const int64_t start = ParsePosition;
    StructRef left;
    // Only an answer of 1 can be a target. For 0 without an error, and for the 2 of p().x, the
    // cursor goes back and 0 leaves the statement to the caller.
    if (ParseStructureReference(left) != 1) {
        if (ErrorPending)
            return 1;
        ParsePosition = start;
        return 0;
    }
    if (!AcceptToken("=")) {
        ParsePosition = start;
        return 0;
    }
    if (left.wholeArray) {
        RaiseError(u"Use STRUCT COPY to copy a whole array of structures");
        return 1;
    }
    StructRef right;
    if (ParseStructureReference(right) != 1 || right.wholeArray) {
        RaiseError(u"Expected a structure (of type " + left.typeName + u") after =");
        return 1;
    }
    // The end is checked before the copy, so a statement with something left over changes no
    // member.
    ExpectEndOfStatement();
    if (ErrorPending)
        return 1;
    CopyStructure(left, right);
    return 1;
}

// Reads (i).M with the cursor just after the name and gives the element of the member array. An
// empty VarRef without an error means the name is no structure here. With ErrorPending set, the
// text was wrong.
VarRef StructureArrayMember(std::u16string_view name) {
    // Member access in a loop is a hot path: keys are built in reused buffers, and map
    // lookups ignore case, so nothing is allocated once the element exists.
    int64_t level = -1;
    const Variable *marker = FindMarker(name, level);
    if (!marker)
        return {};
    if (marker->ndims == 0) {
        RaiseError(UpperText(name) + u" is a structure, not an array");
        return {};
    }
    // Copied out because evaluating an index can run a FUNCTION that deletes entries, after which
    // the marker pointer may no longer hold.
    const int64_t ndims = marker->ndims, ub1 = marker->ub1, ub2 = marker->ub2;
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return {};
    }
    const Text suffix = ParseIndexSuffix(name, ndims, ub1, ub2);
    if (ErrorPending)
        return {};
    if (CurrentChar() != u'.') {
        const Text element = UpperText(name) + suffix;
        RaiseError(element + u" is a structure: use a member, e.g. " + element + u".name");
        return {};
    }
    ++ParsePosition;
    int64_t memberStart = 0;
    const int64_t memberLength = ScanIdentifier(memberStart);
    if (memberLength == 0) {
        RaiseError(u"Structure member name expected after .");
        return {};
    }
    // Filled only after the indexes are read: in a(b(1).n).m the inner member comes through here
    // as well and would overwrite the shared buffer.
    Text &key = MemberKeyBuffer;
    key.assign(name.data(), name.size());
    key += u'.';
    key.append(StatementText, size_t(memberStart - 1), size_t(memberLength));
    const size_t pathLength = key.size();
    key += u"()";
    Variable *descriptor = FindVariableAt(level, key);
    if (!descriptor) {
        const Text path = UpperText(std::u16string_view(key).substr(0, pathLength));
        if (MarkerAt(level, path))
            RaiseError(path + u" is a structure: use one of its members");
        else
            RaiseError(u"Unknown structure member " + UpperText(std::u16string_view(key).substr(
                                                          name.size() + 1, size_t(memberLength))));
        return {};
    }
    // The member array NAME.M() holds the element at the indexes just read.
    const int64_t j = LastElementIndexCount == 2 ? LastElementIndex2 : 0;
    return ArrayElementAt(*descriptor, LastElementIndex1, j, true);
}

// Serves references of the form NAME().M, where ParseStructureReference gave 2 and filled
// ref.member. P().X is found as the descriptor P.X(), which covers that member across all
// elements.
Variable *FindStructureMemberArray(const StructRef &ref) {
    Variable *descriptor = FindVariableAt(ref.scope, ref.name + u"." + ref.member + u"()");
    if (!descriptor) {
        RaiseError(u"Member not found in structure");
        return nullptr;
    }
    if (ref.ndims != 1) {
        RaiseError(u"Expected a one-dimensional structure array");
        return nullptr;
    }
    return descriptor;
}

// BOUND(name() [, n]) for a structure array; the caller reads the closing bracket.
int StructureArrayBound(Value &result) {
    if (!StructuresInUse())
        return 0;
    const int64_t start = ParsePosition;
    StructRef ref;
    if (ParseStructureReference(ref) != 1 || !ref.wholeArray) {
        if (ErrorPending)
            return 1;
        ParsePosition = start;
        return 0;
    }
    // The first dimension is the default. After DIM p(5) AS point, BOUND(p()) gives 5, BOUND(p(),
    // 0) gives OptionBase and BOUND(p(), 2) is an error.
    int64_t n = 1;
    if (AcceptToken(",")) {
        n = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return 1;
    }
    if (n == 0)
        InitValue(result, double(OptionBase));
    else if (n == 1)
        InitValue(result, double(ref.ub1));
    else if (n == 2 && ref.ndims == 2)
        InitValue(result, double(ref.ub2));
    else
        RaiseError(ref.name + u"() has no dimension " + Decimal(n));
    return 1;
}

// Packs a reference into the text that SplitMarker takes apart, so the order of the fields must
// agree in both. The scope is not in it: BindStructureArgument takes that from the argument's
// refScope.
Text StructureArgumentMarker(const StructRef &ref) {
    return kMarkerTag + ref.name + u"\t" + ref.suffix + u"\t" + ref.typeName + u"\t" +
           (ref.wholeArray ? u"1" : u"0");
}

// Makes the parameter as a local structure at this level and copies the caller's leaves into it.
// The result has one line for each leaf: local key, caller's level and caller's key, separated by
// tabs. Passing the global p(2) to a parameter q gives a line with Q.X, 0 and P.X(2). It is empty
// after an error or for a missing argument.
Text BindStructureArgument(int64_t level, std::u16string_view paramName,
                           std::u16string_view typeName, bool isArray, const Value *arg,
                           std::u16string_view routineName, int64_t index) {
    const Text n = Decimal(index + 1);
    const Text routine(routineName);
    const Text type = UpperText(typeName);
    // A missing single structure is made fresh from its type. A missing array cannot be, because
    // its bounds would have come from the argument.
    if (!arg) {
        if (isArray)
            RaiseError(u"Argument " + n + u" of " + routine + u" (a structure array) is missing");
        else
            DimStructure(level, paramName, type, 0, 0, 0);
        return Text();
    }
    Text fields[4];
    if (!SplitMarker(arg->refName, fields)) {
        RaiseError(u"Argument " + n + u" of " + routine + u" must be a structure (" + type + u")");
        return Text();
    }
    StructRef src;
    src.scope = arg->refScope;
    src.name = fields[0];
    src.suffix = fields[1];
    src.typeName = fields[2];
    src.wholeArray = fields[3] == u"1";
    // The source must lie at a level below the routine's own. Type and bounds are then read from
    // the caller's marker as it is now, in place of what the argument text says.
    const Variable *marker =
        src.scope >= 0 && src.scope < level ? MarkerAt(src.scope, src.name) : nullptr;
    if (!marker) {
        RaiseError(u"Expected a structure variable");
        return Text();
    }
    src.typeName = marker->text;
    src.ndims = marker->ndims;
    src.ub1 = marker->ub1;
    src.ub2 = marker->ub2;
    if (src.typeName != type) {
        RaiseError(u"Structure type mismatch: argument " + n + u" of " + routine + u" must be " +
                   type);
        return Text();
    }
    if (isArray && !src.wholeArray) {
        RaiseError(u"Argument " + n + u" of " + routine +
                   u" must be a structure array, e.g. name()");
        return Text();
    }
    if (!isArray && src.wholeArray) {
        RaiseError(u"Argument " + n + u" of " + routine +
                   u" is a whole array: pass one element, e.g. name(1)");
        return Text();
    }
    StructRef dst;
    dst.scope = level;
    dst.name = UpperText(paramName);
    dst.typeName = type;
    dst.wholeArray = isArray;
    // An array parameter takes the caller's bounds, so both leaf lists have the same length.
    // Otherwise the bounds stay 0 and an element arrives as a single structure, with Q.X and not
    // Q.X(2) as its key.
    if (isArray) {
        dst.ndims = src.ndims;
        dst.ub1 = src.ub1;
        dst.ub2 = src.ub2;
    }
    if (!DimStructure(level, dst.name, type, dst.ndims, dst.ub1, dst.ub2))
        return Text();
    std::vector<StructField> to, from;
    ListStructureReferenceFields(dst, to);
    ListStructureReferenceFields(src, from);
    VariableMap &callerMap = Scopes[src.scope].variables;
    const Text callerLevel = Decimal(src.scope);
    Text lines;
    Value v;
    for (size_t k = 0; k < to.size() && k < from.size(); ++k) {
        bool inserted = false;
        VarRef source = FindRefAt(src.scope, from[k].key, true);
        // A plain member not found at the caller's level is inserted there with its type, so the
        // key written into the result exists. An array element not found is not inserted here and
        // is read as an empty string or 0 below.
        if (!source && !IsElementKey(from[k].key)) {
            Variable &made = callerMap.Insert(from[k].key, &inserted);
            made.isString = from[k].isString;
            made.isInteger = from[k].isInteger;
            source = &made;
        }
        if (source)
            RefToValue(source, v);
        else if (from[k].isString)
            StringValue(v, u"");
        else
            InitValue(v, 0);
        SetElementValue(level, to[k].key, to[k].isString, to[k].isInteger, v);
        if (ErrorPending)
            return Text();
        lines += to[k].key + u"\t" + callerLevel + u"\t" + from[k].key + u"\n";
    }
    return lines;
}

} // namespace tav
