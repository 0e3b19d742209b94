#include "interpreter/arrays.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_glue.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <new>
#include <string>

namespace tav {

std::vector<std::unique_ptr<Variable*[]>> ScopeCacheBlocks[65];
int64_t ScopeGenerations[65];
int64_t CacheGenerationCounter = 0;
int ElementCacheBypass = 0;
NameMap<Text> LastElementKeys;
int64_t LastElementIndex1 = 0;
int64_t LastElementIndex2 = 0;
int64_t LastElementIndexCount = 0;

namespace {

constexpr int64_t kMaxCacheSlots = 4000000;

void AppendInteger(Text& t, int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    for (const char* p = buf; p < r.ptr; ++p)
        t += char16_t(*p);
}

// Key buffers reused between accesses, so a cached element read builds no string.
Text DescriptorKeyBuffer;

} // namespace

int64_t ArrayElementCount(int64_t ndims, int64_t ub1, int64_t ub2) {
    const int64_t size1 = ub1 - OptionBase + 1;
    const int64_t size2 = ndims == 2 ? ub2 - OptionBase + 1 : 1;
    if (size1 < 0 || size2 < 0)
        return 0;
    return size1 * size2;
}

Text ElementKey(std::u16string_view name, int64_t count, int64_t i, int64_t j) {
    Text key(name);
    key += u'(';
    AppendInteger(key, i);
    if (count == 2) {
        key += u',';
        AppendInteger(key, j);
    }
    key += u')';
    return key;
}

Text ArrayElementKey(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t n) {
    if (ndims == 2) {
        const int64_t size1 = ub1 - OptionBase + 1;
        if (size1 <= 0)
            return ElementKey(name, 2, OptionBase, OptionBase);
        return ElementKey(name, 2, n % size1 + OptionBase, n / size1 + OptionBase);
    }
    return ElementKey(name, 1, n + OptionBase, 0);
}

void AllocateElementCache(int64_t level, Variable& descriptor) {
    descriptor.elementCache = nullptr;
    if (level < 0 || level > 64 || descriptor.ub1 < 0 || descriptor.ub2 < 0)
        return;
    const int64_t slots = (descriptor.ub1 + 1) * (descriptor.ub2 + 1);
    if (descriptor.ub1 >= kMaxCacheSlots || descriptor.ub2 >= kMaxCacheSlots || slots < 1 ||
        slots > kMaxCacheSlots)
        return; // a large array runs without a cache
    Variable** block = new (std::nothrow) Variable* [size_t(slots)]();
    if (!block)
        return;
    ScopeCacheBlocks[level].emplace_back(block);
    descriptor.elementCache = block;
    descriptor.cacheGeneration = ScopeGenerations[level];
    descriptor.cacheUb1 = descriptor.ub1;
    descriptor.cacheUb2 = descriptor.ub2;
}

void ReleaseScopeCaches(int64_t level) {
    if (level < 0 || level > 64)
        return;
    ScopeGenerations[level] = ++CacheGenerationCounter;
    ScopeCacheBlocks[level].clear();
}

namespace {

// The indexes checked against the descriptor's dimension count and bounds.
bool CheckIndexes(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2, int64_t i,
                  int64_t j, int64_t count) {
    if (count != ndims) {
        Text message = u"Array " + UpperText(name) + u" has ";
        AppendInteger(message, ndims);
        RaiseError(message + u" dimension(s)");
        return false;
    }
    if (i < OptionBase || i > ub1 || (count == 2 && (j < OptionBase || j > ub2))) {
        RaiseError(u"Index out of bounds");
        return false;
    }
    return true;
}

// After "(": the indexes i [, j] and ")", checked against the descriptor's dimension
// count and bounds. false after an error.
bool ReadIndexes(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2, int64_t& i,
                 int64_t& j, int64_t& count) {
    return ReadArrayBounds(count, i, j) && CheckIndexes(name, ndims, ub1, ub2, i, j, count);
}

} // namespace

Variable* ParseArrayElement(std::u16string_view name) {
    DescriptorKeyBuffer.assign(name.data(), name.size());
    DescriptorKeyBuffer += u"()";
    const int64_t level = FindVariableScope(DescriptorKeyBuffer);
    if (level < 0) {
        if (IsStructureName(name)) // NAME(i).member of a structure array
            return StructureArrayMember(name);
        const Text upper = UpperText(name);
        RaiseError(u"Array " + upper + u" is not declared (use DIM " + upper + u"(n))");
        return nullptr;
    }
    Variable* descriptor = Scopes[level].variables.Find(DescriptorKeyBuffer);
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return nullptr;
    }
    const int64_t generation = ScopeGenerations[level];
    int64_t i = 0, j = 0, count = 1;
    if (!ReadArrayBounds(count, i, j))
        return nullptr;
    if (ScopeGenerations[level] != generation) {
        // An index called a FUNCTION that erased, re-dimensioned or cleared variables of
        // this scope: the descriptor is looked up again and the indexes checked anew.
        DescriptorKeyBuffer.assign(name.data(), name.size());
        DescriptorKeyBuffer += u"()";
        descriptor = FindVariableScope(DescriptorKeyBuffer) == level
                         ? Scopes[level].variables.Find(DescriptorKeyBuffer)
                         : nullptr;
        if (!descriptor) {
            const Text upper = UpperText(name);
            RaiseError(u"Array " + upper + u" is not declared (use DIM " + upper + u"(n))");
            return nullptr;
        }
    }
    if (!CheckIndexes(name, descriptor->ndims, descriptor->ub1, descriptor->ub2, i, j, count))
        return nullptr;
    Variable& d = *descriptor;
    LastElementIndex1 = i;
    LastElementIndex2 = j;
    LastElementIndexCount = count;
    int64_t slot = -1;
    if (!ElementCacheBypass) {
        if (!d.elementCache || d.cacheGeneration != ScopeGenerations[level] ||
            d.cacheUb1 != d.ub1 || d.cacheUb2 != d.ub2)
            AllocateElementCache(level, d);
        if (d.elementCache) {
            slot = count == 1 ? i : i * (d.ub2 + 1) + j;
            if (Variable* cached = d.elementCache[slot])
                return cached;
        }
    }
    const Text key = ElementKey(UpperText(name), count, i, j);
    bool inserted = false;
    Variable& element = Scopes[level].variables.Insert(key, &inserted);
    if (inserted) {
        element.isString = d.isString;
        element.isInteger = d.isInteger;
    }
    if (slot >= 0)
        d.elementCache[slot] = &element;
    if (ElementCacheBypass)
        LastElementKeys.Insert(UpperText(name) + u"()") = key;
    return &element;
}

