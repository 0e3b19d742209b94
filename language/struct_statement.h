// The STRUCT statement and the STRUCT( ) function on whole structures and structure
// arrays, and the structure byte image: each TYPE has a fixed little-endian layout
// (numbers and nested structures aligned to 8, strings a length byte and LENGTH
// characters, the whole padded to a multiple of 8) that STRUCT SAVE and LOAD move to
// and from open files and that SIZEOF, OFFSET and TYPE report.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

// Member kind codes of the byte image.
constexpr int kStructKindFloat = 1;
constexpr int kStructKindString = 2;
constexpr int kStructKindInteger = 4;
constexpr int kStructKindNested = 128;

// The type's image size in bytes, -1 when no such type. When memberName (upper case)
// names a member, offset and kind receive its first element's offset and kind code;
// they are left alone otherwise.
int64_t StructLayout(std::u16string_view typeName, std::u16string_view memberName,
                     int64_t& offset, int& kind);
// Appends the image of one structure, whose member keys are prefix + "." + member +
// suffix, to image. False after an error.
bool StructureImage(int64_t scope, std::u16string_view prefix, std::u16string_view suffix,
                    std::u16string_view typeName, std::string& image);
// Writes (writing 1) or reads the image of one structure, whose member keys are
// prefix + "." + member + suffix, at file n's position. False after an error.
bool TransferStructureImage(int file, int writing, int64_t scope, std::u16string_view prefix,
                            std::u16string_view suffix, std::u16string_view typeName);

// STRUCT COPY | CLEAR | SWAP | SORT | EXTRACT | INSERT | PRINT | SAVE | LOAD ...
void CmdStruct(std::u16string_view text);
// STRUCT( FIND | SIZEOF | OFFSET | TYPE ... ), the cursor after the word STRUCT.
void FuncStruct(Value& result);

} // namespace tav
