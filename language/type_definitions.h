// Structure types: every TYPE ... END TYPE block of the program becomes a StructType
// when the blocks are linked, before the program runs. Structure variables, structure
// parameters and the STRUCT statement read the types from StructTypes.
#pragma once
#include "core/name_map.h"
#include "core/text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

constexpr int kMaxStructTypes = 32;
constexpr int kMaxStructMembers = 16;

struct StructMember {
    Text name;        // upper case, with its $ % ! suffix when written
    Text writtenName; // as written (STRUCT PRINT shows it)
    bool isString = false;
    bool isInteger = false;
    bool isStruct = false;
    Text structType;   // the member's TYPE (upper case) when isStruct
    int64_t ndims = 0; // 0, 1 or 2
    int64_t ub1 = 0;
    int64_t ub2 = 0;
    int64_t length = 255; // maximum length of a STRING member, 1 to 255
};

struct StructType {
    Text writtenName;                  // the name as written in the TYPE line
    std::vector<StructMember> members; // in declaration order
};

// Upper-case type name -> its definition; emptied at the start of every link pass.
inline NameMap<StructType> StructTypes;

// Parses the members of the TYPE at statement typeLine up to endLine (its END TYPE)
// into StructTypes; 1 when done, 0 after reporting the error on its line.
int DefineType(int typeLine, int endLine);

// TYPE reached while running: steps over the block.
void CmdType(std::u16string_view rest);

} // namespace tav
