// Arrays: element keys, bounds, OPTION BASE, and element storage. An array is a
// descriptor NAME() in a scope map whose storage holds every element by index from
// OPTION BASE (numbers 8 bytes each, strings as compact strings), in zero-filled memory
// the system gives page by page as elements are first written, so an element read or
// write costs its index evaluation, the bounds tests and one slot access, and a big
// array costs memory only where the program has been.
#pragma once
#include "core/rounding.h"
#include "core/value.h"
#include "interpreter/variables.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tav {

// Element watch of the debugger: while set, element access records the last element
// key reached of each array under NAME().
extern int ElementCacheBypass;
extern NameMap<Text> LastElementKeys;

// Indexes of the last element parsed (LastElementIndexCount 1 or 2).
extern int64_t LastElementIndex1;
extern int64_t LastElementIndex2;
extern int64_t LastElementIndexCount;

// (ub1 - OptionBase + 1) x (ub2 - OptionBase + 1 for two dimensions); 0 when negative.
int64_t ArrayElementCount(int64_t ndims, int64_t ub1, int64_t ub2);
// Key of flat index n, first index fastest: NAME(i) or NAME(i,j).
Text ArrayElementKey(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t n);
// NAME + "(" + i [+ "," + j] + ")".
Text ElementKey(std::u16string_view name, int64_t count, int64_t i, int64_t j);

// ---- Element storage ----

// Whether the PC can give that many bytes now (asked of the allocator without keeping
// them), so a request too big is refused with an error instead of ending the program.
bool StorageAvailable(int64_t bytes);
// The descriptor's storage shaped to its bounds: made on first use, and when the bounds
// changed since, the elements kept at their indexes. nullptr when the array is larger
// than kMaxArraySlots or the PC cannot give its storage: then "Not enough memory for
// NAME()" is raised (name given) or "Not enough memory for an array".
ArrayStore* ArrayStorage(Variable& descriptor, std::u16string_view name = {});
// The element (i, j) of a descriptor (j = 0 for one dimension), or none when the
// indexes lie outside OPTION BASE..ub1, OPTION BASE..ub2. made marks it as reached.
VarRef ArrayElementAt(Variable& descriptor, int64_t i, int64_t j, bool made);
// The element of flat index n (first index fastest, from OptionBase).
VarRef ArrayElementFlat(Variable& descriptor, int64_t n, bool made);
// The indexes of a slot.
void SlotIndexes(const ArrayStore& store, int64_t slot, int64_t& i, int64_t& j);
// True when key has the shape of an element key: NAME(...) but not NAME().
bool IsElementKey(std::u16string_view key);
// What a key names at a level: a scalar or structure entry, or (NAME(i) / NAME(i,j)) an
// element of the array NAME() there. An element outside the array's bounds, or of an
// array the level lacks, is none; made marks a found element as reached.
VarRef FindRefAt(int64_t level, std::u16string_view key, bool made);
// An element key NAME(i) or NAME(i,j) read at a level as the debugger reads it, changing
// nothing (no storage made or reshaped, no element marked reached): the array's
// descriptor when the level has NAME() with as many dimensions and the indexes lie within
// OPTION BASE and its bounds, else nullptr. element gets the element while the storage
// holds it, else none: an element never stored holds 0 or "".
Variable* PeekElementAt(int64_t level, std::u16string_view key, VarRef& element);
// Visits every entry of a scope map as the views and MEMORY see them: scalars,
// descriptors and structure entries, and under its key NAME(i) or NAME(i,j) each element
// a program has reached (a stand-in record holding its type and value).
void ForEachEntry(const VariableMap& map,
                  const std::function<void(const Text& key, const Variable& entry)>& fn);
// The number of elements a program has reached in an array.
int64_t MadeElementCount(const Variable& descriptor);
// The entries ForEachEntry visits.
int64_t EntryCount(const VariableMap& map);

// Entered with the cursor before the "(" after an array name; reads the indexes (each
// with readIndex when given, else EvaluateNumber) and gives the element, or none after
// an error.
VarRef ParseArrayElement(std::u16string_view name, double (*readIndex)() = nullptr);

