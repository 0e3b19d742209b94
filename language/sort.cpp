/*
 * Sorts one-dimensional arrays for SORT, and arrays of structures by one member. Both copy the
 * data out first, compute an order of indexes with a stable sort, and only then write the values
 * back in that order, so no element is overwritten before it has been read. SORT can also record
 * in an index array where each element came from. The comparison rule lives in SortValueGoesAfter,
 * except that integer arrays are compared as 64-bit integers on their own path.
 */
#include "language/sort.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace tav {

namespace {

// After a ",": true when an argument stands here (not another "," or the end).
bool ArgumentFollows() {
    // Lets a middle argument be left out: with two commas in a row, the caller keeps its default
    // and goes on to the next comma.
    const char16_t c = PeekNextCode();
    return c != 0 && c != u',';
}

// Indexes 0..count-1 in the order the rule gives; equal elements keep their order.
void SortedOrder(bool isString, int64_t flags, const std::vector<double>& numbers,
                 const std::vector<Text>& texts, std::vector<int64_t>& order) {
    // The data itself is not moved: order[k] becomes the index of the element that belongs at
    // place k.
    order.resize(isString ? texts.size() : numbers.size());
    std::iota(order.begin(), order.end(), int64_t(0));
    if (isString && (flags & kSortIgnoreCase)) {
        // Upper-case every text once, not once per comparison.
        std::vector<Text> upper(texts.size());
        for (size_t k = 0; k < texts.size(); ++k)
            upper[k] = UpperText(texts[k]);
        // The ignore-case flag is removed because the texts are already in upper case; leaving it
        // set would convert them again at each comparison.
        std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
            return SortCompare(a, b, true, flags & ~kSortIgnoreCase, numbers, upper) != 0;
        });
        return;
    }
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        return SortCompare(a, b, isString, flags, numbers, texts) != 0;
    });
}

// The same for the elements of an integer array, compared exactly.
void IntegerOrder(int64_t flags, const std::vector<int64_t>& integers,
                  std::vector<int64_t>& order) {
    // Doubles cannot tell all integers apart above 2^53: 9007199254740992 and 9007199254740993
    // would compare as equal, so the integers are compared directly.
    order.resize(integers.size());
    std::iota(order.begin(), order.end(), int64_t(0));
    const bool descending = flags & kSortDescending;
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        // Both directions use a strict comparison. stable_sort requires it, and it keeps equal
        // elements in their first order when descending as well, which reversing an ascending
        // result would not.
        return descending ? integers[size_t(a)] > integers[size_t(b)]
                          : integers[size_t(a)] < integers[size_t(b)];
    });
}

// SORT's working lists, kept from one SORT to the next: a SORT in a loop allocates
// nothing, so the heap is not grown and handed back at every pass.
constexpr size_t kKeptSortEntries = size_t(1) << 16;
struct SortScratch {
    std::vector<double> numbers;
    std::vector<int64_t> integers; // an integer array's elements, exactly
    std::vector<int64_t> order;
};
// Filled only after the arguments have been evaluated, so a SORT run by a FUNCTION among them has
// finished with these lists by then.
SortScratch Scratch;

} // namespace

// Nonzero when the first value must stand after the second; equal values give 0 in either
// direction.
int SortValueGoesAfter(double number1, std::u16string_view text1, double number2,
                       std::u16string_view text2, bool isString, int64_t flags) {
    const bool descending = flags & kSortDescending;
    if (!isString)
        return descending ? number1 < number2 : number1 > number2;
    // Tested before the direction is applied, so empty strings go to the end in descending order
    // too. Two empty strings count as equal.
    if (flags & kSortEmptyLast) {
        if (text1.empty() || text2.empty())
            return text1.empty() && !text2.empty();
    }
    const int c = (flags & kSortIgnoreCase) ? CompareText(UpperText(text1), UpperText(text2))
                                            : CompareText(text1, text2);
    return descending ? c < 0 : c > 0;
}

