// Structure variables: a structure lives in the ordinary scope maps as a marker NAME{}
// (a string entry holding the TYPE name, with the dimensions of a structure array) and
// one plain variable or array per member, keyed NAME.MEMBER, so reading or writing a
// member is an ordinary variable or array access. Nested structures add a marker
// NAME.M{} and keys NAME.M.Z; a structure array keeps each scalar member as an array
// NAME.M() with the structure array's dimensions.
#pragma once
#include "core/value.h"
#include "language/type_definitions.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

// A parsed reference to a whole structure, one element of a structure array, a whole
// structure array, or (kind 2) one member across a whole structure array.
struct StructRef {
    int64_t scope = 0; // level holding the marker
    Text name;         // key prefix: NAME, or NAME.M for a nested structure member
    Text suffix;       // "(i)" or "(i,j)" for one element of a structure array
    Text typeName;
    bool wholeArray = false; // NAME()
    int64_t ndims = 0;
    int64_t ub1 = 0;
    int64_t ub2 = 0;
    Text member; // M of NAME().M
};

// One scalar leaf of a structure.
struct StructField {
    Text key; // P.X, P.A(2), PTS.X(3), P.IN.Z
    bool isString = false;
    bool isInteger = false;
};

// Creates a structure (ndims 0) or structure array at scope; 1, or 0 after an error.
int DimStructure(int64_t scope, std::u16string_view name, std::u16string_view typeName,
                 int64_t ndims, int64_t ub1, int64_t ub2);
// DIM and LOCAL after a name and its bounds: 1 when AS names a structure type (the
// structure is made and any "= (list)" read, or an error raised); 0 with the cursor
// back when the word after AS is no structure type.
int InitStructureFromList(int64_t scope, std::u16string_view name, int64_t ndims, int64_t ub1,
                          int64_t ub2);
// 0 no structure here (cursor restored), 1 a structure / element / whole array, 2 a
// member across a whole array (NAME().M).
int ParseStructureReference(StructRef &ref);
void ListStructureFields(std::u16string_view prefix, std::u16string_view suffix,
                         std::u16string_view typeName, std::vector<StructField> &list);
void ListStructureReferenceFields(const StructRef &ref, std::vector<StructField> &list);
void CopyStructure(const StructRef &dst, const StructRef &src);
// 1 when the statement at the cursor assigns a whole structure (done or refused);
// 0 with the cursor restored when it is an ordinary assignment.
int CmdStructAssign();
// NAME(index).M with the cursor on "(": the element, or nullptr after an error.
VarRef StructureArrayMember(std::u16string_view name);
// The descriptor NAME.M() of a kind 2 reference, or nullptr after an error.
Variable *FindStructureMemberArray(const StructRef &ref);
// BOUND( on a whole structure array: 1 (result filled or an error raised), else 0
// with the cursor restored.
int StructureArrayBound(Value &result);

// A structure argument's refName: "{S}" NAME TAB suffix TAB type TAB 0|1.
Text StructureArgumentMarker(const StructRef &ref);
// Binds a parameter declared AS a structure type at level; gives the by-reference
// lines for its members. arg is nullptr when the argument was left out.
Text BindStructureArgument(int64_t level, std::u16string_view paramName,
                           std::u16string_view typeName, bool isArray, const Value *arg,
                           std::u16string_view routineName, int64_t index);

// True when any structure marker may exist (a TYPE is defined): lets hot paths skip
// the structure checks in programs without structures.
inline bool StructuresInUse() { return !StructTypes.Empty(); }
// True when a structure marker NAME{} is visible from the current level.
bool IsStructureName(std::u16string_view name);

} // namespace tav
