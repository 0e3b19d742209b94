/*
 * Array elements live in one ArrayStore per array, hung on a descriptor variable whose key is the
 * name plus "()". A reference becomes a descriptor and a slot: the indexes are read, checked
 * against the descriptor's bounds, and ArrayStorage shapes the store to those bounds on first use
 * or after a change. Parsed and compiled references end in the same checks, while the whole-array
 * readers run over the slots through a view. Moving or deleting elements must also cut or redirect
 * the FOR stack and raise the shared counters, because references, compiled elements and pending
 * statements hold pointers into this storage.
 */
#include "interpreter/arrays.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_glue.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace tav {

// One number per scope level, renewed by ReleaseScopeCaches. Code that holds a descriptor while an
// index expression runs compares it before and after to learn whether the pointer may still be
// used.
int64_t ScopeGenerations[kScopeLevels];
int64_t CacheGenerationCounter = 0;
// While this is nonzero, NoteElementArray refuses direct access and ElementAfterIndexes records
// the key of each element it resolves in LastElementKeys.
int ElementCacheBypass = 0;
NameMap<Text> LastElementKeys;
// The indexes of the element resolved last, set only once they have passed the bounds check, so a
// failed reference leaves the earlier ones.
int64_t LastElementIndex1 = 0;
int64_t LastElementIndex2 = 0;
int64_t LastElementIndexCount = 0;

namespace {

// The longest int64_t takes 20 characters with its sign, so 24 are enough. to_chars writes no
// terminating zero, hence the loop up to r.ptr.
void AppendInteger(Text& t, int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    for (const char* p = buf; p < r.ptr; ++p)
        t += char16_t(*p);
}

// The lowest indexes a store of a descriptor takes: OPTION BASE, or lower when the store
// already holds elements from a lower one (they keep their slots).
void StoreBases(const ArrayStore* s, int64_t ndims, int64_t& base, int64_t& base2) {
    // A negative base marks a store that has not been shaped yet; its geometry says nothing and
    // OPTION BASE alone decides.
    const bool shaped = s && s->base >= 0;
    // Taking the lower base keeps slots still: a store made from index 0 stays at base 0 under
    // OPTION BASE 1, so element 1 remains in slot 1.
    base = shaped ? std::min(s->base, OptionBase) : OptionBase;
    base2 = ndims != 2 ? 0 : shaped && s->columns > 0 ? std::min(s->base2, OptionBase) : OptionBase;
}

// Shapes a store to the bounds ub1 (and ub2 for two dimensions), keeping each reached
// element at its indexes; false when the PC cannot give the slots (the store is then
// left as it was).
bool ShapeStore(ArrayStore& s, bool isString, int64_t ndims, int64_t ub1, int64_t ub2) {
    // Counted on entry, before slots can move, because NoteElementArray stores this count beside
    // raw pointers into the store.
    ++ArrayShapeChanges;
    int64_t base = 0, base2 = 0;
    StoreBases(&s, ndims, base, base2);
    // Both ends count: base 0 with bound 9 gives 10 rows. A bound below the base gives 0 rows
    // instead of a negative size.
    const int64_t rows = std::max<int64_t>(0, ub1 - base + 1);
    const int64_t columns = ndims == 2 ? std::max<int64_t>(0, ub2 - base2 + 1) : 1;
    const size_t slots = size_t(rows * columns);
    // Slots run down the first index, column after column, so only the row count fixes where an
    // element lies. Going from (3,2) to (3,5) at base 0 keeps 4 rows: element (1,2) stays in slot
    // 1 + 2 * 4 = 9 while the store grows from 12 to 24 slots.
    if (s.base >= 0 && s.base == base && s.base2 == base2 &&
        (ndims == 2 ? s.rows == rows : s.columns == 1)) {
        // Every kept element's slot stays the same (one dimension, or only the last one
        // changed): the store grows or shrinks where it lies, as REDIM PRESERVE in a loop
        // needs.
        if (!s.ResizeSlots(isString, slots))
            return false;
        // The geometry is written only after the resize has succeeded, so a failure leaves bounds
        // and slots in agreement.
        s.ub1 = ub1;
        s.ub2 = ndims == 2 ? ub2 : 0;
        s.rows = rows;
        s.columns = columns;
        return true;
    }
    // The new layout is built beside the old one. Both allocations are done before the first
    // string is moved out of s, because from then on the old store can no longer be kept.
    ArrayStore fresh;
    if (!fresh.AllocateMade(slots) ||
        !(isString ? fresh.strings.Allocate(slots) : fresh.numbers.Allocate(slots)))
        return false;
    fresh.base = base;
    fresh.base2 = base2;
    fresh.ub1 = ub1;
    fresh.ub2 = ndims == 2 ? ub2 : 0;
    fresh.rows = rows;
    fresh.columns = columns;
    if (s.base >= 0 && s.Slots() > 0) {
        // Only the reached elements are visited: an untouched page stays untouched.
        s.ForEachMade([&](int64_t from) {
            int64_t i = 0, j = 0;
            s.IndexesOf(from, i, j);
            // The slot number goes back to its indexes in the old geometry and forward to a slot
            // in the new one. A negative result means the indexes lie outside the new bounds, and
            // the element is dropped.
            const int64_t to = fresh.SlotOf(i, j);
            if (to < 0)
                return;
            // The reached mark has to travel with the value, since ForEachMade and the element
            // counts go by the marks.
            fresh.Mark(to);
            if (isString) {
                if (size_t(from) < s.strings.size())
                    fresh.strings[size_t(to)] = std::move(s.strings[size_t(from)]);
            } else if (size_t(from) < s.numbers.size()) {
                fresh.numbers[size_t(to)] = s.numbers[size_t(from)];
            }
        });
        // These texts are keyed by slot number, so each key needs the same translation as its
        // element; copied unchanged they would belong to other elements.
        for (auto& [slot, text] : s.numericTexts) {
            int64_t i = 0, j = 0;
            s.IndexesOf(slot, i, j);
            const int64_t to = fresh.SlotOf(i, j);
            if (to >= 0)
                fresh.numericTexts[to] = std::move(text);
        }
    }
    s = std::move(fresh);
    return true;
}

// After a store of d moved its elements to other slots (old geometry: its lowest indexes
// and rows): FOR loops whose variable is one of them follow it, and a loop whose element
// is gone ends with the loops inside it; statements holding an element find it again.
void FollowMovedElements(const Variable* d, const ArrayStore& s, int64_t oldBase,
                         int64_t oldBase2, int64_t oldRows) {
    // Raised even when no loop is affected: RefreshVariableRef compares this count to decide
    // whether a statement has to find its target again.
    ++EntryDeletionCount;
    for (int k = 0; k < ForStackCount; ++k) {
        VarRef& loop = ForStack[k].variable;
        if (loop.variable != d || loop.slot < 0)
            continue;
        // Undoes the column layout: with 4 old rows and lowest indexes 0, slot 6 is i = 6 % 4 = 2
        // and j = 6 / 4 = 1. In one dimension the rows equal the slots, so the division gives 0.
        // The test on oldRows keeps an empty store from dividing by zero.
        const int64_t i = oldRows > 0 ? loop.slot % oldRows + oldBase : oldBase;
        const int64_t j = oldRows > 0 ? loop.slot / oldRows + oldBase2 : oldBase2;
        loop.slot = s.SlotOf(i, j);
        // Cutting the stack at k removes this loop and those above it, which were opened inside
        // it.
        if (loop.slot < 0) {
            ForStackCount = k;
            break;
        }
    }
}

} // namespace