// ---- Elements of compiled expressions and assignments ----
// An element NAME(i [, j]) whose text has been read once: the array's name and where its
// descriptor was found, remembered until a scope map gains or loses an entry or the
// call level or the routine running there changes (see LookupHolds). Its indexes are evaluated by the caller between StartElement and
// FinishElement, which together do what ParseArrayElement does, with its errors.
struct CompiledExpression; // see compiled_expression.h
// An operand of a noted index of two leaves: a numeric scalar, or (variable nullptr) a
// constant as it was written, not rounded.
struct NotedOperand {
    const Variable* variable = nullptr;
    double number = 0;
    int64_t integer = 0;
    bool isInteger = false;
};
struct CompiledElement {
    Text name;          // upper case, suffix included
    int32_t indexes[2] = {-1, -1}; // the compiled indexes (nodes or expressions)
    int32_t count = 1;  // 1 or 2 indexes
    bool integers = false; // the array holds integers (noted with the leaves, below)
    Variable* descriptor = nullptr;
    int64_t level = -1;
    uint64_t levelKey = kNoLevelKey; // RunningLevelKey when found
    uint64_t changes = 0;
    // An assigned element's index expressions and value, found on its first run (they
    // live as long as the assignment).
    CompiledExpression* compiled[3] = {};
    // Indexes that are leaves, noted when the element was last found the whole way: per
    // index a numeric scalar, or (nullptr) a constant already rounded. They and the
    // descriptor hold while no scope map has changed and the call level and its routine
    // are the same.
    Variable* leafVariables[2] = {};
    int64_t leafConstants[2] = {};
    // An index that is instead a leaf, + - or *, and a leaf (J + 1, I - 1, N - I, 2 * K):
    // its operator (0 for a lone leaf) and its two operands (its leaf variable nullptr).
    char indexOps[2] = {0, 0};
    NotedOperand operands[2][2];
    uint64_t leafChanges = 0;
    uint64_t leafLevelKey = kNoLevelKey; // kNoLevelKey: nothing noted
    // The array as it stood when the leaves were noted, which holds while
    // ArrayShapeChanges is shape: per index its lowest value and the count of values
    // (one value, 0, for the absent second index), the rows of the storage, where its
    // numbers (nullptr for strings) and reached marks lie (and integers, above).
    int64_t lowest[2] = {0, 0};
    uint64_t span[2] = {0, 1};
    int64_t rows = 0;
    double* numbers = nullptr;
    uint8_t* made = nullptr;
    uint8_t* madeBlocks = nullptr;
    uint64_t shape = 0;
};
struct ElementAccess {
    Variable* descriptor = nullptr;
    int64_t level = 0;
    int64_t generation = 0;
    int64_t index[2] = {0, 0};
};
CompiledElement MakeCompiledElement(std::u16string_view name, const int32_t* indexes, int count);
// The descriptor looked up again; false after "not declared".
bool FindElementDescriptor(CompiledElement& e);
// The descriptor, before the indexes are evaluated; false after "not declared".
[[gnu::always_inline]] inline bool StartElement(CompiledElement& e, ElementAccess& a) {
    if ((!LookupHolds(e.levelKey, e.changes) || !e.descriptor) &&
        !FindElementDescriptor(e))
        return false;
    a.descriptor = e.descriptor;
    a.level = e.level;
    a.generation = ScopeGenerations[e.level];
    return true;
}
// An index as the text path rounds it (a whole number is itself).
[[gnu::always_inline]] inline int64_t RoundIndex(double x) {
    if (x >= -1e15 && x <= 1e15) {
        const int64_t whole = int64_t(x);
        if (double(whole) == x)
            return whole;
    }
    return RoundToInt64(x);
}
// Index k of the element evaluated to index; false after "Expected a number".
inline bool TakeElementIndex(ElementAccess& a, int k, const Value& index) {
    if (index.type == ValueString)
        return ExpectNumber(index) != 0;
    a.index[k] = RoundIndex(index.number);
    return true;
}
// FinishElement's every case, with its errors.
VarRef FinishElementChecked(const CompiledElement& e, ElementAccess& a);
// The element (i, j) of descriptor d in the usual case: the indexes in bounds, the
// storage already shaped, no element watch; marked as reached, with the indexes noted as
// the last ones parsed. None when the usual case does not hold.
[[gnu::always_inline]] inline VarRef UsualElement(Variable* d, int64_t count, int64_t i,
                                                  int64_t j) {
    ArrayStore* s = d->elements.get();
    if (s && !ElementCacheBypass && d->ndims == count && i >= OptionBase && i <= d->ub1 &&
        s->ub1 == d->ub1 && s->base == OptionBase &&
        (count == 1 ? s->columns == 1
                    : j >= OptionBase && j <= d->ub2 && s->ub2 == d->ub2)) {
        LastElementIndex1 = i;
        LastElementIndex2 = j;
        LastElementIndexCount = count;
        const int64_t slot = count == 1 ? i - OptionBase : i - OptionBase + (j - OptionBase) * s->rows;
        s->Mark(slot);
        return VarRef(d, slot);
    }
    return {};
}
// The element once its indexes are in, or none after an error. The usual case first:
// nothing re-dimensioned or erased, the indexes in bounds, the storage already shaped,
// no element watch.
[[gnu::always_inline]] inline VarRef FinishElement(const CompiledElement& e, ElementAccess& a) {
    if (ScopeGenerations[a.level] == a.generation)
        if (const VarRef ref = UsualElement(a.descriptor, e.count, a.index[0], a.index[1]))
            return ref;
    return FinishElementChecked(e, a);
}
// An operand of a noted index as the replay reads it, a float in x or an integer in i and
// x; false for a name that holds a string now.
[[gnu::always_inline]] inline bool NotedOperandNumber(const NotedOperand& o, double& x, int64_t& i,
                                                      bool& isInteger) {
    const Variable* v = o.variable;
    if (!v) {
        x = o.number;
        i = o.integer;
        isInteger = o.isInteger;
        return true;
    }
    if (v->isString)
        return false;
    x = v->number;
    i = v->integer;
    isInteger = v->isInteger;
    return true;
}
// Index k of an element from its two noted operands, combined as the replay combines
// them: two integers wrap around in two's complement, any other two as floats, rounded.
[[gnu::always_inline]] inline bool NotedIndexOfTwo(const CompiledElement& e, int k,
                                                   int64_t& index) {
    double a, b;
    int64_t ia, ib;
    bool aInteger, bInteger;
    if (!NotedOperandNumber(e.operands[k][0], a, ia, aInteger) ||
        !NotedOperandNumber(e.operands[k][1], b, ib, bInteger))
        return false;
    const char op = e.indexOps[k];
    if (aInteger && bInteger) {
        const uint64_t x = uint64_t(ia), y = uint64_t(ib);
        index = int64_t(op == '+' ? x + y : op == '-' ? x - y : x * y);
        return true;
    }
    index = RoundIndex(op == '+' ? a + b : op == '-' ? a - b : a * b);
    return true;
}
// Index k of an element from its noted leaf, or its two; false when the whole path must
// read it. An integer is taken as it is: it differs from the rounding of the text path
// only far outside any array's bounds, where the whole path decides.
[[gnu::always_inline]] inline bool NotedIndex(const CompiledElement& e, int k, int64_t& index) {
    const Variable* v = e.leafVariables[k];
    if (!v) { // a constant, or two operands
        if (e.indexOps[k])
            return NotedIndexOfTwo(e, k, index);
        index = e.leafConstants[k];
        return true;
    }
    if (v->isString)
        return false;
    index = v->isInteger ? v->integer : RoundIndex(v->number);
    return true;
}
// After an element of array found was found the whole way with its indexes noted: notes
// the array as it stands for NotedSlot, or drops the noted leaves when it is not a usual
// one (or not the descriptor noted).
void NoteElementArray(CompiledElement& e, const Variable* found);
// The slot of the element from its noted leaf indexes when they hold, the array is as
// noted and the indexes are in its bounds (reading them runs nothing, so nothing can
// have changed since its descriptor was found): marked as reached, with the indexes
// noted as the last ones parsed. False when the whole path must be taken, which gives
// the same element or the error.
template <int count>
[[gnu::always_inline]] inline bool NotedSlotOf(const CompiledElement& e, int64_t& slot) {
    if (!LookupHolds(e.leafLevelKey, e.leafChanges))
        return false;
    if (e.shape != ArrayShapeChanges)
        return false;
    int64_t i, j = 0;
    if (!NotedIndex(e, 0, i) || (count == 2 && !NotedIndex(e, 1, j)))
        return false;
    const int64_t a = i - e.lowest[0], b = j - e.lowest[1];
    if (uint64_t(a) >= e.span[0] || (count == 2 && uint64_t(b) >= e.span[1]))
        return false;
    LastElementIndex1 = i;
    LastElementIndex2 = j;
    LastElementIndexCount = count;
    slot = count == 2 ? a + b * e.rows : a;
    e.made[slot] = true;
    e.madeBlocks[slot >> ArrayStore::kMadeBlockBits] = 1;
    return true;
}
[[gnu::always_inline]] inline bool NotedSlot(const CompiledElement& e, int64_t& slot) {
    return e.count == 2 ? NotedSlotOf<2>(e, slot) : NotedSlotOf<1>(e, slot);
}
// The element from its noted leaf indexes (see NotedSlot); none when the whole path must
// be taken.
[[gnu::always_inline]] inline VarRef NotedElement(const CompiledElement& e) {
    int64_t slot;
    if (!NotedSlot(e, slot))
        return {};
    return VarRef(e.descriptor, slot);
}
// The descriptor NAME() visible from the running level (its own, then the globals) and
// its level; nullptr when there is none.
Variable* FindArrayDescriptor(std::u16string_view name, int64_t& level);
// After an opening bracket already read: the indexes and ")" checked against those
// bounds as ParseArrayElement checks them; "(i)" or "(i,j)", or "" after an error.
Text ParseIndexSuffix(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2);
// The element NAME(index) of that level as written (no bounds test, no OPTION BASE
// added); none when the array or the element is missing.
VarRef FindArrayElement(int64_t level, std::u16string_view name, int64_t index);

