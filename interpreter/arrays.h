// Array element access: element keys, bounds, OPTION BASE and the per-array cache of
// element addresses that keeps element reads in loops free of string building and map
// lookups. An array is a descriptor NAME() plus one map entry per element touched.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tav {

// Per scope level: the cache blocks made for its arrays, and the generation a cache of
// that level must carry to be valid (a new generation invalidates them all at once).
extern std::vector<std::unique_ptr<Variable*[]>> ScopeCacheBlocks[65];
extern int64_t ScopeGenerations[65];
extern int64_t CacheGenerationCounter;

// Element watch of the debugger: while set, element access bypasses the cache and
// records the last element key reached of each array under NAME().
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

// Entered with the cursor before the "(" after an array name; reads the indexes and
// gives the element (created when missing), or nullptr after an error.
Variable* ParseArrayElement(std::u16string_view name);

void AllocateElementCache(int64_t level, Variable& descriptor);
void ReleaseScopeCaches(int64_t level);

} // namespace tav