int64_t ArrayElementCount(int64_t ndims, int64_t ub1, int64_t ub2) {
    // A size of zero in either dimension gives a product of 0; the test below stops two negative
    // sizes from multiplying to a positive count. At OPTION BASE 0, bounds 3 and 2 give 4 * 3 =
    // 12.
    const int64_t size1 = ub1 - OptionBase + 1;
    const int64_t size2 = ndims == 2 ? ub2 - OptionBase + 1 : 1;
    if (size1 < 0 || size2 < 0)
        return 0;
    return size1 * size2;
}

// Builds the text form of one element, such as A(3) or A(2,5). j is written only when count is 2,
// so callers with one dimension may pass anything for it.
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

// Turns a flat position into a key, with the first index running fastest. At OPTION BASE 0 and ub1
// = 3, n = 6 gives 6 % 4 = 2 and 6 / 4 = 1, so NAME(2,1). An empty first dimension gives the
// lowest indexes, which avoids dividing by zero.
Text ArrayElementKey(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t n) {
    if (ndims == 2) {
        const int64_t size1 = ub1 - OptionBase + 1;
        if (size1 <= 0)
            return ElementKey(name, 2, OptionBase, OptionBase);
        return ElementKey(name, 2, n % size1 + OptionBase, n / size1 + OptionBase);
    }
    return ElementKey(name, 1, n + OptionBase, 0);
}

// ---- Element storage ----

bool StorageAvailable(int64_t bytes) {
    if (bytes <= 0)
        return true;
    if (bytes > (int64_t(1) << 40)) // no PC gives a terabyte: not worth asking
        return false;
    // The block is requested and given straight back, so a true result reserves nothing: it only
    // tells that one block of this size could be had at that moment.
    void* probe = std::malloc(size_t(bytes));
    if (!probe)
        return false;
    std::free(probe);
    return true;
}

// Gives the store in the shape the descriptor asks for, creating or reshaping it when needed.
// Callers change ub1 and ub2 first and let this catch up. The result is null only after an error
// has been raised, and a reshape ends the use of earlier pointers into the slots.
ArrayStore* ArrayStorage(Variable& d, std::u16string_view name) {
    ArrayStore* s = d.elements.get();
    // A store whose lowest index is below OPTION BASE still fits, since the extra slots in front
    // harm no index calculation; a higher one would leave elements without a slot.
    if (s && s->base >= 0 && s->base <= OptionBase && s->ub1 == d.ub1 &&
        (d.ndims == 2 ? s->ub2 == d.ub2 && s->base2 <= OptionBase : s->columns == 1))
        return s;
    // Each slot takes its value (8 bytes, a string's handle too) and its reached mark,
    // from the lowest index on; their pages are given as elements are first written.
    int64_t base = 0, base2 = 0;
    StoreBases(s, d.ndims, base, base2);
    const int64_t rows = std::max<int64_t>(0, d.ub1 - base + 1);
    const int64_t columns = d.ndims == 2 ? std::max<int64_t>(0, d.ub2 - base2 + 1) : 1;
    // Each factor is tested before the product, so two huge bounds are refused without being
    // multiplied.
    const bool fits = rows <= kMaxArraySlots && columns <= kMaxArraySlots &&
                      rows * columns <= kMaxArraySlots;
    // The old geometry is copied now because ShapeStore overwrites it, and FollowMovedElements
    // needs it to read the slot numbers held by FOR loops.
    const int64_t oldBase = s ? s->base : -1, oldBase2 = s ? s->base2 : 0;
    const int64_t oldRows = s ? s->rows : 0;
    // An array over the limit gets no store at all, and both failures share the one error below.
    ArrayStore* made = fits ? &d.elements.Make() : nullptr;
    if (!made || !ShapeStore(*made, d.isString, d.ndims, d.ub1, d.ub2)) {
        RaiseError(name.empty() ? Text(u"Not enough memory for an array")
                                : u"Not enough memory for " + UpperText(name) + u"()");
        return nullptr;
    }
    // One dimension's slots move only with its lowest index; two dimensions' with the rows.
    if (oldBase >= 0 && (made->base != oldBase || made->base2 != oldBase2 ||
                         (d.ndims == 2 && made->rows != oldRows)))
        FollowMovedElements(&d, *made, oldBase, oldBase2, oldRows);
    return made;
}

