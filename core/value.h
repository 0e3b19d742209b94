// The records every level of the interpreter passes around: a Value (the result of an
// expression), a Variable (one entry of a scope) and a Scope (the variables of one
// call level).
#pragma once
#include "core/name_map.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "core/text.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tav {

constexpr int64_t ValueNumber = 0;  // a 64-bit float
constexpr int64_t ValueString = 1;
constexpr int64_t ValueInteger = 2; // a signed 64-bit integer, exact

struct Value {
    int64_t type = ValueNumber; // ValueNumber, ValueString or ValueInteger
    // The number; for an integer, the integer as a float (exact below 2^53), so code
    // that wants any number reads it here. 0 for a string.
    double number = 0;
    int64_t integer = 0;        // the integer of ValueInteger (else 0)
    Text text;                  // the string; "" for a number
    Text refName;  // by-reference argument: the caller's variable key ("" = by value)
    int64_t refScope = 0; // scope level of that variable

    bool IsString() const { return type == ValueString; }
    bool IsNumber() const { return type != ValueString; } // a float or an integer
    bool IsInteger() const { return type == ValueInteger; }
};

// A string held in one heap block, its length first and its code units after it: the
// size of a pointer, and no block at all for the empty string. String array elements
// are kept this way, so a big string array costs little more than its characters.
class CompactText {
  public:
    CompactText() = default;
    CompactText(const CompactText& other) { Assign(other.View()); }
    CompactText(CompactText&& other) noexcept : block(other.block) { other.block = nullptr; }
    CompactText& operator=(const CompactText& other) {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        std::swap(block, other.block);
        return *this;
    }
    ~CompactText() { delete[] block; }

    std::u16string_view View() const {
        if (!block)
            return {};
        const size_t length = size_t(block[0]) | size_t(block[1]) << 16;
        return std::u16string_view(block + 2, length);
    }
    size_t Size() const { return block ? (size_t(block[0]) | size_t(block[1]) << 16) : 0; }
    void Assign(std::u16string_view text) {
        if (text.empty()) {
            delete[] block;
            block = nullptr;
            return;
        }
        if (block && Size() == text.size()) {
            std::copy(text.begin(), text.end(), block + 2);
            return;
        }
        char16_t* fresh = new char16_t[text.size() + 2];
        fresh[0] = char16_t(text.size() & 0xFFFF);
        fresh[1] = char16_t((text.size() >> 16) & 0xFFFF);
        std::copy(text.begin(), text.end(), fresh + 2);
        delete[] block;
        block = fresh;
    }

  private:
    char16_t* block = nullptr;
};

// Blocks of zero-filled memory that can grow and shrink in place. A large block is
// pages of its own, which the system gives as they are first written and which grow by
// remapping (no copy, no page touched); a small one comes from the heap with room to
// grow, doubling. Every byte from used to the block's capacity is zero. Each gives false
// (and changes nothing) when the PC cannot give the room.
struct ZeroBlock {
    void* bytes = nullptr;
    size_t capacity = 0; // bytes
    bool mapped = false; // pages of its own, else from the heap
};
// A block of n zero bytes in place of b (whose contents are gone).
bool ZeroBlockAllocate(ZeroBlock& b, size_t n);
// The first min(used, n) bytes kept, zero from there on; used is what b holds now.
bool ZeroBlockResize(ZeroBlock& b, size_t used, size_t n);
void ZeroBlockFree(ZeroBlock& b);