// Starts a new generation of the level (see ScopeGenerations).
void ReleaseScopeCaches(int64_t level);

// ---- Whole arrays handed to statements (an argument written NAME()) ----

// Shape of the last array read by ReadNumericArray, and the name of the last array
// taken whole (for messages).
extern int64_t ArrayDimCount;  // 1 or 2
extern int64_t ArrayDim1Size;  // ub1 - OptionBase + 1
extern int64_t ArrayDim2Size;  // ub2 - OptionBase + 1, or 1 for one dimension
extern Text LastArrayArgument;

// POLYGON draws at most this many points.
constexpr int64_t kMaxArrayReadElements = 4000000;

// 1 when a name followed by "(" and ")" stands at the cursor and that name is no user
// FUNCTION (NAME() is then a call); the cursor stays put.
int IsWholeArrayArgument();
int LooksLikeArrayArgument();
// NAME() at the cursor: the descriptor (current level, then the globals) and its level.
Variable* ParseArrayArgument(int64_t& level);
// Reads and drops a whole array NAME() or a variable reference.
void SkipVariableOrArray();
// A whole numeric array read where it lies, in flat order: runs of its slots, the blocks
// where no element was ever reached given as zeros without being read, so reading a big
// array costs what it holds.
struct NumericArrayView {
    const ArrayStore* store = nullptr; // nullptr: every element reads 0
    bool isInteger = false; // the slots hold the integers' bits
    int64_t count = 0;      // elements
    int64_t size1 = 0;      // elements of the first dimension, each column one run of slots
    int64_t first = 0;      // the slot of flat element 0
    int64_t stride = 0;     // slots from one column's first to the next's