// Checks against the descriptor's bounds, not the store's, as the store may be older or start
// lower. Out-of-range indexes give an empty reference without an error. Even with made false the
// store can be created or reshaped here; only the reached mark is left out.
VarRef ArrayElementAt(Variable& d, int64_t i, int64_t j, bool made) {
    if (i < OptionBase || i > d.ub1 ||
        (d.ndims == 2 ? j < OptionBase || j > d.ub2 : j != 0))
        return {};
    ArrayStore* s = ArrayStorage(d);
    if (!s)
        return {};
    const int64_t slot = s->SlotOf(i, j);
    if (slot < 0)
        return {};
    if (made)
        s->Mark(slot);
    return VarRef(&d, slot);
}

// n counts from 0 down the first index, then on to the next column, the same order as
// ArrayElementKey and ViewArray. A negative n ends as an index below OPTION BASE and gives an
// empty reference.
VarRef ArrayElementFlat(Variable& d, int64_t n, bool made) {
    if (d.ndims == 2) {
        const int64_t size1 = d.ub1 - OptionBase + 1;
        if (size1 <= 0)
            return {};
        return ArrayElementAt(d, n % size1 + OptionBase, n / size1 + OptionBase, made);
    }
    return ArrayElementAt(d, n + OptionBase, 0, made);
}

void SlotIndexes(const ArrayStore& s, int64_t slot, int64_t& i, int64_t& j) {
    s.IndexesOf(slot, i, j);
}

bool IsElementKey(std::u16string_view key) {
    if (key.size() < 3 || key.back() != u')')
        return false;
    const size_t open = key.rfind(u'(');
    // At least one character is needed before the bracket and one inside it: A(1) has open = 1 and
    // 3 < 4, so it passes, while the descriptor key A() gives 3 < 3 and does not.
    return open != std::u16string_view::npos && open > 0 && open + 2 < key.size();
}

namespace {

// The indexes of an element key's suffix after NAME + "(": "3)" or "2,5)".
bool KeyIndexes(std::u16string_view rest, int64_t& i, int64_t& j, int64_t& count) {
    // Reads one whole number, with an optional minus, off the front of rest. False when no digit
    // follows or the number is too large.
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
            // Tested before multiplying, so that n * 10 + 9 still fits in 64 bits.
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
    // Nothing may follow the bracket, so "2,5)" is accepted with count 2 and "2,5,1)" is refused.
    return rest == u")";
}

} // namespace

// Looks a key up in exactly one level, without falling back to the globals. An element key is
// split into its descriptor and indexes; other keys go straight to the map.
VarRef FindRefAt(int64_t level, std::u16string_view key, bool made) {
    if (level < 0 || level >= kScopeLevels)
        return {};
    VariableMap& map = Scopes[level].variables;
    if (!IsElementKey(key))
        return VarRef(map.Find(key));
    const size_t open = key.rfind(u'(');
    int64_t i = 0, j = 0, count = 1;
    // Brackets that do not hold plain whole numbers make the key an ordinary entry name, looked up
    // as it stands.
    if (!KeyIndexes(key.substr(open + 1), i, j, count))
        return VarRef(map.Find(key));
    Text descriptorKey(key.substr(0, open));
    descriptorKey += u"()";
    Variable* d = map.Find(descriptorKey);
    if (!d || d->ndims != count)
        return {};
    return ArrayElementAt(*d, i, j, made);
}

// Looks without changing anything: unlike ArrayElementAt it neither creates nor reshapes a store
// nor marks an element. A descriptor returned with an empty element means that the indexes are in
// bounds but no usable slot exists yet.
Variable* PeekElementAt(int64_t level, std::u16string_view key, VarRef& element) {
    element = {};
    if (level < 0 || level >= kScopeLevels || !IsElementKey(key))
        return nullptr;
    const size_t open = key.rfind(u'(');
    int64_t i = 0, j = 0, count = 1;
    if (!KeyIndexes(key.substr(open + 1), i, j, count))
        return nullptr;
    const std::u16string_view name = key.substr(0, open);
    // Name and "()" are passed separately, with a hash over both, so no joined key text has to be
    // built for the lookup.
    Variable* d = Scopes[level].variables.Find(name, u"()", NameHash(name, u"()"));
    if (!d || d->ndims != count || i < OptionBase || i > d->ub1 ||
        (count == 2 && (j < OptionBase || j > d->ub2)))
        return nullptr;
    const ArrayStore* s = d->elements.get();
    const int64_t slot = s ? s->SlotOf(i, count == 2 ? j : 0) : -1;
    // The array exists and the indexes fit, so the descriptor is still returned; the caller can
    // tell this from a wrong key, which gives null.
    if (slot < 0)
        return d;
    // A storage not yet shaped to new bounds keeps only its reached elements when it is.
    const bool shaped = s->base <= OptionBase && s->ub1 == d->ub1 &&
                        (count == 2 ? s->ub2 == d->ub2 && s->base2 <= OptionBase : s->columns == 1);
    if (slot < s->Slots() && (shaped || s->made[size_t(slot)]))
        element = VarRef(d, slot);
    return d;
}