Text ParseIndexSuffix(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2) {
    int64_t i = 0, j = 0, count = 1;
    if (!ReadIndexes(name, ndims, ub1, ub2, i, j, count))
        return Text();
    LastElementIndex1 = i;
    LastElementIndex2 = j;
    LastElementIndexCount = count;
    return ElementKey(u"", count, i, j);
}

Variable* FindArrayElement(int64_t level, std::u16string_view name, int64_t index) {
    return FindVariableAt(level, ElementKey(name, 1, index, 0));
}

// ---- Whole arrays ----

int64_t ArrayDimCount = 1;
int64_t ArrayDim1Size = 0;
int64_t ArrayDim2Size = 1;
Text LastArrayArgument;

int IsWholeArrayArgument() {
    const int64_t mark = ParsePosition;
    SkipBlanks();
    int64_t start = 0;
    int result = 0;
    const int64_t length = ScanIdentifier(start);
    if (length > 0) {
        ParsePosition = start + length;
        result = AcceptToken("(") && AcceptToken(")") ? 1 : 0;
    }
    ParsePosition = mark;
    return result;
}

int LooksLikeArrayArgument() { return IsWholeArrayArgument(); }

Variable* ParseArrayArgument(int64_t& level) {
    SkipBlanks();
    const Text name = ParseIdentifier();
    if (name.empty()) {
        RaiseError(u"Array expected, e.g. a()");
        return nullptr;
    }
    if (!AcceptToken("(") || !AcceptToken(")")) {
        RaiseError(u"Array expected, e.g. " + name + u"()");
        return nullptr;
    }
    const Text key = name + u"()";
    const int64_t found = FindVariableScope(key);
    Variable* d = found < 0 ? nullptr : FindVariableAt(found, key);
    if (!d || d->ndims < 1) {
        RaiseError(u"Array " + name + u" is not declared (use DIM " + name + u"(n))");
        return nullptr;
    }
    level = found;
    LastArrayArgument = name;
    return d;
}