// Zero-filled slots whose memory the system gives page by page as they are first
// written, so a big array costs memory only where the program has been; they grow and
// shrink in place (see ZeroBlock). T must be valid as all zero bits and is never
// constructed or destroyed here; the owner releases what its slots hold.
template <typename T> class ZeroSlots {
  public:
    ZeroSlots() = default;
    ZeroSlots(const ZeroSlots&) = delete;
    ZeroSlots& operator=(const ZeroSlots&) = delete;
    ZeroSlots(ZeroSlots&& other) noexcept : block(other.block), count(other.count) {
        other.block = ZeroBlock();
        other.count = 0;
    }
    ZeroSlots& operator=(ZeroSlots&& other) noexcept {
        std::swap(block, other.block);
        std::swap(count, other.count);
        return *this;
    }
    ~ZeroSlots() { ZeroBlockFree(block); }

    // n zero slots in place of these; false (and none) when the PC cannot give them.
    bool Allocate(size_t n) {
        count = 0;
        if (n > SIZE_MAX / sizeof(T) || !ZeroBlockAllocate(block, n * sizeof(T)))
            return false;
        count = n;
        return true;
    }
    // n slots, the first ones kept and the rest zero; false (and unchanged) when the PC
    // cannot give them.
    bool Resize(size_t n) {
        if (n > SIZE_MAX / sizeof(T) || !ZeroBlockResize(block, count * sizeof(T), n * sizeof(T)))
            return false;
        count = n;
        return true;
    }
    void Release() {
        ZeroBlockFree(block);
        count = 0;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T* data() { return static_cast<T*>(block.bytes); }
    const T* data() const { return static_cast<const T*>(block.bytes); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }

  private:
    ZeroBlock block;
    size_t count = 0;
};

// The elements of one array, stored by index (an integer array keeps the 64 bits of
// each integer in its slot of numbers, read and written through VarRef): slot
// (i - base) + (j - base2) x rows for element (i, j), so the first index runs fastest.
// base is OPTION BASE when the store was shaped, or the lowest it has been since: an
// element keeps its slot whatever OPTION BASE says later. An element that was never read or written reads
// as 0 or "", and its mark in made stays clear (its number slot 0, its string empty):
// MEMORY, the variables views and VAR SAVE count only the elements a program has
// reached, and copying, re-shaping and freeing visit only those.
struct ArrayStore {
    int64_t base = -1;   // the lowest first index it holds (-1 unshaped)
    int64_t base2 = 0;   // the lowest second index (0 for one dimension)
    int64_t ub1 = 0;     // the bounds it was shaped to
    int64_t ub2 = 0;
    int64_t rows = 0;    // ub1 - base + 1 (0 when negative)
    int64_t columns = 0; // ub2 - base2 + 1 (1 for one dimension)
    ZeroSlots<double> numbers;      // a numeric array's values
    ZeroSlots<CompactText> strings; // a string array's values
    ZeroSlots<uint8_t> made; // 1 for an element reached (a byte, for the hot paths)
    // 1 for each block of kMadeBlock slots where an element was reached, so a walk over
    // the reached elements reads only those blocks of made: reading a page never
    // written may cost a page as well.
    static constexpr int kMadeBlockBits = 12;
    ZeroSlots<uint8_t> madeBlocks;
    // Text held by elements of a numeric array (a long string keeps its characters in
    // its first element): slot -> text, rarely more than one entry.
    std::unordered_map<int64_t, Text> numericTexts;

    ArrayStore() = default;
    ArrayStore(const ArrayStore& other) { CopyFrom(other); }
    ArrayStore& operator=(const ArrayStore& other) {
        if (this != &other) {
            ReleaseStrings();
            CopyFrom(other);
        }
        return *this;
    }
    ArrayStore(ArrayStore&&) noexcept = default;
    ArrayStore& operator=(ArrayStore&& other) noexcept {
        ReleaseStrings();
        base = other.base;
        base2 = other.base2;
        ub1 = other.ub1;
        ub2 = other.ub2;
        rows = other.rows;
        columns = other.columns;
        numbers = std::move(other.numbers);
        strings = std::move(other.strings);
        made = std::move(other.made);
        madeBlocks = std::move(other.madeBlocks);
        numericTexts = std::move(other.numericTexts);
        return *this;
    }
    ~ArrayStore() { ReleaseStrings(); }

    int64_t Slots() const { return int64_t(made.size()); }
    // Marks a slot as reached.
    void Mark(int64_t slot) {
        made[size_t(slot)] = 1;
        madeBlocks[size_t(slot) >> kMadeBlockBits] = 1;
    }
    // Slots and their blocks for n elements; false (and none) when the PC cannot give them.
    bool AllocateMade(size_t n) {
        if (made.Allocate(n) && madeBlocks.Allocate((n + (size_t(1) << kMadeBlockBits) - 1) >>
                                                    kMadeBlockBits))
            return true;
        made.Release();
        madeBlocks.Release();
        return false;
    }
    // The slot of element (i, j) (j = 0 for one dimension) when the store has one, else -1.
    int64_t SlotOf(int64_t i, int64_t j) const {
        const int64_t a = i - base, b = j - base2;
        if (a < 0 || a >= rows || b < 0 || b >= columns)
            return -1;
        return a + b * rows;
    }
    void IndexesOf(int64_t slot, int64_t& i, int64_t& j) const {
        i = rows > 0 ? slot % rows + base : base;
        j = rows > 0 ? slot / rows + base2 : base2;
    }
    // Calls fn(slot) for each reached slot from first on in order, skipping unreached
    // ones a word at a time (untouched pages read as zero and stay unmade).
    template <typename Fn> void ForEachMade(Fn&& fn, size_t first = 0) const {
        const uint8_t* m = made.data();
        const size_t n = made.size();
        for (size_t b = first >> kMadeBlockBits; b < madeBlocks.size(); ++b) {
            if (!madeBlocks[b])
                continue;
            const size_t end = std::min(n, (b + 1) << kMadeBlockBits);
            size_t k = std::max(first, b << kMadeBlockBits);
            for (; k + 8 <= end; k += 8) {
                uint64_t word;
                std::memcpy(&word, m + k, 8);
                if (!word)
                    continue;
                for (size_t q = k; q < k + 8; ++q)
                    if (m[q])
                        fn(int64_t(q));
            }
            for (; k < end; ++k)
                if (m[k])
                    fn(int64_t(k));
        }
    }
    // n slots in place of these, each slot below n kept where it is and those from n on
    // dropped (their texts released), so a store grows or shrinks without copying; false
    // (and unchanged) when the PC cannot give the room.
    bool ResizeSlots(bool isString, size_t n) {
        const size_t old = made.size();
        if (n < old) {
            if (isString)
                ForEachMade([&](int64_t slot) { strings[size_t(slot)].Assign({}); }, n);
            for (auto it = numericTexts.begin(); it != numericTexts.end();)
                it = it->first >= int64_t(n) ? numericTexts.erase(it) : std::next(it);
        }
        const size_t blocks = (n + (size_t(1) << kMadeBlockBits) - 1) >> kMadeBlockBits;
        const size_t oldBlocks = madeBlocks.size();
        // Cutting never fails, so a failed growth is undone by cutting back.
        if (!(isString ? strings.Resize(n) : numbers.Resize(n)))
            return false;
        if (!made.Resize(n) || !madeBlocks.Resize(blocks)) {
            made.Resize(std::min(old, made.size()));
            madeBlocks.Resize(std::min(oldBlocks, madeBlocks.size()));
            isString ? strings.Resize(old) : numbers.Resize(old);
            return false;
        }
        return true;
    }
    int64_t MadeCount() const {
        int64_t count = 0;
        ForEachMade([&](int64_t) { ++count; });
        return count;
    }

  private:
    [[gnu::noinline]] void ReleaseStrings() {
        if (strings.empty())
            return;
        ForEachMade([&](int64_t slot) {
            if (size_t(slot) < strings.size())
                strings[size_t(slot)].Assign({});
        });
    }
    [[gnu::noinline]] void CopyFrom(const ArrayStore& other) {
        base = other.base;
        base2 = other.base2;
        ub1 = other.ub1;
        ub2 = other.ub2;
        rows = other.rows;
        columns = other.columns;
        numericTexts = other.numericTexts;
        // Without room for the copy it holds nothing (every element reads 0 or "").
        if (!AllocateMade(other.made.size()) ||
            !numbers.Allocate(other.numbers.size()) ||
            !strings.Allocate(other.strings.size())) {
            made.Release();
            madeBlocks.Release();
            numbers.Release();
            strings.Release();
            base = -1; // shaped again at its next use
            return;
        }
        other.ForEachMade([&](int64_t slot) {
            const size_t k = size_t(slot);
            Mark(slot);
            if (k < numbers.size())
                numbers[k] = other.numbers[k];
            if (k < strings.size())
                strings[k].Assign(other.strings[k].View());
        });
    }
};

// Counts the changes of arrays: a storage made, re-shaped, handed on or freed, an array's
// bounds set, OPTION BASE or the element watch changed. What was noted of an array (its
// bounds, where its numbers lie) holds while the count is the same.
inline uint64_t ArrayShapeChanges = 0;

// Owns an array descriptor's storage; copying a descriptor copies its elements, as
// copying a scope copies every entry.
class ArrayStorePtr {
  public:
    ArrayStorePtr() = default;
    ArrayStorePtr(const ArrayStorePtr& other)
        : store(other.store ? std::make_unique<ArrayStore>(*other.store) : nullptr) {}
    ArrayStorePtr(ArrayStorePtr&& other) noexcept : store(std::move(other.store)) {
        if (store)
            ++ArrayShapeChanges;
    }
    ~ArrayStorePtr() {
        if (store)
            ++ArrayShapeChanges;
    }
    ArrayStorePtr& operator=(const ArrayStorePtr& other) {
        if (this != &other) {
            store = other.store ? std::make_unique<ArrayStore>(*other.store) : nullptr;
            ++ArrayShapeChanges;
        }
        return *this;
    }
    ArrayStorePtr& operator=(ArrayStorePtr&& other) noexcept {
        store = std::move(other.store);
        ++ArrayShapeChanges;
        return *this;
    }

    ArrayStore* get() const { return store.get(); }
    ArrayStore* operator->() const { return store.get(); }
    explicit operator bool() const { return store != nullptr; }
    void reset() {
        store.reset();
        ++ArrayShapeChanges;
    }
    ArrayStore& Make() {
        if (!store) {
            store = std::make_unique<ArrayStore>();
            ++ArrayShapeChanges;
        }
        return *store;
    }

  private:
    std::unique_ptr<ArrayStore> store;
};

// One scalar, array descriptor or structure entry of a scope map. Made zero-filled by
// the map; its address stays valid until it is erased. An array's elements live in its
// descriptor's storage, not in the map.
struct Variable {
    bool isString = false;
    bool isInteger = false; // holds a signed 64-bit integer (in integer, and in number as a float)
    bool isConstant = false;
    double number = 0; // numeric value (an integer variable's as a float)
    int64_t integer = 0; // an integer variable's value
    Text text;         // string value; a structure marker's TYPE name
    int64_t ndims = 0; // 0 scalar; 1 or 2 for an array descriptor
    int64_t ub1 = 0;
    int64_t ub2 = 0; // 0 for one dimension
    ArrayStorePtr elements; // an array descriptor's elements (made on first use)
};

// What a statement reads or writes: a scalar (or structure entry), or one element of
// an array (its descriptor and slot). Valid as long as the record it names: a
// statement that evaluates expressions after taking one checks RefreshVariableRef.
struct VarRef {
    Variable* variable = nullptr; // the scalar, or the element's array descriptor
    int64_t slot = -1;            // the element's slot; -1 for a scalar

    VarRef() = default;
    VarRef(Variable* v) : variable(v) {} // a scalar (nullptr: none)
    VarRef(Variable* descriptor, int64_t elementSlot) : variable(descriptor), slot(elementSlot) {}

    explicit operator bool() const { return variable != nullptr; }
    bool operator==(const VarRef& other) const {
        return variable == other.variable && slot == other.slot;
    }
    bool IsElement() const { return slot >= 0; }
    bool IsString() const { return variable->isString; }
    bool IsInteger() const { return variable->isInteger; }
    bool IsConstant() const { return slot < 0 && variable->isConstant; }
    // The stored number (0 for a string element, or an element past the storage); an
    // integer as a float.
    double Number() const {
        if (slot < 0)
            return variable->number;
        const ArrayStore* s = variable->elements.get();
        if (!s || variable->isString || slot >= int64_t(s->numbers.size()))
            return 0.0;
        const double raw = s->numbers[size_t(slot)];
        return variable->isInteger ? double(std::bit_cast<int64_t>(raw)) : raw;
    }
    // The stored integer of an integer variable or element; a float's rounded.
    int64_t Integer() const {
        if (!variable->isInteger)
            return NumberToInt64(Number());
        if (slot < 0)
            return variable->integer;
        const ArrayStore* s = variable->elements.get();
        return s && slot < int64_t(s->numbers.size())
                   ? std::bit_cast<int64_t>(s->numbers[size_t(slot)])
                   : 0;
    }
    // The stored text: a string's value, or the text a numeric element holds.
    std::u16string_view Str() const {
        if (slot < 0)
            return variable->text;
        const ArrayStore* s = variable->elements.get();
        if (!s)
            return {};
        if (variable->isString)
            return slot < int64_t(s->strings.size()) ? s->strings[size_t(slot)].View()
                                                      : std::u16string_view();
        if (s->numericTexts.empty())
            return {};
        auto found = s->numericTexts.find(slot);
        return found == s->numericTexts.end() ? std::u16string_view() : found->second;
    }
    // Raw stores, without the constant and type checks of AssignVariable; an integer
    // variable takes x rounded, saturating at its range (RoundToInt64).
    void SetNumber(double x) const {
        if (variable->isInteger) {
            SetInteger(RoundToInt64(x));
            return;
        }
        if (slot < 0) {
            variable->number = x;
            return;
        }
        ArrayStore* s = variable->elements.get();
        if (s && !variable->isString && slot < int64_t(s->numbers.size())) {
            s->numbers[size_t(slot)] = x;
            s->Mark(slot);
        }
    }
    // n exactly in an integer variable; a float variable takes it as a float.
    void SetInteger(int64_t n) const {
        if (slot < 0) {
            variable->number = double(n);
            if (variable->isInteger)
                variable->integer = n;
            return;
        }
        ArrayStore* s = variable->elements.get();
        if (s && !variable->isString && slot < int64_t(s->numbers.size())) {
            s->numbers[size_t(slot)] = variable->isInteger ? std::bit_cast<double>(n) : double(n);
            s->Mark(slot);
        }
    }
    void SetStr(std::u16string_view text) const {
        if (slot < 0) {
            variable->text.assign(text);
            return;
        }
        ArrayStore* s = variable->elements.get();
        if (!s || slot >= s->Slots())
            return;
        s->Mark(slot);
        if (variable->isString)
            s->strings[size_t(slot)].Assign(text);
        else if (text.empty())
            s->numericTexts.erase(slot);
        else
            s->numericTexts[slot].assign(text);
    }
};

// dst takes src's number: an integer exactly when both hold integers.
inline void CopyNumber(const VarRef& dst, const VarRef& src) {
    if (src.IsInteger())
        dst.SetInteger(src.Integer());
    else
        dst.SetNumber(src.Number());
}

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
    int selectDepth = 0;    // open SELECT CASE levels when the routine was entered
    Text staticNames;       // "|A||B|" for STATIC A and B of this activation
    Text refList;           // per by-ref parameter: local key TAB caller level TAB caller key LF
    // A call made from a part of a single-line IF: the parts after it, run on the return.
    InlineContinuation continuation;
};