// Passes on each entry of the map and, after an array's descriptor, its reached elements under
// keys built for them. The element given to fn is a scratch Variable overwritten for the next one,
// so fn must copy what it wants to keep.
void ForEachEntry(const VariableMap& map,
                  const std::function<void(const Text& key, const Variable& entry)>& fn) {
    map.ForEach([&](const Text& key, const Variable& v) {
        fn(key, v);
        const ArrayStore* s = v.ndims > 0 ? v.elements.get() : nullptr;
        if (!s)
            return;
        // Drops the closing "()" of the descriptor's key, leaving the bare name for ElementKey.
        const std::u16string_view name(key.data(), key.size() - 2);
        Variable element;
        element.isString = v.isString;
        element.isInteger = v.isInteger;
        s->ForEachMade([&](int64_t slot) {
            int64_t i = 0, j = 0;
            SlotIndexes(*s, slot, i, j);
            // VarRef takes a pointer to a variable that may be written; the cast only serves
            // reading here.
            const VarRef ref(const_cast<Variable*>(&v), slot);
            element.number = ref.Number();
            element.integer = v.isInteger ? ref.Integer() : 0;
            element.text.assign(ref.Str());
            fn(ElementKey(name, v.ndims == 2 ? 2 : 1, i, j), element);
        });
    });
}

int64_t MadeElementCount(const Variable& d) {
    const ArrayStore* s = d.elements.get();
    if (!s)
        return 0;
    return s->MadeCount();
}

// A descriptor counts as an entry itself, and its reached elements are added: a map holding X and
// an array with 3 reached elements gives 2 + 3 = 5.
int64_t EntryCount(const VariableMap& map) {
    int64_t count = int64_t(map.Size());
    map.ForEach([&](const Text&, const Variable& v) {
        if (v.ndims > 0)
            count += MadeElementCount(v);
    });
    return count;
}

void ReleaseScopeCaches(int64_t level) {
    if (level < 0 || level > 64)
        return;
    // The new number comes from one counter shared by all levels, so a generation handed out here
    // is not given to another level or repeated later.
    ScopeGenerations[level] = ++CacheGenerationCounter;
}

namespace {

// The indexes checked against the descriptor's dimension count and bounds.
bool CheckIndexes(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2, int64_t i,
                  int64_t j, int64_t count) {
    // The count comes first, because j and ub2 mean something only for two dimensions.
    if (count != ndims) {
        Text message = u"Array " + UpperText(name) + u" has ";
        AppendInteger(message, ndims);
        RaiseError(message + u" dimension(s)");
        return false;
    }
    // Both bounds are inclusive: OPTION BASE 0 and ub1 = 3 allow 0 to 3.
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
    // The check runs only after a successful read, so a reading error is not followed by a second
    // one about indexes that were not obtained.
    return ReadArrayBounds(count, i, j) && CheckIndexes(name, ndims, ub1, ub2, i, j, count);
}

void RaiseNotDeclared(std::u16string_view name) {
    const Text upper = UpperText(name);
    RaiseError(u"Array " + upper + u" is not declared (use DIM " + upper + u"(n))");
}

} // namespace

// Searches the running call's scope, then the globals, so a local array hides a global one of the
// same name. The scopes of outer calls are not searched. level becomes -1 when nothing is found.
Variable* FindArrayDescriptor(std::u16string_view name, int64_t& level) {
    const uint64_t hash = NameHash(name, u"()");
    if (CallDepth > 0)
        if (Variable* d = Scopes[CallDepth].variables.Find(name, u"()", hash)) {
            level = CallDepth;
            return d;
        }
    if (Variable* d = Scopes[0].variables.Find(name, u"()", hash)) {
        level = 0;
        return d;
    }
    level = -1;
    return nullptr;
}

namespace {

// The element (i [, j]) of a descriptor whose indexes have been read, checked as an
// element written in the text is checked; none after an error.
VarRef ElementAfterIndexes(std::u16string_view name, Variable& d, int64_t i, int64_t j,
                           int64_t count) {
    if (!CheckIndexes(name, d.ndims, d.ub1, d.ub2, i, j, count))
        return {};
    LastElementIndex1 = i;
    LastElementIndex2 = j;
    LastElementIndexCount = count;
    ArrayStore* s = ArrayStorage(d, name);
    if (!s)
        return {};
    const int64_t slot = s->SlotOf(i, count == 2 ? j : 0);
    // A reference written in a program marks its element as reached even if it is only read. The
    // slot needs no test, as the indexes were just checked and the store has been shaped to the
    // same bounds.
    s->Mark(slot);
    if (ElementCacheBypass) {
        const Text upper = UpperText(name);
        LastElementKeys.Insert(upper + u"()") = ElementKey(upper, count, i, j);
    }
    return VarRef(&d, slot);
}

// After the indexes: an index called a FUNCTION that erased, re-dimensioned or cleared
// variables of the descriptor's scope, so the descriptor is looked up again.
Variable* DescriptorAfterIndexes(std::u16string_view name, Variable* d, int64_t level,
                                 int64_t generation) {
    // An unchanged generation means the descriptor was not deleted or re-dimensioned meanwhile,
    // which spares a second lookup for ordinary indexes.
    if (ScopeGenerations[level] == generation)
        return d;
    int64_t now = -1;
    d = FindArrayDescriptor(name, now);
    // The level must be the same as well: if a local array was erased while the indexes ran, a
    // global one of that name must not silently take its place.
    if (!d || now != level) {
        RaiseNotDeclared(name);
        return nullptr;
    }
    return d;
}

} // namespace