void SkipVariableOrArray() {
    if (IsWholeArrayArgument()) {
        ParseIdentifier();
        AcceptToken("(");
        AcceptToken(")");
        return;
    }
    ParseVariableRef();
}

int64_t ReadNumericArray(std::vector<double>& values) {
    int64_t level = 0;
    const Variable* d = ParseArrayArgument(level);
    if (!d)
        return -1;
    if (d->isString) {
        RaiseError(u"A numeric array is needed, not " + LastArrayArgument + u"()");
        return -1;
    }
    const int64_t count = ArrayElementCount(d->ndims, d->ub1, d->ub2);
    if (count > kMaxArrayReadElements) {
        Text message = u"Arrays of more than ";
        AppendInteger(message, kMaxArrayReadElements);
        RaiseError(message + u" elements can't be read whole (" + LastArrayArgument + u"())");
        return -1;
    }
    ArrayDimCount = d->ndims == 2 ? 2 : 1;
    ArrayDim1Size = d->ub1 - OptionBase + 1;
    ArrayDim2Size = d->ndims == 2 ? d->ub2 - OptionBase + 1 : 1;
    values.assign(size_t(count), 0.0);
    const Text name = LastArrayArgument;
    for (int64_t n = 0; n < count; ++n)
        if (const Variable* e = FindVariableAt(level, ArrayElementKey(name, d->ndims, d->ub1, n)))
            values[size_t(n)] = e->number;
    return count;
}

int ParseByteSource(std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (IsWholeArrayArgument()) {
        std::vector<double> values;
        if (ReadNumericArray(values) < 0)
            return 0;
        bytes.reserve(values.size());
        for (double x : values)
            bytes.push_back(uint8_t(RoundHalfEvenToInt64(x) & 255));
        return 2;
    }
    const Text text = EvaluateString();
    if (ErrorPending)
        return 0;
    bytes.reserve(text.size());
    for (char16_t c : text)
        bytes.push_back(uint8_t(c & 255));
    return 1;
}

void ReceiveIntoVariable(const std::vector<uint8_t>& bytes) {
    SkipBlanks();
    const int64_t mark = ParsePosition;
    int64_t start = 0;
    const int64_t length = ScanIdentifier(start);
    ParsePosition = mark;
    if (length == 0) {
        RaiseError(u"Variable expected for the received data");
        return;
    }
    if (IsWholeArrayArgument()) {
        const Text name = ParseIdentifier();
        AcceptToken("(");
        AcceptToken(")");
        const Text key = name + u"()";
        const int64_t level = FindVariableScope(key);
        const Variable* d = level < 0 ? nullptr : FindVariableAt(level, key);
        if (!d || d->ndims < 1) {
            RaiseError(u"Array " + name + u" is not declared");
            return;
        }
        if (d->ub1 - OptionBase + 1 < int64_t(bytes.size())) {
            RaiseError(u"Array " + name + u" is too small");
            return;
        }
        const bool isString = d->isString, isInteger = d->isInteger;
        const int64_t ndims = d->ndims;
        // A two-dimensional array takes the bytes down its first column, where two-index
        // access reaches them.
        for (size_t k = 0; k < bytes.size(); ++k) {
            const Text elementKey = ElementKey(name, ndims == 2 ? 2 : 1,
                                               OptionBase + int64_t(k), OptionBase);
            bool inserted = false;
            Variable& e = Scopes[level].variables.Insert(elementKey, &inserted);
            if (inserted) {
                e.isString = isString;
                e.isInteger = isInteger;
            }
            if (isString)
                e.text.assign(1, char16_t(bytes[k]));
            else
                e.number = bytes[k];
        }
        return;
    }
    Variable* v = ParseVariableRef();
    if (!v || ErrorPending)
        return;
    Value value;
    if (v->isString) {
        Text text;
        text.reserve(bytes.size());
        for (uint8_t b : bytes)
            text += char16_t(b);
        MoveStringValue(value, std::move(text));
    } else {
        InitValue(value, bytes.empty() ? 0.0 : double(bytes[0]));
    }
    AssignVariable(*v, value);
}

