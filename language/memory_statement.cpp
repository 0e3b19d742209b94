/*
 * Runs the statements that move blocks of bytes through the simulated address space: fill, copy,
 * bit packing, the memory report, SAVE DATA and LOAD DATA. CmdMemory and RouteSaveLoadData install
 * the statement text, and the handlers then read their operands from the shared parse cursor in
 * the order written. Errors travel through ErrorPending. Operands, the end of the statement and
 * the size limit are checked before simulated memory is written, so a badly formed statement is
 * refused before its first write.
 */
#include "language/memory_statement.h"

#include "core/board_commands.h"
#include "core/text.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/run_control.h"
#include "interpreter/variable_memory.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/peek_poke.h"
#include "maths/maths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tav {

namespace {


// The cast to unsigned prints a negative address as its 64-bit pattern: 255 gives &HFF and -1
// gives &HFFFFFFFFFFFFFFFF.
Text HexAddress(int64_t address) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "&H%llX", static_cast<unsigned long long>(address));
    return Utf8ToText(buffer);
}

int64_t ReadInteger() { return EvaluateAddress(); }

// address + k x step x size, wrapping as the simulated address space does.
int64_t ItemAddress(int64_t address, int64_t k, int64_t step, int64_t size) {
    // The product is taken unsigned because signed overflow is undefined in C++ while unsigned
    // wraps. A negative step still works: k 3, step -1 and size 8 give a pattern that converts
    // back to -24.
    return OffsetAddress(address, int64_t(uint64_t(k) * uint64_t(step) * uint64_t(size)));
}

// Items of size bytes, number of them: refused past the 16 MB a statement may touch.
bool TransferFits(int64_t number, int64_t size) {
    // Dividing the limit avoids an overflow in number x size; with size 8 the largest number
    // accepted is 2097152. Zero and negative numbers pass, so callers must cope with them:
    // MemorySet's loop then makes no turn.
    if (number <= kMaxMemoryTransfer / size)
        return true;
    RaiseError(u"Number out of bounds");
    return false;
}

// With none of the words present an item is one byte. INTEGER and FLOAT both give 8, and isFloat
// tells MemorySet which of them it was.
int ItemSizeKeyword(bool& isFloat) {
    isFloat = false;
    if (MatchKeyword("BYTE"))
        return 1;
    if (MatchKeyword("SHORT"))
        return 2;
    if (MatchKeyword("WORD"))
        return 4;
    if (MatchKeyword("INTEGER"))
        return 8;
    if (MatchKeyword("FLOAT")) {
        isFloat = true;
        return 8;
    }
    return 1;
}

// MEMORY SET [BYTE | SHORT | WORD | INTEGER | FLOAT] address, value, number [, increment]
void MemorySet() {
    const char16_t* usage = u"Use MEMORY SET [BYTE | SHORT | WORD | INTEGER | FLOAT] address, value, "
                            u"number [, increment]";
    bool isFloat = false;
    const int64_t size = ItemSizeKeyword(isFloat);
    const int64_t address = ReadInteger();
    if (ErrorPending || !ExpectComma(usage))
        return;
    Value value;
    EvaluateExpression(value);
    if (ErrorPending || !ExpectNumber(value) || !ExpectComma(usage))
        return;
    const int64_t number = ReadInteger();
    // The increment counts items, not bytes, since ItemAddress multiplies it by the size: SHORT
    // with increment 3 writes at address, address + 6 and address + 12.
    int64_t increment = 1;
    if (!ErrorPending && AcceptToken(","))
        increment = ReadInteger();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // WORD at 1002 is refused, as 1002 mod 4 is 2. Checking the start is enough for the later
    // items too, because they lie whole multiples of size away.
    if (size > 1 && uint64_t(address) % uint64_t(size) != 0) {
        RaiseError(u"Address not divisible by " + DecimalText(size));
        return;
    }
    if (!TransferFits(number, size))
        return;
    // FLOAT keeps the eight bytes of the double as they are, so 1.0 is written as
    // &H3FF0000000000000; the other sizes take a whole number, a fractional value being rounded
    // first.
    int64_t bytes = 0;
    if (isFloat)
        std::memcpy(&bytes, &value.number, 8);
    else
        bytes = value.IsInteger() ? value.integer : RoundToInt64(value.number);
    for (int64_t k = 0; k < number && !ErrorPending; ++k)
        WriteSimulatedBytes(ItemAddress(address, k, increment, size), bytes, int(size));
}