// Resolves NAME(i [, j]) from the statement text at the parse position. An empty reference follows
// an error, except that an undeclared name which belongs to a structure is handed to
// StructureArrayMember.
VarRef ParseArrayElement(std::u16string_view name, double (*readIndex)()) {
    int64_t level = -1;
    Variable* descriptor = FindArrayDescriptor(name, level);
    if (!descriptor) {
        if (IsStructureName(name)) // NAME(i).member of a structure array
            return StructureArrayMember(Text(name));
        RaiseNotDeclared(name);
        return {};
    }
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return {};
    }
    // A FUNCTION in the indexes runs its own statements and puts this one's text back,
    // perhaps in another buffer: a name taken from the text is found again by position.
    const char16_t* text = StatementText.data();
    const bool inText = name.data() >= text && name.data() < text + StatementText.size();
    const size_t nameAt = inText ? size_t(name.data() - text) : 0;
    // Taken before the indexes are read, since reading them may run program code that changes this
    // scope.
    const int64_t generation = ScopeGenerations[level];
    int64_t i = 0, j = 0, count = 1;
    const bool read = ReadArrayBounds(count, i, j, readIndex);
    // This comes before the name is used again, because the lookup and the error messages below
    // would otherwise read from the old buffer.
    if (inText && StatementText.data() != text)
        name = std::u16string_view(StatementText).substr(nameAt, name.size());
    if (!read)
        return {};
    descriptor = DescriptorAfterIndexes(name, descriptor, level, generation);
    if (!descriptor)
        return {};
    return ElementAfterIndexes(name, *descriptor, i, j, count);
}

CompiledElement MakeCompiledElement(std::u16string_view name, const int32_t* indexes, int count) {
    CompiledElement e;
    e.name = UpperText(name);
    e.count = count;
    // Two indexes at most are stored, but count keeps the number written, so that CheckIndexes can
    // still report a wrong number of dimensions.
    for (int k = 0; k < count && k < 2; ++k)
        e.indexes[k] = indexes[k];
    return e;
}

bool FindElementDescriptor(CompiledElement& e) {
    e.descriptor = FindArrayDescriptor(e.name, e.level);
    // The level key and the name map's change count are stored with the pointer as a record of the
    // state in which it was found.
    e.levelKey = RunningLevelKey;
    e.changes = NameMapChanges;
    if (!e.descriptor) {
        RaiseNotDeclared(e.name);
        return false;
    }
    return true;
}

// Records raw pointers, spans and row count so that a compiled element can reach its slot
// directly. It does so only while store and descriptor agree exactly; anything else leaves the
// element without a level key for this route.
void NoteElementArray(CompiledElement& e, const Variable* found) {
    Variable* d = e.descriptor;
    ArrayStore* s = d ? d->elements.get() : nullptr;
    // Refused are a missing store, a descriptor other than the one found, active key recording, a
    // wrong number of indexes, a store starting at another base, and outdated bounds or slot
    // counts, as each would make the plain slot calculation wrong.
    if (!s || d != found || ElementCacheBypass || d->ndims != e.count || s->base != OptionBase ||
        s->ub1 != d->ub1 || (e.count == 2 ? s->ub2 != d->ub2 : s->columns != 1) ||
        s->Slots() != s->rows * s->columns ||
        (!d->isString && s->Slots() != int64_t(s->numbers.size()))) {
        e.leafLevelKey = kNoLevelKey;
        return;
    }
    // The number of valid indexes: OPTION BASE 1 with bound 10 gives 10, and a bound below the
    // base gives 0, so that no index fits.
    const auto span = [](int64_t ub) { return ub < OptionBase ? 0 : uint64_t(ub - OptionBase + 1); };
    e.lowest[0] = OptionBase;
    e.span[0] = span(d->ub1);
    // With one dimension the second index gets lowest 0 and span 1, so only j = 0 fits and the
    // same calculation serves both cases.
    e.lowest[1] = e.count == 2 ? OptionBase : 0;
    e.span[1] = e.count == 2 ? span(d->ub2) : 1;
    e.rows = s->rows;
    // String arrays get null here, since their values are not in the number slots. These pointers
    // hold only as long as the store keeps its shape, which is why the shape count is stored
    // below.
    e.numbers = d->isString ? nullptr : s->numbers.data();
    e.made = s->made.data();
    e.madeBlocks = s->madeBlocks.data();
    e.integers = d->isInteger;
    e.shape = ArrayShapeChanges;
}

// The checked way for a compiled element whose indexes are already evaluated: the descriptor is
// confirmed first, then bounds, storage and marking run as for a parsed one.
VarRef FinishElementChecked(const CompiledElement& e, ElementAccess& a) {
    Variable* d = DescriptorAfterIndexes(e.name, a.descriptor, a.level, a.generation);
    if (!d)
        return {};
    return ElementAfterIndexes(e.name, *d, a.index[0], a.index[1], e.count);
}