int64_t SplitLinesToArray(std::u16string_view text, std::vector<Text>& lines) {
    lines.assign(1, Text());
    if (text.empty())
        return 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lf = text.find(u'\n', pos);
        if (lf == std::u16string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, lf - pos));
        pos = lf + 1;
    }
    return int64_t(lines.size()) - 1;
}

Text LongStringText(int64_t level, std::u16string_view name) {
    const Variable* e = FindArrayElement(level, name, OptionBase);
    if (!e || !(e->number > 0))
        return Text();
    // The LONGSTRING statements keep the count and the text equal; a count the program
    // set larger than the text gives the text as it is.
    const double count = e->number;
    if (count >= double(e->text.size()))
        return e->text;
    return e->text.substr(0, size_t(count));
}

// ---- Deleting entries: REDIM, ERASE ----

uint64_t EntryDeletionCount = 0;

Variable* RefreshVariableRef(Variable* v, int64_t targetStart, uint64_t deletionsBefore) {
    if (EntryDeletionCount == deletionsBefore || ErrorPending)
        return v;
    const int64_t resume = ParsePosition;
    ParsePosition = targetStart;
    Variable* fresh = ParseVariableRef();
    ParsePosition = resume;
    return ErrorPending ? nullptr : fresh;
}

void DeleteScopeEntries(int64_t level, const std::vector<Text>& keys) {
    if (level < 0 || level > 64 || keys.empty())
        return;
    ++EntryDeletionCount;
    VariableMap& map = Scopes[level].variables;
    std::vector<const Variable*> gone;
    gone.reserve(keys.size());
    for (const Text& key : keys)
        if (const Variable* v = map.Find(key))
            gone.push_back(v);
    std::sort(gone.begin(), gone.end());
    for (int i = 0; i < ForStackCount; ++i) {
        if (std::binary_search(gone.begin(), gone.end(), ForStack[i].variable)) {
            ForStackCount = i;
            break;
        }
    }
    for (const Text& key : keys) {
        map.Erase(key);
        if (level == 0)
            PrescannedGlobals.erase(key); // a later DIM declares it anew, once
    }
    ReleaseScopeCaches(level);
}

