/*
 * Carries out the STRUCT statement and the STRUCT( ) function. A structure's values are reached
 * one leaf at a time through text keys: the structure's name, the member names joined by dots,
 * then an index suffix. The statements parse their operands and check for the end of the statement
 * before they change any value, and failures travel through the shared ErrorPending flag. SAVE and
 * LOAD go through a byte image laid out by TransferMembers, whose order and padding must agree
 * with the sizes StructLayout computes.
 */
#include "language/struct_statement.h"

#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"
#include "language/file_numbers.h"
#include "language/number_format.h"
#include "language/sort.h"
#include "language/string_routines.h"
#include "language/type_definitions.h"

#include <cstring>
#include <string>
#include <vector>

namespace tav {

namespace {

// Rounds a count of zero or more up to a multiple of 8: 9 gives 16, and 8 stays 8.
int64_t AlignTo8(int64_t n) { return (n + 7) / 8 * 8; }

int KindOf(const StructMember& m) {
    if (m.isStruct)
        return kStructKindNested;
    if (m.isString)
        return kStructKindString;
    return m.isInteger ? kStructKindInteger : kStructKindFloat;
}

int64_t MemberElements(const StructMember& m) {
    return m.ndims > 0 ? ArrayElementCount(m.ndims, m.ub1, m.ub2) : 1;
}

// The bytes of one image on their way to or from a file.
struct ImageBuffer {
    // One buffer serves both directions, so a single walk over the members defines the layout for
    // saving and loading. Writing appends to bytes; reading advances position.
    bool writing = true;
    std::string bytes;
    size_t position = 0; // reading: the next byte

