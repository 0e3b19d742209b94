// Simulated variable memory: variables live in maps and array stores, so VARADDR binds a
// variable to a range of simulated addresses on first use, and every byte read or
// written in that range becomes a read or change of the variable's value (8 bytes a
// number, 256 a string: length byte and character codes). Bytes outside every binding
// live in a map of their own.
#pragma once
#include "core/value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tav {

constexpr int64_t kFirstSimulatedAddress = 0x20010000;

struct VariableBinding {
    Text name;      // the key bound: a scalar's (N, A$) or an array descriptor's (A())
    Text arrayName; // an array's name without "()"; "" for a scalar
    int64_t scope = 0;
    int64_t baseAddress = 0;
    int64_t totalSize = 0;   // bytes: elementSize x element count
    int64_t elementSize = 8; // 256 for strings, 8 for numbers
    bool isString = false;
    bool isInteger = false;
    int64_t ndims = 0; // an array's dimensions and first bound, copied when bound
    int64_t ub1 = 0;
};

extern std::vector<VariableBinding> VariableBindings;
extern int64_t CurrentBinding; // index set by the last AddressInBinding; -1 none
extern int64_t NextSimulatedAddress;
// Bytes POKEd outside every binding, in pages of 4 KB made on first write (page number
// = address >> 12), so a program that fills megabytes costs about as many bytes.
constexpr int kFreeMemoryPageBits = 12;
using FreeMemoryPage = std::array<uint8_t, size_t(1) << kFreeMemoryPageBits>;
extern std::unordered_map<int64_t, std::unique_ptr<FreeMemoryPage>> SimulatedFreeMemory;

// address + offset in the simulated address space, which wraps as 64-bit unsigned.
inline int64_t OffsetAddress(int64_t address, int64_t offset) {
    return int64_t(uint64_t(address) + uint64_t(offset));
}

// Empties the bindings and the loose bytes; addresses start again at &H20010000.
void ResetSimulatedMemory();
// The address of key at level (bound now when it was not yet); 0 when the level does
// not hold the key.
int64_t VariableAddress(std::u16string_view key, int64_t level);
// 1 when a binding holds the address (it becomes CurrentBinding), else 0. Bindings are
// made at rising addresses, so they are searched by halves.
int AddressInBinding(int64_t address);
// The element of CurrentBinding at address; created when missing and create is set.
VarRef BoundElementAt(int64_t address, bool create);
int PeekSimulatedByte(int64_t address);
void PokeSimulatedByte(int64_t address, int64_t byte);
// Writes the n low bytes of value (least significant first) at address when they all
// fall in one numeric element of a binding, in one step: a 64-bit integer written byte
// by byte would pass through values a variable's number cannot hold. False (nothing
// written) when the bytes are not all in one numeric element.
bool PokeSimulatedNumberBytes(int64_t address, uint64_t value, int n);

} // namespace tav