namespace {

// The indexes of an element key's suffix after NAME + "(": "3)" or "2,5)".
bool KeyIndexes(std::u16string_view rest, int64_t& i, int64_t& j, int64_t& count) {
    auto number = [&](int64_t& out) {
        bool negative = false;
        if (!rest.empty() && rest[0] == u'-') {
            negative = true;
            rest.remove_prefix(1);
        }
        if (rest.empty() || !IsDigitChar(rest[0]))
            return false;
        int64_t n = 0;
        while (!rest.empty() && IsDigitChar(rest[0])) {
            if (n > (INT64_MAX - 9) / 10)
                return false;
            n = n * 10 + (rest[0] - u'0');
            rest.remove_prefix(1);
        }
        out = negative ? -n : n;
        return true;
    };
    count = 1;
    j = 0;
    if (!number(i))
        return false;
    if (!rest.empty() && rest[0] == u',') {
        rest.remove_prefix(1);
        count = 2;
        if (!number(j))
            return false;
    }
    return rest == u")";
}

bool StartsWithText(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

} // namespace

// REDIM [PRESERVE] name(b1 [, b2]) [, name(...) ...]
void CmdRedim(std::u16string_view text) {
    SetStatementText(text);
    const bool preserve = MatchKeyword("PRESERVE") != 0;
    for (;;) {
        const Text name = ParseIdentifier();
        if (name.empty() || !AcceptToken("(")) {
            RaiseError(u"Expected array(dimensions)");
            return;
        }
        int64_t count = 1, b1 = 0, b2 = 0;
        if (!ReadArrayBounds(count, b1, b2))
            return;
        const Text descriptorKey = name + u"()";
        const int64_t level = FindVariableScope(descriptorKey);
        Variable* d = level < 0 ? nullptr : FindVariableAt(level, descriptorKey);
        if (!d || d->ndims < 1) {
            RaiseError(u"Array " + name + u" is not declared (DIM it first)");
            return;
        }
        if (d->ndims != count) {
            RaiseError(u"REDIM cannot change the number of dimensions of " + name + u"()");
            return;
        }
        if (b1 < OptionBase || (count == 2 && b2 < OptionBase)) {
            RaiseError(u"Dimensions out of bounds");
            return;
        }
        if (preserve && count == 2 && b1 != d->ub1) {
            RaiseError(u"With PRESERVE only the last dimension can change");
            return;
        }
        if (!ArraySizeFits(name, count, b1, b2, d->isString))
            return;
        const Text prefix = name + u"(";
        std::vector<Text> doomed;
        Scopes[level].variables.ForEach([&](const Text& key, const Variable&) {
            if (!StartsWithText(key, prefix) || key == descriptorKey)
                return;
            int64_t i = 0, j = 0, n = 0;
            const bool parsed = KeyIndexes(std::u16string_view(key).substr(prefix.size()), i, j, n);
            if (!preserve || !parsed || i > b1 || (n == 2 && j > b2))
                doomed.push_back(key);
        });
        DeleteScopeEntries(level, doomed);
        ReleaseScopeCaches(level);
        d->ub1 = b1;
        d->ub2 = count == 2 ? b2 : 0;
        if (!AcceptToken(","))
            break;
    }
    ExpectEndOfStatement();
}

// ERASE name[()] [, ...]
void CmdErase(std::u16string_view text) {
    SetStatementText(text);
    for (;;) {
        const Text name = ParseIdentifier();
        if (name.empty()) {
            RaiseError(u"ERASE: variable name expected");
            return;
        }
        if (PeekNextCode() == u'(') {
            AcceptToken("(");
            if (!AcceptToken(")")) {
                RaiseError(u"ERASE takes whole arrays, e.g. dat()");
                return;
            }
        }
        const bool structure = FindVariableScope(name + u"{}") >= 0;
        const Text elementPrefix = name + u"(";
        const Text memberPrefix = name + u".";
        const Text marker = name + u"{}";
        bool found = false;
        for (int64_t level : {CallDepth, int64_t(0)}) {
            if (level < 0 || level > 64)
                continue;
            std::vector<Text> keys;
            Scopes[level].variables.ForEach([&](const Text& key, const Variable&) {
                if (key == name || StartsWithText(key, elementPrefix) ||
                    (structure && (key == marker || StartsWithText(key, memberPrefix))))
                    keys.push_back(key);
            });
            if (!keys.empty()) {
                DeleteScopeEntries(level, keys);
                VariablesListSignature.clear(); // the Variables view rebuilds its list
                found = true;
                break;
            }
            if (level == 0)
                break;
        }
        if (!found) {
            RaiseError(u"ERASE: cannot find " + name);
            return;
        }
        if (!AcceptToken(","))
            break;
    }
    ExpectEndOfStatement();
}

} // namespace tav