// ---- Constructors and conversions ----
// Number x (refName and refScope are left as they are).
inline void InitValue(Value& v, double x) {
    v.type = ValueNumber;
    v.number = x;
    v.text.clear();
}
// Integer n (refName and refScope are left as they are).
inline void IntegerValue(Value& v, int64_t n) {
    v.type = ValueInteger;
    v.integer = n;
    v.number = double(n);
    v.text.clear();
}
// A number value as a 64-bit integer variable stores it: an integer as it is, a float
// rounded, saturating at the range (RoundToInt64).
inline int64_t IntegerOf(const Value& v) {
    return v.type == ValueInteger ? v.integer : RoundToInt64(v.number);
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
inline void RefToValue(const VarRef& ref, Value& v) {
    if (ref.IsString()) {
        v.type = ValueString;
        v.number = 0;
        const std::u16string_view text = ref.Str();
        v.text.assign(text.data(), text.size());
    } else if (ref.IsInteger()) {
        IntegerValue(v, ref.Integer());
    } else {
        v.type = ValueNumber;
        v.number = ref.Number();
        v.text.clear();
    }
}
inline void VariableToValue(const Variable& variable, Value& v) {
    if (variable.isString) {
        v.type = ValueString;
        v.number = variable.number;
        v.text.assign(variable.text);
    } else if (variable.isInteger) {
        IntegerValue(v, variable.integer);
    } else {
        v.type = ValueNumber;
        v.number = variable.number;
        v.text.clear();
    }
}

// 1 when v is a number (a float or an integer), else raises "Expected a number" and gives 0.
int ExpectNumber(const Value& v);
// 1 when v is a string, else raises "Expected a string" and gives 0.
int ExpectString(const Value& v);
// Ordinal order on 16-bit code units; a prefix is the smaller. -1, 0 or 1.
int CompareText(std::u16string_view a, std::u16string_view b);
// -1, 0 or 1; a string with a number raises "Cannot compare a string with a number".
int CompareValues(const Value& a, const Value& b);

} // namespace tav
