/*
 * Gives program variables addresses in a simulated memory and turns byte reads and writes at those
 * addresses into accesses to the live variables. VariableAddress binds a variable the first time
 * its address is asked for; peeks and pokes then find the binding with AddressInBinding, which
 * leaves its index in CurrentBinding for BoundElementAt to resolve. Bindings hold a name and a
 * scope level instead of a pointer, so the variable is looked up afresh on each access. Addresses
 * outside every binding fall through to sparse pages of free memory, created on first write.
 */
#include "interpreter/variable_memory.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/variables.h"

#include <cstring>

namespace tav {

// Sorted by baseAddress, because entries are only appended and addresses only grow; the binary
// search in AddressInBinding depends on this.
std::vector<VariableBinding> VariableBindings;
// Changed by a successful AddressInBinding but not by a failed one, so it means something only
// right after a call that returned 1.
int64_t CurrentBinding = -1;
int64_t NextSimulatedAddress = kFirstSimulatedAddress;
std::unordered_map<int64_t, std::unique_ptr<FreeMemoryPage>> SimulatedFreeMemory;

namespace {

// The hardware reset before every run clears the simulated memory too.
const bool kResetRegistered = [] {
    HardwareHooks.ResetSimulatedMemory = ResetSimulatedMemory;
    return true;
}();

// The 8-byte little-endian image of a variable's number: an integer as two's complement
// (a float bound as an integer rounded, halves to even), a float as its IEEE double.
uint64_t NumberImage(const VarRef& v, bool isInteger) {
    if (isInteger)
        return v.IsInteger() ? uint64_t(v.Integer()) : uint64_t(RoundHalfEvenToInt64(v.Number()));
    const double x = v.Number();
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

void StoreNumberImage(const VarRef& v, uint64_t bits, bool isInteger) {
    if (isInteger) {
        v.SetInteger(int64_t(bits));
        return;
    }
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    v.SetNumber(x);
}

// The last page looked up: runs of bytes stay on one page.
int64_t LastPageNumber = 0;
// Stays valid while the map grows, since each page is a separate heap object; it must be cleared
// whenever the pages are freed.
FreeMemoryPage *LastPage = nullptr;

// The byte of free memory at address; nullptr when its page was never written and
// create is false.
uint8_t *FreeMemoryByte(int64_t address, bool create) {
    // The unsigned casts make a negative address give a well-defined page number and an offset
    // inside the page.
    const int64_t number = int64_t(uint64_t(address) >> kFreeMemoryPageBits);
    const size_t offset = size_t(uint64_t(address) & ((uint64_t(1) << kFreeMemoryPageBits) - 1));
    if (!LastPage || LastPageNumber != number) {
        auto found = SimulatedFreeMemory.find(number);
        if (found == SimulatedFreeMemory.end()) {
            if (!create)
                return nullptr;
            found = SimulatedFreeMemory.emplace(number, std::make_unique<FreeMemoryPage>()).first;
            // A new page starts as zeros, matching the 0 that PeekSimulatedByte reports for a page
            // that was never written.
            found->second->fill(0);
        }
        LastPageNumber = number;
        LastPage = found->second.get();
    }
    return &(*LastPage)[offset];
}

} // namespace

void ResetSimulatedMemory() {
    (void)kResetRegistered;
    VariableBindings.clear();
    SimulatedFreeMemory.clear();
    LastPage = nullptr;
    CurrentBinding = -1;
    NextSimulatedAddress = kFirstSimulatedAddress;
}

int64_t VariableAddress(std::u16string_view key, int64_t level) {
    const Text upper = UpperText(key);
    // An existing binding is returned without looking at the variable, so the address stays the
    // same until the next reset even if the variable is erased or made again.
    for (const VariableBinding &b : VariableBindings)
        if (b.scope == level && b.name == upper)
            return b.baseAddress;
    const Variable *v = FindVariableAt(level, upper);
    if (!v)
        return 0;
    VariableBinding b;
    b.name = upper;
    b.scope = level;
    b.baseAddress = NextSimulatedAddress;
    b.isString = v->isString;
    b.isInteger = v->isInteger;
    // A string element is one length byte followed by room for 255 characters; a number takes 8
    // bytes.
    b.elementSize = v->isString ? 256 : 8;
    int64_t count = 1;
    if (upper.size() > 2 && upper.compare(upper.size() - 2, 2, u"()") == 0) {
        b.arrayName = upper.substr(0, upper.size() - 2);
        b.ndims = v->ndims;
        b.ub1 = v->ub1;
        count = ArrayElementCount(v->ndims, v->ub1, v->ub2);
    }
    b.totalSize = count * b.elementSize;
    // Rounds the size up to 16 and adds a 16-byte gap: a single number advances the address by 32,
    // a single string by 272. Bytes just past a variable therefore belong to free memory and not
    // to the next variable.
    NextSimulatedAddress += (b.totalSize + 15) / 16 * 16 + 16;
    VariableBindings.push_back(std::move(b));
    return VariableBindings.back().baseAddress;
}

int AddressInBinding(int64_t address) {
    // The first binding that starts above the address; the one before may hold it.
    size_t low = 0, high = VariableBindings.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (VariableBindings[mid].baseAddress <= address)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == 0)
        return 0;
    const VariableBinding &b = VariableBindings[low - 1];
    // The address lies in the gap after this binding or beyond the last one, so it is free memory.
    if (address >= b.baseAddress + b.totalSize)
        return 0;
    CurrentBinding = int64_t(low - 1);
    return 1;
}

VarRef BoundElementAt(int64_t address, bool create) {
    if (CurrentBinding < 0 || CurrentBinding >= int64_t(VariableBindings.size()))
        return {};
    const VariableBinding &b = VariableBindings[size_t(CurrentBinding)];
    // A level above the running one is closed (whatever a routine held in place there).
    if (b.scope < 0 || b.scope >= kScopeLevels || b.scope > CallDepth)
        return {};
    VariableMap &map = Scopes[b.scope].variables;
    if (b.arrayName.empty()) {
        if (Variable *v = map.Find(b.name))
            return v;
        if (!create)
            return {};
        // A scalar that no longer exists is made again with the type it had when bound, so the
        // byte layout the caller works with still fits.
        Variable &v = map.Insert(b.name);
        v.isString = b.isString;
        v.isInteger = b.isInteger;
        return &v;
    }
    // Element n in flat order, by the shape the array had when it was bound.
    Variable *d = map.Find(b.name);
    if (!d || d->ndims < 1)
        return {};
    const int64_t n = (address - b.baseAddress) / b.elementSize;
    int64_t i = n + OptionBase, j = 0;
    // The first index varies fastest. With OptionBase 0 and ub1 3 a column has 4 elements, so n =
    // 6 gives i = 2 and j = 1.
    if (b.ndims == 2) {
        const int64_t size1 = b.ub1 - OptionBase + 1;
        if (size1 <= 0)
            return {};
        i = n % size1 + OptionBase;
        j = n / size1 + OptionBase;
    }
    if (d->ndims != (b.ndims == 2 ? 2 : 1))
        return {};
    const VarRef e = ArrayElementAt(*d, i, j, false);
    if (!e)
        return {};
    // An element not yet made reads as absent, which peeks report as 0; a poke marks it as made.
    const bool made = d->elements->made[size_t(e.slot)];
    if (!made && !create)
        return {};
    d->elements->Mark(e.slot);
    return e;
}

int PeekSimulatedByte(int64_t address) {
    if (!AddressInBinding(address)) {
        const uint8_t *byte = FreeMemoryByte(address, false);
        return byte ? *byte : 0;
    }
    const VariableBinding &b = VariableBindings[size_t(CurrentBinding)];
    const int64_t offset = (address - b.baseAddress) % b.elementSize;
    const VarRef v = BoundElementAt(address, false);
    if (!v)
        return 0;
    if (b.isString) {
        const std::u16string_view text = v.Str();
        // "AB" reads as 2, 65, 66 and then 0 for every offset past its length.
        if (offset == 0)
            return int(text.size() & 255);
        return int64_t(text.size()) >= offset ? int(text[size_t(offset - 1)] & 255) : 0;
    }
    // Offset 0 is the lowest byte: the integer 258 gives 2 at offset 0 and 1 at offset 1.
    return int((NumberImage(v, b.isInteger) >> (8 * offset)) & 255);
}

void PokeSimulatedByte(int64_t address, int64_t byte) {
    const uint8_t value = uint8_t(byte & 255);
    if (!AddressInBinding(address)) {
        *FreeMemoryByte(address, true) = value;
        return;
    }
    const VariableBinding &b = VariableBindings[size_t(CurrentBinding)];
    const int64_t offset = (address - b.baseAddress) % b.elementSize;
    const bool isString = b.isString, isInteger = b.isInteger;
    const VarRef v = BoundElementAt(address, true);
    if (!v)
        return;
    if (v.IsConstant()) {
        RaiseError(u"Cannot change a constant");
        return;
    }
    if (isString) {
        if (!v.IsString())
            return; // re-declared as a number since it was bound
        Text text(v.Str());
        if (offset == 0) {
            // Writing the length byte cuts the string or pads it with spaces: 5 written to "ABC"
            // gives "ABC" and two spaces. Characters past the length or with the value 0 are
            // ignored below.
            if (value < text.size())
                text.resize(value);
            else
                text.append(value - text.size(), u' ');
        } else if (int64_t(text.size()) >= offset && value != 0) {
            text[size_t(offset - 1)] = char16_t(value);
        } else {
            return;
        }
        v.SetStr(text);
        return;
    }
    // One byte is replaced inside the full 8-byte image, so a float passes through intermediate
    // values while its bytes are poked one at a time.
    uint64_t image = NumberImage(v, isInteger);
    const int shift = int(8 * offset);
    image = (image & ~(uint64_t(255) << shift)) | (uint64_t(value) << shift);
    StoreNumberImage(v, image, isInteger);
}

// Writes n bytes of one number in a single step. False means nothing was written, as for strings,
// free memory or a range crossing elements: 4 bytes fit at offset 4 but not at offset 6.
bool PokeSimulatedNumberBytes(int64_t address, uint64_t value, int n) {
    if (n < 1 || n > 8 || !AddressInBinding(address))
        return false;
    const VariableBinding &b = VariableBindings[size_t(CurrentBinding)];
    const int64_t offset = (address - b.baseAddress) % b.elementSize;
    if (b.isString || offset + n > 8 || address + n > b.baseAddress + b.totalSize)
        return false;
    const bool isInteger = b.isInteger;
    const VarRef v = BoundElementAt(address, true);
    if (!v)
        return false;
    if (v.IsConstant()) {
        RaiseError(u"Cannot change a constant");
        // True although nothing was stored: the error has been raised, so the access counts as
        // handled.
        return true;
    }
    const int shift = int(8 * offset);
    // Eight bytes need their own case because shifting a 64-bit value by 64 is undefined; n = 2
    // gives the mask 0xFFFF.
    const uint64_t mask = n == 8 ? ~uint64_t(0) : ((uint64_t(1) << (8 * n)) - 1);
    uint64_t image = NumberImage(v, isInteger);
    image = (image & ~(mask << shift)) | ((value & mask) << shift);
    StoreNumberImage(v, image, isInteger);
    return true;
}

} // namespace tav