// Nonzero when element i must stand before element j, which is asked as whether j goes after i;
// hence the swapped arguments. With numbers {5, 3}, i = 1 and j = 0, it asks whether 5 goes after
// 3 and returns 1.
int SortCompare(int64_t i, int64_t j, bool isString, int64_t flags,
                const std::vector<double>& numbers, const std::vector<Text>& texts) {
    if (isString)
        return SortValueGoesAfter(0, texts[size_t(j)], 0, texts[size_t(i)], true, flags);
    return SortValueGoesAfter(numbers[size_t(j)], u"", numbers[size_t(i)], u"", false, flags);
}

// SORT array() [, index%()] [, flags] [, start] [, count]
void CmdSort(std::u16string_view text) {
    SetStatementText(text);
    int64_t level = 0;
    const Variable* d = ParseArrayArgument(level);
    if (!d)
        return;
    if (d->ndims != 1) {
        RaiseError(u"SORT needs a one dimensional array");
        return;
    }
    // Name, type and bound are copied now, because parsing the index array replaces
    // LastArrayArgument and evaluating later arguments may erase the array that d points to.
    const Text name = LastArrayArgument;
    const bool isString = d->isString;
    const int64_t ub = d->ub1;
    bool hasIndex = false;
    int64_t indexLevel = 0;
    Text indexName;
    int64_t indexUb = 0, indexDims = 0;
    int64_t flags = 0, start = OptionBase, count = 0;
    bool hasCount = false;
    if (AcceptToken(",")) {
        if (ArgumentFollows()) {
            const Variable* index = ParseArrayArgument(indexLevel);
            if (!index)
                return;
            if (index->isString) {
                RaiseError(u"The index array must be numeric");
                return;
            }
            hasIndex = true;
            indexName = LastArrayArgument;
            indexUb = index->ub1;
            indexDims = index->ndims;
        }
        if (AcceptToken(",")) {
            if (ArgumentFollows())
                flags = RoundToInt64(EvaluateNumber());
            if (!ErrorPending && AcceptToken(",")) {
                if (ArgumentFollows())
                    start = RoundToInt64(EvaluateNumber());
                if (!ErrorPending && AcceptToken(",")) {
                    count = RoundToInt64(EvaluateNumber());
                    hasCount = true;
                }
            }
        }
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Without a count the sort runs from start to the upper bound: start 3 and bound 10 give 8
    // elements.
    if (!hasCount)
        count = ub - start + 1;
    // With bound 9 and start 5, a count of 5 passes (5 > 5 is false) and a count of 6 fails (5 >
    // 4). A start just past the bound is accepted with count 0.
    if (start < OptionBase || count < 0 || start > ub - count + 1) {
        RaiseError(u"SORT: start or count out of bounds");
        return;
    }
    // A single element needs no sorting, but with an index array its position still has to be
    // written.
    if (count < 2 && !hasIndex)
        return;
    if (hasIndex && count > 0) {
        if (indexDims != 1) {
            RaiseError(u"SORT needs a one dimensional array");
            return;
        }
        if (indexUb < start + count - 1) {
            RaiseError(u"SORT: the index array is too small");
            return;
        }
    }
    // The arrays are found again: a FUNCTION in the arguments may have erased them.
    Variable* array = FindVariableAt(level, name + u"()");
    Variable* index = hasIndex ? FindVariableAt(indexLevel, indexName + u"()") : nullptr;
    if (!array || array->ndims != 1 || array->isString != isString) {
        RaiseError(u"Array " + name + u" is not declared");
        return;
    }
    const bool isInteger = array->isInteger;
    std::vector<double>& numbers = Scratch.numbers;
    std::vector<int64_t>& integers = Scratch.integers;
    std::vector<int64_t>& order = Scratch.order;
    numbers.clear();
    integers.clear();
    std::vector<Text> texts;
    if (isString) {
        for (int64_t k = 0; k < count; ++k) {
            const VarRef e = ArrayElementAt(*array, start + k, 0, false);
            texts.emplace_back(e ? e.Str() : std::u16string_view());
        }
    } else {
        // Numbers are read where they lie, block by block.
        NumericArrayView view;
        if (!ViewArray(*array, name, view))
            return;
        // The lists start as zeros because runs without storage arrive as a null pointer and are
        // skipped below; their elements then sort as 0.
        if (isInteger)
            integers.assign(size_t(count), 0);
        else
            numbers.assign(size_t(count), 0.0);
        view.ForEachRun(
            [&](int64_t k, const double* raw, int64_t n) {
                if (!raw)
                    return;
                for (int64_t q = 0; q < n; ++q) {
                    // k counts from the array's first element, while the lists begin at start.
                    // With OptionBase 1 and start 3, a run at k = 4 begins at list place 4 - 2 =
                    // 2.
                    const size_t at = size_t(k - (start - OptionBase) + q);
                    // Integer elements lie in the double slots as raw 64-bit patterns, so the bits
                    // are reinterpreted; a numeric conversion would give a different number.
                    if (isInteger)
                        integers[at] = std::bit_cast<int64_t>(raw[q]);
                    else
                        numbers[at] = raw[q];
                }
            },
            start - OptionBase, count);
    }
    if (isInteger)
        IntegerOrder(flags, integers, order);
    else
        SortedOrder(isString, flags, numbers, texts, order);
    Value v;
    for (int64_t k = 0; k < count; ++k) {
        // from counts from the start of the sorted range, so start is added to get the subscript
        // stored in the index array. Sorting {30, 10, 20} from subscript 0 gives the order 1, 2,
        // 0, and those are the index values written.
        const int64_t from = order[size_t(k)];
        if (isString)
            StringValue(v, texts[size_t(from)]);
        else if (isInteger)
            IntegerValue(v, integers[size_t(from)]);
        else
            InitValue(v, numbers[size_t(from)]);
        if (const VarRef e = ArrayElementAt(*array, start + k, 0, true))
            AssignVariable(e, v);
        if (index && !ErrorPending)
            if (const VarRef e = ArrayElementAt(*index, start + k, 0, true))
                AssignNumber(e, double(start + from));
        // Elements are written one by one, so an error here leaves the earlier places already
        // sorted and the rest as they were.
        if (ErrorPending)
            break;
    }
    // The lists of a big SORT are not kept.
    if (order.capacity() > kKeptSortEntries)
        Scratch = SortScratch();
}

void StructSort(const StructRef& reference, int64_t flags) {
    const Variable* member = FindStructureMemberArray(reference);
    if (!member)
        return;
    const bool isString = member->isString;
    const int64_t count = ArrayElementCount(reference.ndims, reference.ub1, reference.ub2);
    if (count < 2)
        return;
    // All fields of all elements are held here before the first write. The key lists stay with
    // their position, while the values are picked through order.
    std::vector<std::vector<StructField>> fields(static_cast<size_t>(count));
    std::vector<std::vector<Value>> values(static_cast<size_t>(count));
    std::vector<double> numbers;
    std::vector<Text> texts;
    const Text keyPrefix = reference.name + u"." + reference.member;
    Value key;
    for (int64_t k = 0; k < count; ++k) {
        // Elements are addressed by built keys: the suffix for element k follows the structure's
        // name in the field keys and the member's name in the sort key.
        const Text suffix = ArrayElementKey(u"", 1, reference.ub1, k);
        ListStructureFields(reference.name, suffix, reference.typeName, fields[size_t(k)]);
        for (const StructField& f : fields[size_t(k)]) {
            values[size_t(k)].emplace_back();
            GetElementValue(reference.scope, f.key, f.isString ? ValueString : ValueNumber,
                            values[size_t(k)].back());
        }
        GetElementValue(reference.scope, keyPrefix + suffix, isString ? ValueString : ValueNumber,
                        key);
        if (isString)
            texts.push_back(key.text);
        else
            numbers.push_back(key.number);
    }
    std::vector<int64_t> order;
    SortedOrder(isString, flags, numbers, texts, order);
    for (int64_t k = 0; k < count; ++k) {
        const std::vector<StructField>& to = fields[size_t(k)];
        const std::vector<Value>& from = values[size_t(order[size_t(k)])];
        // Fields are paired by their place in the two lists, which are made from the same
        // structure type; the shorter list sets the limit.
        for (size_t f = 0; f < to.size() && f < from.size(); ++f) {
            SetElementValue(reference.scope, to[f].key, to[f].isString, to[f].isInteger, from[f]);
            if (ErrorPending)
                return;
        }
    }
}

} // namespace tav