Text ParseIndexSuffix(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2) {
    int64_t i = 0, j = 0, count = 1;
    if (!ReadIndexes(name, ndims, ub1, ub2, i, j, count))
        return Text();
    LastElementIndex1 = i;
    LastElementIndex2 = j;
    LastElementIndexCount = count;
    // With an empty name only the suffix remains, such as "(2,5)". An empty text therefore means
    // that an error was raised.
    return ElementKey(u"", count, i, j);
}

// Finds an element of a one-dimensional array only if it was reached before; the lookup itself
// leaves the mark unset.
VarRef FindArrayElement(int64_t level, std::u16string_view name, int64_t index) {
    if (level < 0 || level >= kScopeLevels)
        return {};
    Text key(name);
    key += u"()";
    Variable* d = Scopes[level].variables.Find(key);
    if (!d || d->ndims != 1)
        return {};
    // This call may create the store, so d->elements is read after it, not before.
    const VarRef e = ArrayElementAt(*d, index, 0, false);
    const ArrayStore* s = d->elements.get();
    return e && s->made[size_t(e.slot)] ? e : VarRef();
}

// ---- Whole arrays ----

int64_t ArrayDimCount = 1;
// The sizes, not the bounds, of the array ViewNumericArray last took with setShape. One dimension
// gives a second size of 1, so the product is the element count in both cases.
int64_t ArrayDim1Size = 0;
int64_t ArrayDim2Size = 1;
Text LastArrayArgument;

// Looks ahead for NAME() and puts the parse position back, so the caller can still parse it. It
// tests only the form: whether the array is declared is left to the code that parses it.
int IsWholeArrayArgument() {
    const int64_t mark = ParsePosition;
    SkipBlanks();
    int64_t start = 0;
    int result = 0;
    const int64_t length = ScanIdentifier(start);
    // A FUNCTION's name with empty brackets is a call, also when an array has that name.
    if (length > 0 &&
        !FunctionNames.Find(std::u16string_view(StatementText).substr(size_t(start - 1), size_t(length)))) {
        ParsePosition = start + length;
        result = AcceptToken("(") && AcceptToken(")") ? 1 : 0;
    }
    ParsePosition = mark;
    return result;
}

int LooksLikeArrayArgument() { return IsWholeArrayArgument(); }

// Consumes NAME() and returns its descriptor. level and LastArrayArgument are set only on success;
// after null an error has been raised.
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
    // The whole-array form is tested first, because ParseVariableRef is meant for a single
    // reference.
    if (IsWholeArrayArgument()) {
        ParseIdentifier();
        AcceptToken("(");
        AcceptToken(")");
        return;
    }
    ParseVariableRef();
}

bool ViewNumericArray(NumericArrayView& view, bool setShape) {
    view = NumericArrayView();
    int64_t level = 0;
    Variable* d = ParseArrayArgument(level);
    if (!d)
        return false;
    // Refused before the shape is published, so a string array leaves the ArrayDim values as they
    // were.
    if (d->isString) {
        RaiseError(u"A numeric array is needed, not " + LastArrayArgument + u"()");
        return false;
    }
    if (setShape) {
        ArrayDimCount = d->ndims == 2 ? 2 : 1;
        ArrayDim1Size = d->ub1 - OptionBase + 1;
        ArrayDim2Size = d->ndims == 2 ? d->ub2 - OptionBase + 1 : 1;
    }
    return ViewArray(*d, LastArrayArgument, view);
}

// The view points into the store and copies nothing, so it must not be used after the array has
// been reshaped or erased. An array without elements gives true with no store set, and its count
// still tells how many zeros to read.
bool ViewArray(Variable& d, std::u16string_view name, NumericArrayView& view) {
    view = NumericArrayView();
    view.isInteger = d.isInteger;
    view.count = ArrayElementCount(d.ndims, d.ub1, d.ub2);
    view.size1 = std::max<int64_t>(0, d.ub1 - OptionBase + 1);
    if (view.count == 0 || !d.elements)
        return true; // nothing reached yet: every element reads 0
    const ArrayStore* s = ArrayStorage(d, name);
    if (!s)
        return false;
    // Flat order runs down the first index from OPTION BASE, column after column; the
    // store may hold slots for indexes below it (an element keeps its slot).
    view.store = s;
    view.stride = s->rows;
    // The slot of the first element in flat order. For a store from base 0 used under OPTION BASE
    // 1 with bounds 3 and 2, there are 4 rows, so it is 1 + 1 * 4 = 5, the slot of (1,1).
    view.first = (OptionBase - s->base) + (d.ndims == 2 ? (OptionBase - s->base2) * s->rows : 0);
    return true;
}