    // fn(k, raw, n) for the flat elements k .. k + n - 1, in order, of from .. from +
    // length - 1 (to the end when length < 0): raw points at their slots, or is nullptr
    // when all n read 0.
    template <typename Fn> void ForEachRun(Fn&& fn, int64_t from = 0, int64_t length = -1) const {
        const int64_t end = length < 0 ? count : std::min(count, from + length);
        if (from >= end)
            return;
        if (!store || size1 <= 0) {
            fn(from, static_cast<const double*>(nullptr), end - from);
            return;
        }
        const double* numbers = store->numbers.data();
        const uint8_t* blocks = store->madeBlocks.data();
        constexpr int bits = ArrayStore::kMadeBlockBits;
        int64_t zeros = -1; // where the run of zeros not yet given began
        for (int64_t k = from; k < end;) {
            const int64_t column = k / size1, i = k - column * size1;
            const int64_t slot = first + column * stride + i;
            const int64_t n = std::min({size1 - i, end - k, (((slot >> bits) + 1) << bits) - slot});
            if (!blocks[slot >> bits]) {
                if (zeros < 0)
                    zeros = k;
            } else {
                if (zeros >= 0)
                    fn(zeros, static_cast<const double*>(nullptr), k - zeros);
                zeros = -1;
                fn(k, numbers + slot, n);
            }
            k += n;
        }
        if (zeros >= 0)
            fn(zeros, static_cast<const double*>(nullptr), end - zeros);
    }
};
// A slot of a numeric array as a float, or exactly as an integer (an integer array's
// slots hold the integers' bits; a float is rounded half away from zero, saturating).
inline double SlotNumber(double raw, bool isInteger) {
    return isInteger ? double(std::bit_cast<int64_t>(raw)) : raw;
}
inline int64_t SlotInteger(double raw, bool isInteger) {
    return isInteger ? std::bit_cast<int64_t>(raw) : RoundToInt64(raw);
}
// NAME() at the cursor as a numeric array to read in place; false after an error. With
// setShape, ArrayDimCount, ArrayDim1Size and ArrayDim2Size are set as ReadNumericArray
// sets them. The view holds until the next statement changes an array.
bool ViewNumericArray(NumericArrayView& view, bool setShape = true);
// The same of a numeric array's descriptor (name for the out-of-memory message).
bool ViewArray(Variable& descriptor, std::u16string_view name, NumericArrayView& view);
// A whole numeric array into values (flat order, a missing element 0): its element
// count, or -1 after an error. Sets ArrayDimCount, ArrayDim1Size and ArrayDim2Size.
int64_t ReadNumericArray(std::vector<double>& values);
// The same, and for an integer array its elements exactly in integers too (emptied for a
// float array), so a caller that wants integers exact reads the array once.
int64_t ReadNumericArray(std::vector<double>& values, std::vector<int64_t>& integers);
// The same as 64-bit integers: an integer array's exactly, a float array's rounded half
// away from zero.
int64_t ReadIntegerArray(std::vector<int64_t>& values);
// The bytes of a whole numeric array (2) or of a string expression (1); 0 after an error.
int ParseByteSource(std::vector<uint8_t>& bytes);
// Stores received bytes into the array, string or number named at the cursor.
void ReceiveIntoVariable(const std::vector<uint8_t>& bytes);
// The LF-separated pieces of text in lines[1..n] (lines[0] unused); gives n.
int64_t SplitLinesToArray(std::u16string_view text, std::vector<Text>& lines);
// The text of the long string NAME() of that level: its first element holds the
// characters in its text and their count in its number.
Text LongStringText(int64_t level, std::u16string_view name);

// ---- Statements ----
// REDIM [PRESERVE] name(b1 [, b2]) [, name(...) ...]
void CmdRedim(std::u16string_view text);
// ERASE name[()] [, ...]
void CmdErase(std::u16string_view text);
// Deletes these entries of a level and releases the level's caches. A FOR loop whose
// variable is among them is dropped (with the loops inside it), so no NEXT can reach
// a deleted variable: it finds no FOR instead.
void DeleteScopeEntries(int64_t level, const std::vector<Text>& keys);
// Counts the deletions of scope entries and the re-dimensioning of arrays (ERASE,
// REDIM, CLEAR).
extern uint64_t EntryDeletionCount;
// A FUNCTION called inside a statement's expressions (or a command typed while it is
// paused) may ERASE or REDIM the very variable the statement holds. A statement that
// keeps a variable across expressions calls this after them: when entries were
// deleted or arrays re-dimensioned meanwhile, the reference written at targetStart is
// read again (none after an error); otherwise v is still good.
VarRef RefreshVariableRef(VarRef v, int64_t targetStart, uint64_t deletionsBefore);

} // namespace tav
