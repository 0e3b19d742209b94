// SORT and STRUCT SORT: one ordering rule (numbers by value, strings by character code,
// with flags for descending order, case-blind strings and empty strings last) and
// stable sorts over a copy of the elements.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

struct StructRef;

// Flag bits of SORT and STRUCT SORT.
constexpr int64_t kSortDescending = 1;
constexpr int64_t kSortIgnoreCase = 2;
constexpr int64_t kSortEmptyLast = 4;

// 1 when the first element must come after the second.
int SortValueGoesAfter(double number1, std::u16string_view text1, double number2,
                       std::u16string_view text2, bool isString, int64_t flags);
// 1 when element i must come before element j.
int SortCompare(int64_t i, int64_t j, bool isString, int64_t flags,
                const std::vector<double>& numbers, const std::vector<Text>& texts);

// SORT array() [, index%()] [, flags] [, start] [, count]
void CmdSort(std::u16string_view text);
// Sorts the structure array of a NAME().member reference by that member, moving whole
// elements.
void StructSort(const StructRef& reference, int64_t flags);

} // namespace tav