    void Put(uint8_t b) { bytes.push_back(char(b)); }
    // Past the end of what the file gave, bytes read as 0.
    uint8_t Get() {
        const uint8_t b = position < bytes.size() ? uint8_t(bytes[position]) : 0;
        // The position moves on even when the bytes have run out, so Count and Pad stay in step
        // with the layout on a short read.
        ++position;
        return b;
    }
    int64_t Count() const { return writing ? int64_t(bytes.size()) : int64_t(position); }
    void Pad(int64_t start) {
        // Alignment is measured from the start of the current structure. With start 0 and 13 bytes
        // done, three more are written or skipped.
        while ((Count() - start) % 8 != 0) {
            if (writing)
                Put(0);
            else
                Get();
        }
    }
    void Word(uint64_t& w) {
        if (writing) {
            // The lowest byte goes first whatever the machine's own byte order, so 0x0102 is
            // stored as 02 01 and six zeros. Reading below must rebuild the word in the same
            // order.
            for (int k = 0; k < 8; ++k)
                Put(uint8_t(w >> (8 * k)));
            return;
        }
        w = 0;
        for (int k = 0; k < 8; ++k)
            w |= uint64_t(Get()) << (8 * k);
    }
};

void TransferMembers(ImageBuffer& io, int64_t scope, const Text& prefix, const Text& suffix,
                     const Text& typeName) {
    const StructType* type = StructTypes.Find(typeName);
    if (!type)
        return;
    // Padding inside this structure counts from here. A nested structure gets its own start, which
    // the padding before the recursive call has already aligned.
    const int64_t start = io.Count();
    Value v;
    for (const StructMember& m : type->members) {
        const Text path = prefix + u"." + m.name;
        // A key has room for one index suffix, placed after all the member names. An array member
        // is therefore expanded only when no suffix was handed down; otherwise that suffix is
        // passed on and the member is handled once.
        const bool expand = m.ndims > 0 && suffix.empty();
        const int64_t count = expand ? MemberElements(m) : 1;
        for (int64_t n = 0; n < count; ++n) {
            const Text elementSuffix = expand ? ArrayElementKey(u"", m.ndims, m.ub1, n) : suffix;
            // Strings are packed at the next byte, while numbers and nested structures begin on a
            // multiple of 8. StructLayout applies the same rule.
            if (!m.isString)
                io.Pad(start);
            if (m.isStruct) {
                TransferMembers(io, scope, path, elementSuffix, m.structType);
                continue;
            }
            const Text key = path + elementSuffix;
            if (m.isString) {
                const int64_t room = m.length;
                if (io.writing) {
                    GetElementValue(scope, key, ValueString, v);
                    // A string takes its declared length plus one byte: the count, the characters,
                    // then zeros. With length 5, "AB" becomes 2, 65, 66, 0, 0, 0. Longer text is
                    // cut, and only the low 8 bits of each character are kept.
                    const int64_t used = std::min<int64_t>(int64_t(v.text.size()), room);
                    io.Put(uint8_t(used));
                    for (int64_t k = 0; k < room; ++k)
                        io.Put(k < used ? uint8_t(v.text[size_t(k)] & 255) : 0);
                } else {
                    const int64_t stored = io.Get();
                    Text text;
                    for (int64_t k = 0; k < room; ++k) {
                        // All the reserved bytes are consumed, even those beyond the stored count,
                        // or the next member would be read from the wrong place.
                        const uint8_t b = io.Get();
                        if (k < stored)
                            text += char16_t(b);
                    }
                    StringValue(v, text);
                    SetElementValue(scope, key, true, false, v);
                }
                continue;
            }
            uint64_t word = 0;
            if (io.writing) {
                GetElementValue(scope, key, ValueNumber, v);
                // An integer member is stored as a 64-bit integer and any other number as the bit
                // pattern of its double. Loading must choose by the same isInteger flag, because
                // the file holds no type marks.
                if (m.isInteger)
                    word = uint64_t(IntegerOf(v));
                else
                    std::memcpy(&word, &v.number, 8);
                io.Word(word);
            } else {
                io.Word(word);
                double x = 0;
                if (m.isInteger) {
                    IntegerValue(v, int64_t(word));
                } else {
                    std::memcpy(&x, &word, 8);
                    InitValue(v, x);
                }
                SetElementValue(scope, key, false, m.isInteger, v);
            }
            // Stopping here skips the final padding and leaves the image incomplete, so callers
            // must test ErrorPending before using it.
            if (ErrorPending)
                return;
        }
    }
    // The closing padding makes the image a multiple of 8 bytes, matching the total StructLayout
    // returns.
    io.Pad(start);
}

Text QuotedOrNumber(const Value& v) {
    if (v.IsString())
        return u"\"" + v.text + u"\"";
    return FormatNumberValue(v);
}

// The member lines of one structure: label.member = value[, value ...].
void PrintStructure(int64_t scope, const Text& prefix, const Text& suffix, const Text& typeName,
                    const Text& label) {
    const StructType* type = StructTypes.Find(typeName);
    if (!type)
        return;
    Value v;
    for (const StructMember& m : type->members) {
        const Text path = prefix + u"." + m.name;
        // The same single-suffix rule as in TransferMembers: inside an indexed element the suffix
        // received is used as it is.
        const bool expand = m.ndims > 0 && suffix.empty();
        const int64_t count = expand ? MemberElements(m) : 1;
        // Values are looked up by name, but the printed label uses writtenName.
        const Text memberLabel = label + u"." + m.writtenName;
        if (m.isStruct) {
            for (int64_t n = 0; n < count; ++n) {
                const Text es = expand ? ArrayElementKey(u"", m.ndims, m.ub1, n) : suffix;
                // A nested structure prints its own lines under a longer label, and the index
                // appears in that label only when this level expanded the array.
                PrintStructure(scope, path, es, m.structType, expand ? memberLabel + es : memberLabel);
            }
            continue;
        }
        Text line = memberLabel + u" = ";
        for (int64_t n = 0; n < count; ++n) {
            const Text es = expand ? ArrayElementKey(u"", m.ndims, m.ub1, n) : suffix;
            GetElementValue(scope, path + es, m.isString ? ValueString : ValueNumber, v);
            if (n > 0)
                line += u", ";
            line += QuotedOrNumber(v);
        }
        // The elements of an array member share one line, separated by commas.
        Host.ConsoleWriteNow(line);
    }
}

// A structure operand (kind 1); message raised when none and no error is pending.
bool ParseStructure(StructRef& ref, std::u16string_view message) {
    if (ParseStructureReference(ref) == 1)
        return true;
    // An error already raised while parsing is kept; the general message is only for operands that
    // parsed as something else.
    if (!ErrorPending)
        RaiseError(message);
    return false;
}

bool EndOfStatement() {
    ExpectEndOfStatement();
    return !ErrorPending;
}

// STRUCT COPY src TO dst
void StructCopy() {
    StructRef src, dst;
    if (!ParseStructure(src, u"Source must be a structure variable"))
        return;
    if (!MatchKeyword("TO")) {
        RaiseError(u"Use STRUCT COPY source TO destination");
        return;
    }
    if (!ParseStructure(dst, u"Destination must be a structure variable") || !EndOfStatement())
        return;
    // This and the next two tests must pass before CopyStructure runs, so a refused copy changes
    // nothing.
    if (src.wholeArray != dst.wholeArray) {
        RaiseError(u"STRUCT COPY: use () on both, or single elements on both");
        return;
    }
    if (src.typeName != dst.typeName) {
        RaiseError(u"Structure type mismatch");
        return;
    }
    // Only the total element counts are compared, so the dimensions may differ: 10 elements may go
    // into an array of 12, but not into one of 8.
    if (src.wholeArray && ArrayElementCount(dst.ndims, dst.ub1, dst.ub2) <
                              ArrayElementCount(src.ndims, src.ub1, src.ub2)) {
        RaiseError(u"STRUCT COPY: the destination array is smaller than the source");
        return;
    }
    CopyStructure(dst, src);
}

// STRUCT CLEAR s
void StructClear() {
    StructRef ref;
    if (!ParseStructure(ref, u"Expected a structure variable") || !EndOfStatement())
        return;
    // The fields are listed as a flat set of keys with their types, so the loop needs no recursion
    // of its own.
    std::vector<StructField> leaves;
    ListStructureReferenceFields(ref, leaves);
    Value zero, empty;
    InitValue(zero, 0);
    StringValue(empty, u"");
    for (const StructField& f : leaves) {
        SetElementValue(ref.scope, f.key, f.isString, f.isInteger, f.isString ? empty : zero);
        if (ErrorPending)
            return;
    }
}

// STRUCT SWAP a, b
void StructSwap() {
    StructRef a, b;
    // Swapping works on single structures or elements only; a whole array on either side is
    // refused with this same message.
    const char16_t* expected = u"Expected a structure variable or element";
    if (!ParseStructure(a, expected))
        return;
    if (a.wholeArray) {
        RaiseError(expected);
        return;
    }
    if (!ExpectComma("Use STRUCT SWAP var1, var2") || !ParseStructure(b, expected))
        return;
    if (b.wholeArray) {
        RaiseError(expected);
        return;
    }
    if (!EndOfStatement())
        return;
    if (a.typeName != b.typeName) {
        RaiseError(u"Structure type mismatch");
        return;
    }
    std::vector<StructField> left, right;
    ListStructureReferenceFields(a, left);
    ListStructureReferenceFields(b, right);
    Value x, y;
    // The two lists are paired by position, which is valid because the type names were found
    // equal.
    for (size_t k = 0; k < left.size() && k < right.size(); ++k) {
        // Both values are read before either is written, so swapping a structure with itself
        // leaves it unchanged. An error part way leaves the earlier fields already swapped.
        GetElementValue(a.scope, left[k].key, left[k].isString ? ValueString : ValueNumber, x);
        GetElementValue(b.scope, right[k].key, right[k].isString ? ValueString : ValueNumber, y);
        SetElementValue(a.scope, left[k].key, left[k].isString, left[k].isInteger, y);
        SetElementValue(b.scope, right[k].key, right[k].isString, right[k].isInteger, x);
        if (ErrorPending)
            return;
    }
}

// STRUCT SORT s().member [, flags]
void StructSortStatement() {
    StructRef ref;
    // A result of 2 stands for a member of a structure array, and 1 for a structure itself;
    // sorting needs the member as its key.
    if (ParseStructureReference(ref) != 2) {
        if (!ErrorPending)
            RaiseError(u"Use STRUCT SORT array().member [, flags]");
        return;
    }
    // With no flags given, the order is ascending and case-sensitive, and empty strings are not
    // moved to the end.
    int64_t flags = 0;
    if (AcceptToken(",")) {
        flags = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return;
    }
    if (EndOfStatement())
        StructSort(ref, flags);
}

// STRUCT EXTRACT s().member, dest()  |  STRUCT INSERT src(), s().member
void StructMoveMember(const Text& word) {
    const bool extract = word == u"EXTRACT";
    const Text usage = extract ? u"Use STRUCT EXTRACT structarray().member, destarray()"
                               : u"Use STRUCT INSERT srcarray(), structarray().member";
    StructRef ref;
    const Variable* array = nullptr;
    int64_t arrayLevel = 0;
    // Both forms share these two operand parsers and differ only in the order they call them.
    auto parseMember = [&] {
        if (ParseStructureReference(ref) == 2)
            return true;
        if (!ErrorPending)
            RaiseError(usage);
        return false;
    };
    // The ordinary array's place: a structure reference there is the wrong order.
    auto parseArray = [&]() -> const Variable* {
        // The text is first tried as a structure reference. Only when it is none is the position
        // set back, so that ParseArrayArgument reads the same text from its beginning.
        const int64_t mark = ParsePosition;
        StructRef misplaced;
        if (ParseStructureReference(misplaced) != 0) {
            if (!ErrorPending)
                RaiseError(usage);
            return nullptr;
        }
        ParsePosition = mark;
        return ParseArrayArgument(arrayLevel);
    };
    if (extract) {
        if (!parseMember() || !ExpectComma(usage))
            return;
        array = parseArray();
    } else {
        array = parseArray();
        if (!array || !ExpectComma(usage) || !parseMember())
            return;
    }
    if (!array) {
        if (!ErrorPending)
            RaiseError(usage);
        return;
    }
    // Everything needed from the array is copied out here, so nothing below relies on the pointer
    // staying valid.
    const Text arrayName = LastArrayArgument;
    const bool arrayString = array->isString, arrayInteger = array->isInteger;
    const int64_t arrayDims = array->ndims, arrayUb = array->ub1;
    if (!EndOfStatement())
        return;
    const Variable* member = FindStructureMemberArray(ref);
    if (!member)
        return;
    const bool memberString = member->isString, memberInteger = member->isInteger;
    if (arrayDims != 1) {
        RaiseError(u"STRUCT " + word + u" needs a one-dimensional array");
        return;
    }
    const int64_t count = ArrayElementCount(ref.ndims, ref.ub1, ref.ub2);
    // The counts must be equal; a larger target is refused too. This lets one loop counter serve
    // both sides.
    if (ArrayElementCount(1, arrayUb, 0) != count) {
        RaiseError(u"STRUCT " + word + u": both arrays must have the same number of elements");
        return;
    }
    // Integer and floating-point arrays count as different types here, so no value is converted on
    // the way.
    if (arrayString != memberString || arrayInteger != memberInteger) {
        RaiseError(u"STRUCT " + word + u": the member and the array must be the same type");
        return;
    }
    const Text memberPath = ref.name + u"." + ref.member;
    const int64_t type = memberString ? ValueString : ValueNumber;
    Value v;
    for (int64_t k = 0; k < count; ++k) {
        // The two key builders number elements differently: ElementKey gets the real index,
        // ArrayElementKey a position counted from 0. With OptionBase 1, k = 0 gives index 1 on the
        // structure side.
        const Text structKey = ElementKey(memberPath, 1, OptionBase + k, 0);
        const Text arrayKey = ArrayElementKey(arrayName, 1, arrayUb, k);
        if (extract) {
            GetElementValue(ref.scope, structKey, type, v);
            SetElementValue(arrayLevel, arrayKey, arrayString, arrayInteger, v);
        } else {
            GetElementValue(arrayLevel, arrayKey, type, v);
            SetElementValue(ref.scope, structKey, memberString, memberInteger, v);
        }
        // An error ends the move at once; elements already transferred keep their new values.
        if (ErrorPending)
            return;
    }
}

// STRUCT PRINT s
void StructPrint() {
    StructRef ref;
    if (!ParseStructure(ref, u"Expected a structure variable") || !EndOfStatement())
        return;
    if (!ref.wholeArray) {
        // Only an element picked from an array has a suffix and gets a heading. A plain structure
        // goes straight to its member lines.
        if (!ref.suffix.empty())
            Host.ConsoleWriteNow(LowerText(ref.name) + ref.suffix + u":");
        // The label starts empty, so top-level member lines begin with a dot.
        PrintStructure(ref.scope, ref.name, ref.suffix, ref.typeName, Text());
        return;
    }
    const int64_t count = ArrayElementCount(ref.ndims, ref.ub1, ref.ub2);
    for (int64_t n = 0; n < count; ++n) {
        const Text suffix = ArrayElementKey(u"", ref.ndims, ref.ub1, n);
        Host.ConsoleWriteNow(LowerText(ref.name) + suffix + u":");
        PrintStructure(ref.scope, ref.name, suffix, ref.typeName, Text());
    }
}

// STRUCT SAVE #n, s  |  STRUCT LOAD #n, s
void StructSaveLoad(const Text& word) {
    // Looking ahead consumes nothing. A file number may begin with #, a digit, a bracket or a
    // name; anything else gets this message before CheckFileOpen tries to parse it.
    const char16_t c = PeekNextCode();
    if (c != u'#' && !IsDigitChar(c) && c != u'(' && !IsNameStartChar(c)) {
        RaiseError(u"Expected #filenumber");
        return;
    }
    const int file = CheckFileOpen();
    if (!file)
        return;
    if (FileKind(file) != kFileDisk) {
        RaiseError(u"Not a disk file");
        return;
    }
    if (!ExpectComma(u"Use STRUCT " + word + u" #n, variable"))
        return;
    StructRef ref;
    if (!ParseStructure(ref, u"Cannot save/load a structure member: use the whole structure") ||
        !EndOfStatement())
        return;
    const int writing = word == u"SAVE" ? 1 : 0;
    if (!ref.wholeArray) {
        TransferStructureImage(file, writing, ref.scope, ref.name, ref.suffix, ref.typeName);
        return;
    }
    const int64_t count = ArrayElementCount(ref.ndims, ref.ub1, ref.ub2);
    if (writing) {
        // The images of every element are written in one go, so a drive without room
        // for them all refuses the whole array, as it refuses any other write.
        std::string images;
        // Each call appends to images, so the elements lie one after another in index order, as
        // the loading loop below expects. A failure here returns before anything is written.
        for (int64_t n = 0; n < count; ++n)
            if (!StructureImage(ref.scope, ref.name, ArrayElementKey(u"", ref.ndims, ref.ub1, n),
                                ref.typeName, images))
                return;
        WriteFileBytes(file, images);
        return;
    }
    // Loading goes element by element, so a failure part way leaves the earlier elements already
    // replaced.
    for (int64_t n = 0; n < count; ++n) {
        if (!TransferStructureImage(file, writing, ref.scope, ref.name,
                                    ArrayElementKey(u"", ref.ndims, ref.ub1, n), ref.typeName))
            return;
    }
}

// A type or member name: a bare word or a string expression, trimmed, in capitals.
Text ParseLayoutName() { return UpperText(TrimSpaces(ParseFileName())); }

bool CloseBracket() {
    if (AcceptToken(")"))
        return true;
    RaiseError(u"Expected )");
    return false;
}

// FIND s().member, value [, start [, sizevar]] ")"
void StructFind(Value& result) {
    StructRef ref;
    if (ParseStructureReference(ref) != 2) {
        if (!ErrorPending)
            RaiseError(u"Expected a structure array, e.g. STRUCT(FIND a().member, value)");
        return;
    }
    // The member's array supplies its type, which decides below how values are compared.
    const Variable* member = FindStructureMemberArray(ref);
    if (!member)
        return;
    const bool memberString = member->isString;
    if (!AcceptToken(",")) {
        RaiseError(u"Use STRUCT(FIND array().member, value)");
        return;
    }
    Value value;
    EvaluateExpression(value);
    if (ErrorPending)
        return;
    // Searching begins at the first element unless a start is given.
    int64_t start = OptionBase;
    VarRef sizeVar;
    if (AcceptToken(",")) {
        // The start may be left empty between two commas, so a size variable can follow without
        // one.
        if (PeekNextCode() != u',') {
            start = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                return;
        }
        if (AcceptToken(",")) {
            sizeVar = ParseVariableRef();
            if (ErrorPending || !sizeVar)
                return;
            if (sizeVar.IsString()) {
                RaiseError(u"Size variable must be numeric");
                return;
            }
        }
    }
    if (!CloseBracket())
        return;
    // The presence of a size variable, not any flag, turns the search into a regular-expression
    // search, which needs a string member and a string pattern.
    if (sizeVar) {
        if (!memberString) {
            RaiseError(u"Regex search only works with string members");
            return;
        }
        if (!value.IsString()) {
            RaiseError(u"Regex pattern must be a string");
            return;
        }
    } else if (memberString && !value.IsString()) {
        RaiseError(u"Type mismatch: expected string value");
        return;
    } else if (!memberString && value.IsString()) {
        RaiseError(u"Type mismatch: expected numeric value");
        return;
    }
    const int64_t count = ArrayElementCount(ref.ndims, ref.ub1, ref.ub2);
    const Text path = ref.name + u"." + ref.member;
    // An index of -1 reports that nothing was found, since 0 can be a real index when OptionBase
    // is 0.
    int64_t found = -1, matchLength = 0;
    Value element;
    // A start below OptionBase is raised to it, and one past the last element skips the loop and
    // gives -1. With OptionBase 1 and start 3, k begins at 2 and the first index examined is 3.
    for (int64_t k = std::max(start, OptionBase) - OptionBase; k < count; ++k) {
        GetElementValue(ref.scope, ElementKey(path, 1, OptionBase + k, 0),
                        memberString ? ValueString : ValueNumber, element);
        bool match = false;
        if (sizeVar) {
            // Each element is searched from its first character. RegexFind gives 0 for empty text,
            // so an empty element never matches, even with a pattern that accepts nothing.
            match = RegexFind(element.text, value.text, 1, matchLength, u"Bad regex pattern: ") > 0;
            if (ErrorPending)
                return;
        } else if (memberString) {
            // Plain string search needs the whole text to be equal, including case.
            match = element.text == value.text;
        } else {
            match = CompareValues(element, value) == 0;
        }
        if (match) {
            found = OptionBase + k;
            break;
        }
    }
    if (sizeVar) {
        if (found < 0)
            matchLength = 0;
        Value length;
        InitValue(length, double(matchLength));
        // The variable is set even when nothing matched, and then receives 0, so no old length
        // remains in it.
        AssignVariable(sizeVar, length);
        if (ErrorPending)
            return;
    }
    InitValue(result, double(found));
}

} // namespace

// Adds up the members in declared order and returns the total size, or -1 for an unknown type.
// offset and kind are written only when memberName matches, so a caller who asks for a member must
// preset offset to tell a miss. A string of length 5 followed by an integer puts the integer at 8,
// not 6, and gives a total of 16.
int64_t StructLayout(std::u16string_view typeName, std::u16string_view memberName,
                     int64_t& offset, int& kind) {
    const StructType* type = StructTypes.Find(typeName);
    if (!type)
        return -1;
    int64_t at = 0;
    for (const StructMember& m : type->members) {
        if (!m.isString)
            at = AlignTo8(at);
        if (!memberName.empty() && m.name == memberName) {
            // The loop runs on after a match because the full size is still the return value.
            offset = at;
            kind = KindOf(m);
        }
        int64_t elementSize = 8;
        if (m.isString) {
            elementSize = m.length + 1;
        } else if (m.isStruct) {
            int64_t unusedOffset = 0;
            int unusedKind = 0;
            // An unknown nested type counts as 0 bytes instead of -1, in step with
            // TransferMembers, which transfers nothing for it.
            elementSize = std::max<int64_t>(StructLayout(m.structType, u"", unusedOffset, unusedKind), 0);
        }
        // Array elements follow each other without gaps. A string element of length 5 takes 6
        // bytes, so the second one starts 6 bytes after the first.
        at += elementSize * MemberElements(m);
    }
    return AlignTo8(at);
}

// Builds the image in its own buffer and appends it to image only when complete, so a failure
// leaves the caller's bytes as they were. An unknown type adds nothing and still counts as
// success.
bool StructureImage(int64_t scope, std::u16string_view prefix, std::u16string_view suffix,
                    std::u16string_view typeName, std::string& image) {
    int64_t offset = 0;
    int kind = 0;
    if (StructLayout(typeName, u"", offset, kind) < 0)
        return true;
    ImageBuffer io;
    TransferMembers(io, scope, Text(prefix), Text(suffix), Text(typeName));
    if (ErrorPending)
        return false;
    image += io.bytes;
    return true;
}

// Moves one structure between its variables and a file. Writing finishes the image before touching
// the file. Reading asks for the full size first and then decodes it, and an unknown type reads
// nothing and returns true.
bool TransferStructureImage(int file, int writing, int64_t scope, std::u16string_view prefix,
                            std::u16string_view suffix, std::u16string_view typeName) {
    if (writing) {
        std::string image;
        return StructureImage(scope, prefix, suffix, typeName, image) &&
               WriteFileBytes(file, image);
    }
    int64_t offset = 0;
    int kind = 0;
    const int64_t size = StructLayout(typeName, u"", offset, kind);
    if (size < 0)
        return true;
    ImageBuffer io;
    io.writing = false;
    if (!ReadFileBytes(file, size, io.bytes))
        return false;
    // Any bytes missing from the buffer decode as 0, so a short image still assigns every member.
    TransferMembers(io, scope, Text(prefix), Text(suffix), Text(typeName));
    return !ErrorPending;
}

// STRUCT COPY | CLEAR | SWAP | SORT | EXTRACT | INSERT | PRINT | SAVE | LOAD ...
void CmdStruct(std::u16string_view text) {
    // The parser works on shared statement text and position, so this must come before the first
    // word is read.
    SetStatementText(text);
    const Text word = ParseIdentifier();
    if (word == u"COPY")
        StructCopy();
    else if (word == u"CLEAR")
        StructClear();
    else if (word == u"SWAP")
        StructSwap();
    else if (word == u"SORT")
        StructSortStatement();
    else if (word == u"EXTRACT" || word == u"INSERT")
        StructMoveMember(word);
    else if (word == u"PRINT")
        StructPrint();
    else if (word == u"SAVE" || word == u"LOAD")
        StructSaveLoad(word);
    else
        RaiseError(u"STRUCT supports COPY, CLEAR, SWAP, SORT, EXTRACT, INSERT, PRINT, SAVE and LOAD");
}

// STRUCT( FIND ... | SIZEOF type | OFFSET type, member | TYPE type, member )
void FuncStruct(Value& result) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    const Text word = ParseIdentifier();
    if (word == u"FIND") {
        StructFind(result);
        return;
    }
    // The word is checked before its operands are parsed, so an unknown one gets this message and
    // not a complaint about its operands.
    if (word != u"SIZEOF" && word != u"OFFSET" && word != u"TYPE") {
        RaiseError(u"STRUCT( ) supports FIND, SIZEOF, OFFSET and TYPE");
        return;
    }
    const Text type = ParseLayoutName();
    if (ErrorPending)
        return;
    // Since real offsets are never negative, a value still at -1 after StructLayout means that the
    // type exists but has no such member.
    int64_t offset = -1;
    int kind = 0;
    if (word == u"SIZEOF") {
        const int64_t size = StructLayout(type, u"", offset, kind);
        if (size < 0) {
            RaiseError(u"Structure type not found");
            return;
        }
        // The result is set only once the closing bracket has been accepted.
        if (CloseBracket())
            InitValue(result, double(size));
        return;
    }
    if (!AcceptToken(",")) {
        RaiseError(u"Use STRUCT(" + word + u" type$, member$)");
        return;
    }
    const Text member = ParseLayoutName();
    if (ErrorPending)
        return;
    // A negative size means that the type itself is unknown. This is tested before the offset so
    // that the message names the right cause.
    if (StructLayout(type, member, offset, kind) < 0) {
        RaiseError(u"Structure type not found");
        return;
    }
    if (offset < 0) {
        RaiseError(u"Unknown structure member " + member);
        return;
    }
    if (CloseBracket())
        InitValue(result, double(word == u"OFFSET" ? offset : kind));
}

} // namespace tav