// MEMORY COPY [INTEGER | FLOAT] source, destination, number [, srcinc [, dstinc]]
void MemoryCopy() {
    const char16_t* usage = u"Use MEMORY COPY [INTEGER | FLOAT] source, destination, number "
                            u"[, sourceincrement [, destinationincrement]]";
    const int64_t size = (MatchKeyword("INTEGER") || MatchKeyword("FLOAT")) ? 8 : 1;
    const int64_t source = ReadInteger();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t destination = ReadInteger();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t number = ReadInteger();
    int64_t sourceStep = 1, destinationStep = 1;
    if (!ErrorPending && AcceptToken(",")) {
        sourceStep = ReadInteger();
        if (!ErrorPending && AcceptToken(","))
            destinationStep = ReadInteger();
    }
    ExpectEndOfStatement();
    // A number below 1 ends the statement quietly. It must not reach the vector, where a negative
    // count would turn into a huge size_t.
    if (ErrorPending || number < 1 || !TransferFits(number, size))
        return;
    // Through a buffer, so overlapping ranges copy what was there before.
    std::vector<int64_t> items(static_cast<size_t>(number));
    for (int64_t k = 0; k < number; ++k)
        items[size_t(k)] = ReadSimulatedBytes(ItemAddress(source, k, sourceStep, size), int(size));
    for (int64_t k = 0; k < number && !ErrorPending; ++k)
        WriteSimulatedBytes(ItemAddress(destination, k, destinationStep, size), items[size_t(k)],
                            int(size));
}

// An operand of PACK or UNPACK: a whole numeric array (isArray) or an address.
struct PackOperand {
    bool isArray = false;
    int64_t cursor = 0; // where the array was named, to store it back
    // For a destination array these are its old contents, so elements beyond the result are stored
    // back unchanged.
    std::vector<int64_t> values;
    int64_t address = 0;
};

// The cursor is noted before the operand is parsed, since CmdMemoryPack has to return there to
// store into the array. A negative result from IntegerArrayArgument counts as failure.
bool ParsePackOperand(PackOperand& op) {
    SkipBlanks();
    op.cursor = ParsePosition;
    if (LooksLikeArrayArgument()) {
        op.isArray = true;
        return IntegerArrayArgument(op.values) >= 0;
    }
    op.address = ReadInteger();
    return !ErrorPending;
}

} // namespace

