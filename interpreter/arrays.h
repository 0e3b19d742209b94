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
// After an opening bracket already read: the indexes and ")" checked against those
// bounds as ParseArrayElement checks them; "(i)" or "(i,j)", or "" after an error.
Text ParseIndexSuffix(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t ub2);
// The entry NAME(index) of that level as written (no bounds test, no OPTION BASE added).
Variable* FindArrayElement(int64_t level, std::u16string_view name, int64_t index);

void AllocateElementCache(int64_t level, Variable& descriptor);
void ReleaseScopeCaches(int64_t level);

// ---- Whole arrays handed to statements (an argument written NAME()) ----

// Shape of the last array read by ReadNumericArray, and the name of the last array
// taken whole (for messages).
extern int64_t ArrayDimCount;  // 1 or 2
extern int64_t ArrayDim1Size;  // ub1 - OptionBase + 1
extern int64_t ArrayDim2Size;  // ub2 - OptionBase + 1, or 1 for one dimension
extern Text LastArrayArgument;

// Reading more elements than this in one go is refused: elements are made on first
// use, so a descriptor's bounds alone cost nothing until something walks them.
constexpr int64_t kMaxArrayReadElements = 4000000;

// 1 when a name followed by "(" and ")" stands at the cursor; the cursor stays put.
int IsWholeArrayArgument();
int LooksLikeArrayArgument();
// NAME() at the cursor: the descriptor (current level, then the globals) and its level.
Variable* ParseArrayArgument(int64_t& level);
// Reads and drops a whole array NAME() or a variable reference.
void SkipVariableOrArray();
// A whole numeric array into values (flat order, a missing element 0): its element
// count, or -1 after an error. Sets ArrayDimCount, ArrayDim1Size and ArrayDim2Size.
int64_t ReadNumericArray(std::vector<double>& values);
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
// Counts the deletions of scope entries (ERASE, REDIM, CLEAR).
extern uint64_t EntryDeletionCount;
// A FUNCTION called inside a statement's expressions (or a command typed while it is
// paused) may ERASE or REDIM the very variable the statement holds. A statement that
// keeps a variable across expressions calls this after them: when entries were
// deleted meanwhile, the reference written at targetStart is read again (nullptr
// after an error); otherwise v is still good.
Variable* RefreshVariableRef(Variable* v, int64_t targetStart, uint64_t deletionsBefore);

} // namespace tav