namespace {

// integers, when given, gets an integer array's elements exactly as well (it is left
// empty for a float array).
template <typename T>
int64_t ReadArrayAs(std::vector<T>& values, std::vector<int64_t>* integers = nullptr) {
    NumericArrayView view;
    // -1 means that an error was raised, which keeps it apart from 0 for an array with no
    // elements.
    if (!ViewNumericArray(view))
        return -1;
    const int64_t count = view.count;
    // Any array DIM allows is read whole, when the PC has room for the copy.
    const int64_t copyBytes =
        count * int64_t(sizeof(T) + (integers && view.isInteger ? sizeof(int64_t) : 0));
    // Room is tested for both copies together: 1000 integer elements read as doubles with exact
    // integers need 1000 * (8 + 8) = 16000 bytes.
    if (count > kMaxArraySlots || !StorageAvailable(copyBytes)) {
        RaiseError(u"Not enough memory to read " + LastArrayArgument + u"() whole");
        return -1;
    }
    // Filled with zeros first, because runs without storage are skipped below and have to read as
    // 0.
    values.assign(size_t(count), T(0));
    if (integers) {
        integers->clear();
        if (view.isInteger)
            integers->assign(size_t(count), 0);
    }
    const bool isInteger = view.isInteger;
    view.ForEachRun([&](int64_t k, const double* raw, int64_t n) {
        if (!raw)
            return; // zeros already
        T* out = values.data() + k;
        for (int64_t q = 0; q < n; ++q) {
            if constexpr (std::is_same_v<T, double>)
                out[q] = SlotNumber(raw[q], isInteger);
            else
                out[q] = SlotInteger(raw[q], isInteger);
        }
        // An integer array keeps the 64 bits of each integer in its double-sized slot, so they are
        // copied as bytes. Converting through double would lose digits above 2^53:
        // 9007199254740993 would become 9007199254740992.
        if (integers && isInteger)
            std::memcpy(integers->data() + k, raw, size_t(n) * sizeof(int64_t));
    });
    return count;
}

} // namespace

int64_t ReadNumericArray(std::vector<double>& values) { return ReadArrayAs(values); }

int64_t ReadNumericArray(std::vector<double>& values, std::vector<int64_t>& integers) {
    return ReadArrayAs(values, &integers);
}

int64_t ReadIntegerArray(std::vector<int64_t>& values) { return ReadArrayAs(values); }

// Returns 2 for bytes taken from a whole array, 1 for a string and 0 after an error. bytes is
// emptied first, so nothing from an earlier call remains.
int ParseByteSource(std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (IsWholeArrayArgument()) {
        NumericArrayView view;
        if (!ViewNumericArray(view))
            return 0;
        if (view.count > kMaxArraySlots || !StorageAvailable(view.count)) {
            RaiseError(u"Not enough memory to read " + LastArrayArgument + u"() whole");
            return 0;
        }
        // Each element's byte straight from its slot; an integer's low byte exactly.
        bytes.assign(size_t(view.count), 0);
        const bool isInteger = view.isInteger;
        view.ForEachRun([&](int64_t k, const double* raw, int64_t n) {
            if (!raw)
                return;
            // Masking keeps the low eight bits: 300 gives 44 and -1 gives 255. Floats are first
            // rounded half to even, so 2.5 gives 2.
            for (int64_t q = 0; q < n; ++q)
                bytes[size_t(k + q)] =
                    uint8_t((isInteger ? std::bit_cast<int64_t>(raw[q])
                                       : RoundHalfEvenToInt64(raw[q])) & 255);
        });
        return 2;
    }
    const Text text = EvaluateString();
    if (ErrorPending)
        return 0;
    bytes.reserve(text.size());
    // Each character gives one byte, its low eight bits, so codes above 255 lose their upper part.
    for (char16_t c : text)
        bytes.push_back(uint8_t(c & 255));
    return 1;
}

// Takes its target from the statement text: a whole array gets one element per byte, a string all
// bytes as characters, and a number only the first byte.
void ReceiveIntoVariable(const std::vector<uint8_t>& bytes) {
    SkipBlanks();
    const int64_t mark = ParsePosition;
    int64_t start = 0;
    const int64_t length = ScanIdentifier(start);
    // The scan only proves that a name is present; the position goes back so that the parsing
    // below starts at it.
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
        Variable* d = level < 0 ? nullptr : FindVariableAt(level, key);
        if (!d || d->ndims < 1) {
            RaiseError(u"Array " + name + u" is not declared");
            return;
        }
        // Tested before the first element is written, so an array that is too small keeps its
        // contents. At OPTION BASE 0, five bytes need a bound of at least 4.
        if (d->ub1 - OptionBase + 1 < int64_t(bytes.size())) {
            RaiseError(u"Array " + name + u" is too small");
            return;
        }
        // A two-dimensional array takes the bytes down its first column, where two-index
        // access reaches them.
        const int64_t column = d->ndims == 2 ? OptionBase : 0;
        for (size_t k = 0; k < bytes.size(); ++k) {
            const VarRef e = ArrayElementAt(*d, OptionBase + int64_t(k), column, true);
            if (!e)
                continue;
            // A string array receives one character per element, a numeric one the byte's value
            // from 0 to 255.
            const char16_t c = char16_t(bytes[k]);
            if (d->isString)
                e.SetStr(std::u16string_view(&c, 1));
            else
                e.SetNumber(bytes[k]);
        }
        return;
    }
    const VarRef v = ParseVariableRef();
    if (!v || ErrorPending)
        return;
    Value value;
    if (v.IsString()) {
        Text text;
        text.reserve(bytes.size());
        for (uint8_t b : bytes)
            text += char16_t(b);
        MoveStringValue(value, std::move(text));
    } else {
        // When nothing was received the number becomes 0 rather than keeping its old value.
        InitValue(value, bytes.empty() ? 0.0 : double(bytes[0]));
    }
    AssignVariable(v, value);
}