// MEMORY PACK | UNPACK source, dest, number, size
void CmdMemoryPack(int isUnpack) {
    const char16_t* usage = u"Use MEMORY PACK | UNPACK source%(), dest%(), number, size";
    const Text word = isUnpack ? u"UNPACK" : u"PACK";
    PackOperand source, dest;
    if (!ParsePackOperand(source) || !ExpectComma(usage) || !ParsePackOperand(dest) ||
        !ExpectComma(usage))
        return;
    const int64_t number = ReadInteger();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t size = ReadInteger();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // These sizes divide 64 evenly, so an item does not straddle two words, and leaving out 64
    // keeps the mask's shift below the word width, where C++ defines it.
    if (size != 1 && size != 4 && size != 8 && size != 16 && size != 32) {
        RaiseError(u"MEMORY " + word + u": size must be 1, 4, 8, 16 or 32");
        return;
    }
    if (number < 1) {
        RaiseError(u"MEMORY PACK: number must be 1 or more");
        return;
    }
    if (!TransferFits(number, 8))
        return;
    // The word count is rounded up: 10 items of size 8 give per 8 and words (10 + 7) / 8 = 2. PACK
    // then reads 10 words and writes 2; UNPACK reads 2 and writes 10.
    const int64_t per = 64 / size;
    const uint64_t mask = (uint64_t(1) << size) - 1;
    const int64_t words = (number + per - 1) / per;
    const int64_t sourceNeeds = isUnpack ? words : number;
    const int64_t destNeeds = isUnpack ? number : words;
    if (source.isArray && int64_t(source.values.size()) < sourceNeeds) {
        RaiseError(u"MEMORY " + word + u": the source array is too small");
        return;
    }
    if (dest.isArray && int64_t(dest.values.size()) < destNeeds) {
        RaiseError(u"MEMORY " + word + u": the destination array is too small");
        return;
    }
    auto sourceItem = [&](int64_t k) -> uint64_t {
        if (source.isArray)
            return uint64_t(source.values[size_t(k)]);
        return uint64_t(ReadSimulatedBytes(OffsetAddress(source.address, 8 * k), 8));
    };
    // The whole result is built before the first write, so a destination overlapping the source
    // cannot alter items still to be read. PACK needs the zeros, as it ORs its items in and leaves
    // unused high bits 0.
    std::vector<uint64_t> out(static_cast<size_t>(destNeeds), 0);
    for (int64_t k = 0; k < number; ++k) {
        // Item 0 takes the lowest bits. With size 4 a word holds 16 items, so item 17 belongs to
        // word 1 at shift 4.
        const int shift = int((k % per) * size);
        if (isUnpack)
            out[size_t(k)] = (sourceItem(k / per) >> shift) & mask;
        else
            out[size_t(k / per)] |= (sourceItem(k) & mask) << shift;
    }
    if (!dest.isArray) {
        for (int64_t k = 0; k < destNeeds && !ErrorPending; ++k)
            WriteSimulatedBytes(OffsetAddress(dest.address, 8 * k), int64_t(out[size_t(k)]), 8);
        return;
    }
    for (int64_t k = 0; k < destNeeds; ++k)
        dest.values[size_t(k)] = int64_t(out[size_t(k)]);
    // The store works on the array named at the cursor, so the cursor goes back to the
    // destination's name and, if that succeeds, forward again to the end of the statement.
    const int64_t end = ParsePosition;
    ParsePosition = dest.cursor;
    StoreIntegerResults(dest.values, int64_t(dest.values.size()), 0, 0);
    if (!ErrorPending)
        ParsePosition = end;
}

void MemoryReport() {
    const int64_t flashK = IsRp2350Board ? 316 : 180;
    const int64_t ramK = IsRp2350Board ? 360 : 228;
    const Text program = Host.EditorGetAllText();
    // Adding 512 rounds to the nearest K: 1535 characters give 1K, 1536 give 2K. The percentage is
    // truncated, 100K of 316K showing as 31%, and Free is printed as 100 minus it so the pair adds
    // up.
    const int64_t programK = (int64_t(program.size()) + 512) / 1024;
    const int64_t programPercent = programK * 100 / flashK;
    int64_t variables = 0, bytes = 0;
    Scopes[0].variables.ForEach([&](const Text& key, const Variable& v) {
        // Only the elements a program has reached count, as on the board's heap.
        if (v.ndims > 0)
            bytes += MadeElementCount(v) * (v.isString ? 256 : 8);
        // Every key counts as a variable, but a plain number adds no bytes, nor does a plain
        // string whose key contains a brace.
        ++variables;
        if (v.isString && v.ndims == 0 && key.find(u'{') == Text::npos)
            bytes += 256;
    });
    const int64_t variablesK = (bytes + 512) / 1024;
    const int64_t variablesPercent = variablesK * 100 / ramK;
    auto pad = [](int64_t n, size_t width) {
        Text t = DecimalText(n);
        if (t.size() < width)
            t.insert(0, width - t.size(), u' ');
        return t;
    };
    Text report;
    report += u"Program:\n";
    report += pad(programK, 4) + u"K (" + pad(programPercent, 2) + u"%) Program (" +
              DecimalText(CountTextLines(program)) + u" lines)\n";
    report += pad(flashK - programK, 4) + u"K (" + pad(100 - programPercent, 2) + u"%) Free\n";
    report += u"\nSaved Variables:\n  16K (100%) Free\n\nRAM:\n";
    report += u"   0K ( 0%) " + DecimalText(variables) + u" Variables\n";
    report += pad(variablesK, 4) + u"K (" + pad(variablesPercent, 2) + u"%) General\n";
    report += pad(ramK - variablesK, 4) + u"K (" + pad(100 - variablesPercent, 2) + u"%) Free\n";
    PrintTextLines(0, report);
}

