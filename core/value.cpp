#include "core/value.h"

#include "core/parse_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tav {

// ---- Zero-filled blocks ----

namespace {

#if defined(__linux__)
// From this size on a block is pages of its own: the heap would write its zeros.
constexpr size_t kMappedBytes = size_t(1) << 20;
constexpr size_t kPageBytes = 4096;

size_t WholePages(size_t n) { return (n + kPageBytes - 1) & ~(kPageBytes - 1); }

void* MapZeroPages(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
#else
constexpr size_t kMappedBytes = SIZE_MAX; // the heap only
#endif

// Bytes [from, to) of a block made zero: pages of its own are handed back whole (they
// read as zero again and cost nothing), so a big shrink touches at most two pages.
void ZeroBytes(ZeroBlock& b, size_t from, size_t to) {
    if (from >= to)
        return;
    char* p = static_cast<char*>(b.bytes);
#if defined(__linux__)
    if (b.mapped && to - from >= 4 * kPageBytes) {
        const size_t first = WholePages(from), last = to & ~(kPageBytes - 1);
        std::memset(p + from, 0, first - from);
        madvise(p + first, last - first, MADV_DONTNEED);
        std::memset(p + last, 0, to - last);
        return;
    }
#endif
    std::memset(p + from, 0, to - from);
}

} // namespace

void ZeroBlockFree(ZeroBlock& b) {
#if defined(__linux__)
    if (b.mapped)
        munmap(b.bytes, b.capacity);
    else
#endif
        std::free(b.bytes);
    b = ZeroBlock();
}

bool ZeroBlockAllocate(ZeroBlock& b, size_t n) {
    ZeroBlockFree(b);
    if (n == 0)
        return true;
#if defined(__linux__)
    if (n >= kMappedBytes) {
        const size_t bytes = WholePages(n);
        if (bytes < n || !(b.bytes = MapZeroPages(bytes)))
            return false;
        b.capacity = bytes;
        b.mapped = true;
        return true;
    }
#endif
    if (!(b.bytes = std::calloc(n, 1)))
        return false;
    b.capacity = n;
    return true;
}

bool ZeroBlockResize(ZeroBlock& b, size_t used, size_t n) {
    if (n <= used) {
        ZeroBytes(b, n, used);
        return true;
    }
    if (n <= b.capacity)
        return true; // the bytes past used are zero already
    if (!b.bytes)
        return ZeroBlockAllocate(b, n);
#if defined(__linux__)
    if (b.mapped) {
        // An eighth more than asked, so growing by little steps remaps seldom; the pages
        // are given only when written.
        const size_t bytes = WholePages(std::max(n, b.capacity + b.capacity / 8));
        void* moved = mremap(b.bytes, b.capacity, bytes, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return false;
        b.bytes = moved;
        b.capacity = bytes;
        return true;
    }
    if (n >= kMappedBytes) {
        const size_t bytes = WholePages(std::max(n, b.capacity * 2));
        void* pages = bytes < n ? nullptr : MapZeroPages(bytes);
        if (!pages)
            return false;
        std::memcpy(pages, b.bytes, used);
        std::free(b.bytes);
        b.bytes = pages;
        b.capacity = bytes;
        b.mapped = true;
        return true;
    }
#endif
    const size_t bytes = std::max({n, b.capacity * 2, size_t(64)});
    void* grown = std::realloc(b.bytes, bytes);
    if (!grown)
        return false;
    std::memset(static_cast<char*>(grown) + b.capacity, 0, bytes - b.capacity);
    b.bytes = grown;
    b.capacity = bytes;
    return true;
}

int ExpectNumber(const Value& v) {
    if (v.type != ValueString)
        return 1;
    RaiseError(u"Expected a number");
    return 0;
}

int ExpectString(const Value& v) {
    if (v.type == ValueString)
        return 1;
    RaiseError(u"Expected a string");
    return 0;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareValues(const Value& a, const Value& b) {
    if ((a.type == ValueString) != (b.type == ValueString)) {
        RaiseError(u"Cannot compare a string with a number");
        return 0;
    }
    if (a.type == ValueString)
        return CompareText(a.text, b.text);
    if (a.type == ValueInteger && b.type == ValueInteger)
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    if (a.number < b.number)
        return -1;
    if (a.number > b.number)
        return 1;
    return 0;
}

} // namespace tav