int64_t SplitLinesToArray(std::u16string_view text, std::vector<Text>& lines) {
    // Entry 0 is an empty placeholder, so the lines count from 1 and the result is both their
    // number and the last index.
    lines.assign(1, Text());
    if (text.empty())
        return 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // A line feed ends a line and does not open another: "a\nb\n" gives 2 lines, while
        // "a\n\nb" gives 3 with the middle one empty. A carriage return stays in its line.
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

// Reads a string kept in a numeric array: the element at OPTION BASE holds the length as its
// number and the characters as its text.
Text LongStringText(int64_t level, std::u16string_view name) {
    const VarRef e = FindArrayElement(level, name, OptionBase);
    // Written as a negated comparison so that a NaN count also gives an empty text, along with
    // zero and negative ones.
    if (!e || !(e.Number() > 0))
        return Text();
    // The LONGSTRING statements keep the count and the text equal; a count the program
    // set larger than the text gives the text as it is.
    const double count = e.Number();
    const std::u16string_view text = e.Str();
    // Compared as doubles before the conversion, so size_t only receives a count smaller than the
    // text's length. A fraction is cut off: 3.7 gives 3 characters.
    if (count >= double(text.size()))
        return Text(text);
    return Text(text.substr(0, size_t(count)));
}

// ---- Deleting entries: REDIM, ERASE ----

uint64_t EntryDeletionCount = 0;

// For a statement that took its target before evaluating something that may delete entries. If the
// deletion count has moved, v may point at a variable that is gone, so the target is parsed anew
// from its place in the text, its indexes included, and the position is put back.
VarRef RefreshVariableRef(VarRef v, int64_t targetStart, uint64_t deletionsBefore) {
    if (EntryDeletionCount == deletionsBefore || ErrorPending)
        return v;
    const int64_t resume = ParsePosition;
    ParsePosition = targetStart;
    const VarRef fresh = ParseVariableRef();
    ParsePosition = resume;
    return ErrorPending ? VarRef() : fresh;
}

// Removes entries of one level in a fixed order: collect their addresses, cut the FOR loops that
// use them, then erase. After erasing, the addresses could no longer be found by key.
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
    // Sorted for the binary search below; the addresses are only compared, not followed. A loop
    // over an array element holds the descriptor's address, so deleting the array ends that loop
    // too.
    std::sort(gone.begin(), gone.end());
    for (int i = 0; i < ForStackCount; ++i) {
        if (std::binary_search(gone.begin(), gone.end(), ForStack[i].variable.variable)) {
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

bool StartsWithText(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

} // namespace

// REDIM [PRESERVE] name(b1 [, b2]) [, name(...) ...]
void CmdRedim(std::u16string_view text) {
    // Arrays are handled one by one, so those before a failing entry in the list keep their new
    // bounds.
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
        // Elements lie column after column, so a new last bound adds or removes whole columns,
        // while a new first bound would change the row count and move every later column.
        if (preserve && count == 2 && b1 != d->ub1) {
            RaiseError(u"With PRESERVE only the last dimension can change");
            return;
        }
        // Tested before anything changes, so a size that does not fit leaves the old values and
        // bounds in place.
        if (!ArraySizeFits(name, count, b1, b2))
            return;
        // Every REDIM may move or drop elements: statements holding one find it again.
        ++EntryDeletionCount;
        const int64_t ub2 = count == 2 ? b2 : 0;
        if (!preserve) {
            d->elements.reset(); // every value is gone
        } else if (d->elements) {
            // ArrayStorage shapes the store to the bounds in the descriptor, so the new ones have
            // to be set before the call and the old ones kept for undoing it.
            const int64_t oldUb1 = d->ub1, oldUb2 = d->ub2;
            d->ub1 = b1;
            d->ub2 = ub2;
            if (!ArrayStorage(*d, name)) { // the kept elements stay at their indexes
                d->ub1 = oldUb1;           // or, without room for them, where they were
                d->ub2 = oldUb2;
                return;
            }
        }
        // The kept elements keep their slots (or were followed to new ones when the store
        // moved them): a loop whose slot is past the new count has lost its element.
        const int64_t slots = preserve && d->elements ? d->elements->Slots() : 0;
        // The outermost loop that lost its element decides where the stack is cut. Without
        // PRESERVE every element is gone, so any loop on this array ends.
        for (int i = 0; i < ForStackCount; ++i) {
            const VarRef& loop = ForStack[i].variable;
            if (loop.variable == d && (!preserve || loop.slot >= slots)) {
                ForStackCount = i; // a FOR whose element is gone ends with the loops inside it
                break;
            }
        }
        // An element whose index expression ran this REDIM then looks its descriptor up again
        // instead of relying on checks made earlier.
        ReleaseScopeCaches(level);
        d->ub1 = b1;
        d->ub2 = ub2;
        // Bounds can change here without ShapeStore being called, for instance when no store
        // exists, so the change is counted here as well.
        ++ArrayShapeChanges;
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
        // The brackets are optional but must be empty; a single element cannot be erased.
        if (PeekNextCode() == u'(') {
            AcceptToken("(");
            if (!AcceptToken(")")) {
                RaiseError(u"ERASE takes whole arrays, e.g. dat()");
                return;
            }
        }
        // An entry NAME{} marks a structure. Only then are keys starting with "NAME." taken too,
        // so that erasing an ordinary variable leaves names that merely begin that way alone.
        const bool structure = FindVariableScope(name + u"{}") >= 0;
        const Text elementPrefix = name + u"(";
        const Text memberPrefix = name + u".";
        const Text marker = name + u"{}";
        bool found = false;
        // The running call's level is searched before the globals and the search stops at the
        // first match, so erasing a local name leaves a global one of the same name in place.
        for (int64_t level : {CallDepth, int64_t(0)}) {
            if (level < 0 || level > 64)
                continue;
            // Keys are collected first and deleted afterwards, so the map is not changed while it
            // is being walked.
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
            // Outside a call both levels in the list are 0, and this avoids searching the globals
            // twice.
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