// MEMORY | MEMORY SET ... | COPY ... | PACK ... | UNPACK ...
void CmdMemory(std::u16string_view text) {
    SetStatementText(text);
    if (AtEndOfStatement()) {
        MemoryReport();
        return;
    }
    const Text word = ParseIdentifier();
    if (word == u"SET")
        MemorySet();
    else if (word == u"COPY")
        MemoryCopy();
    else if (word == u"PACK" || word == u"UNPACK")
        CmdMemoryPack(word == u"UNPACK" ? 1 : 0);
    else if (word == u"PRINT" || word == u"INPUT" || word == u"SHARE")
        RaiseError(u"MEMORY " + word + u" is not simulated yet");
    else
        RaiseError(u"Use MEMORY, MEMORY SET, MEMORY COPY, MEMORY PACK or MEMORY UNPACK");
}

// SAVE DATA fname$, address, nBytes  |  LOAD DATA fname$, address
void CmdSaveLoadData(int isSave) {
    const char16_t* usage =
        isSave ? u"Use SAVE DATA fname$, address, nBytes" : u"Use LOAD DATA fname$, address";
    const Text name = EvaluateString();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const int64_t address = ReadInteger();
    if (ErrorPending)
        return;
    int64_t count = 0;
    if (isSave) {
        if (!ExpectComma(usage))
            return;
        count = ReadInteger();
        if (ErrorPending)
            return;
        if (count < 0 || count > kMaxMemoryTransfer) {
            RaiseError(u"Number out of bounds");
            return;
        }
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const Text path = PicoPathToPcPath(name);
    if (ErrorPending || path.empty())
        return;
    const std::string pcPath = TextToUtf8(path);
    if (isSave) {
        std::string bytes(static_cast<size_t>(count), '\0');
        for (int64_t k = 0; k < count; ++k)
            bytes[size_t(k)] = char(PeekSimulatedByte(OffsetAddress(address, k)));
        // The room is checked before fopen, because mode "wb" empties an existing file at once; a
        // refusal here leaves the old file as it was.
        if (!CheckRoomForFile(path, count, name))
            return;
        std::FILE* f = std::fopen(pcPath.c_str(), "wb");
        bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Data may still sit in the stream's buffer after fwrite, so a failing fclose also counts
        // as a failed write.
        if (f && std::fclose(f) != 0)
            written = false;
        if (!written) {
            RaiseError(u"Cannot write " + name);
            return;
        }
        Host.LogActivity(u"SAVE DATA " + name + u": " + DecimalText(count) + u" bytes from " +
                         HexAddress(address));
        Host.RefreshPicoDeviceWindow();
        return;
    }
    if (RegularFileSize(path) > kMaxMemoryTransfer) {
        RaiseError(u"LOAD DATA: the file is larger than 16 MB");
        return;
    }
    std::FILE* f = std::fopen(pcPath.c_str(), "rb");
    if (!f) {
        RaiseError(u"File not found");
        return;
    }
    std::string bytes;
    char chunk[65536];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // The total is checked again while reading, as the file may have grown since its size was
        // taken. Bytes are poked after the whole file is read, so one that is too large loads
        // nothing.
        if (int64_t(bytes.size() + got) > kMaxMemoryTransfer) {
            tooLarge = true;
            break;
        }
        bytes.append(chunk, got);
    }
    std::fclose(f);
    if (tooLarge) {
        RaiseError(u"LOAD DATA: the file is larger than 16 MB");
        return;
    }
    // A byte refused (a constant's) is reported after the rest are loaded.
    for (size_t k = 0; k < bytes.size(); ++k)
        PokeSimulatedByte(OffsetAddress(address, int64_t(k)), uint8_t(bytes[k]));
    Host.LogActivity(u"LOAD DATA " + name + u": " + DecimalText(int64_t(bytes.size())) + u" bytes to " +
                     HexAddress(address));
}

int RouteSaveLoadData(std::u16string_view keyword, std::u16string_view rest) {
    const bool isSave = EqualsNoCase(keyword, u"SAVE");
    if (!isSave && !EqualsNoCase(keyword, u"LOAD"))
        return 0;
    // A 0 for SAVE or LOAD without DATA comes after rest has replaced the statement text; for
    // other keywords the parse state is untouched.
    SetStatementText(rest);
    if (!MatchKeyword("DATA"))
        return 0;
    CmdSaveLoadData(isSave ? 1 : 0);
    return 1;
}

} // namespace tav
