#include "interpreter/arrays.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"

#include <charconv>
#include <new>
#include <string>

namespace tav {

std::vector<std::unique_ptr<Variable*[]>> ScopeCacheBlocks[65];
int64_t ScopeGenerations[65];
int64_t CacheGenerationCounter = 0;
int ElementCacheBypass = 0;
NameMap<Text> LastElementKeys;
int64_t LastElementIndex1 = 0;
int64_t LastElementIndex2 = 0;
int64_t LastElementIndexCount = 0;

namespace {

constexpr int64_t kMaxCacheSlots = 4000000;

void AppendInteger(Text& t, int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    for (const char* p = buf; p < r.ptr; ++p)
        t += char16_t(*p);
}

// Key buffers reused between accesses, so a cached element read builds no string.
Text DescriptorKeyBuffer;

} // namespace

int64_t ArrayElementCount(int64_t ndims, int64_t ub1, int64_t ub2) {
    const int64_t size1 = ub1 - OptionBase + 1;
    const int64_t size2 = ndims == 2 ? ub2 - OptionBase + 1 : 1;
    if (size1 < 0 || size2 < 0)
        return 0;
    return size1 * size2;
}

Text ElementKey(std::u16string_view name, int64_t count, int64_t i, int64_t j) {
    Text key(name);
    key += u'(';
    AppendInteger(key, i);
    if (count == 2) {
        key += u',';
        AppendInteger(key, j);
    }
    key += u')';
    return key;
}

Text ArrayElementKey(std::u16string_view name, int64_t ndims, int64_t ub1, int64_t n) {
    if (ndims == 2) {
        const int64_t size1 = ub1 - OptionBase + 1;
        if (size1 <= 0)
            return ElementKey(name, 2, OptionBase, OptionBase);
        return ElementKey(name, 2, n % size1 + OptionBase, n / size1 + OptionBase);
    }
    return ElementKey(name, 1, n + OptionBase, 0);
}

void AllocateElementCache(int64_t level, Variable& descriptor) {
    descriptor.elementCache = nullptr;
    if (level < 0 || level > 64 || descriptor.ub1 < 0 || descriptor.ub2 < 0)
        return;
    const int64_t slots = (descriptor.ub1 + 1) * (descriptor.ub2 + 1);
    if (descriptor.ub1 >= kMaxCacheSlots || descriptor.ub2 >= kMaxCacheSlots || slots < 1 ||
        slots > kMaxCacheSlots)
        return; // a large array runs without a cache
    Variable** block = new (std::nothrow) Variable* [size_t(slots)]();
    if (!block)
        return;
    ScopeCacheBlocks[level].emplace_back(block);
    descriptor.elementCache = block;
    descriptor.cacheGeneration = ScopeGenerations[level];
    descriptor.cacheUb1 = descriptor.ub1;
    descriptor.cacheUb2 = descriptor.ub2;
}

void ReleaseScopeCaches(int64_t level) {
    if (level < 0 || level > 64)
        return;
    ScopeGenerations[level] = ++CacheGenerationCounter;
    ScopeCacheBlocks[level].clear();
}

Variable* ParseArrayElement(std::u16string_view name) {
    DescriptorKeyBuffer.assign(name.data(), name.size());
    DescriptorKeyBuffer += u"()";
    const int64_t level = FindVariableScope(DescriptorKeyBuffer);
    if (level < 0) {
        const Text upper = UpperText(name);
        RaiseError(u"Array " + upper + u" is not declared (use DIM " + upper + u"(n))");
        return nullptr;
    }
    Variable& d = *Scopes[level].variables.Find(DescriptorKeyBuffer);
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return nullptr;
    }
    int64_t count = 1, j = 0;
    const int64_t i = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return nullptr;
    if (AcceptToken(",")) {
        count = 2;
        j = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return nullptr;
    }
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return nullptr;
    }
    if (count != d.ndims) {
        Text message = u"Array " + UpperText(name) + u" has ";
        AppendInteger(message, d.ndims);
        RaiseError(message + u" dimension(s)");
        return nullptr;
    }
    if (i < OptionBase || i > d.ub1 || (count == 2 && (j < OptionBase || j > d.ub2))) {
        RaiseError(u"Index out of bounds");
        return nullptr;
    }
    LastElementIndex1 = i;
    LastElementIndex2 = j;
    LastElementIndexCount = count;
    int64_t slot = -1;
    if (!ElementCacheBypass) {
        if (!d.elementCache || d.cacheGeneration != ScopeGenerations[level] ||
            d.cacheUb1 != d.ub1 || d.cacheUb2 != d.ub2)
            AllocateElementCache(level, d);
        if (d.elementCache) {
            slot = count == 1 ? i : i * (d.ub2 + 1) + j;
            if (Variable* cached = d.elementCache[slot])
                return cached;
        }
    }
    const Text key = ElementKey(UpperText(name), count, i, j);
    bool inserted = false;
    Variable& element = Scopes[level].variables.Insert(key, &inserted);
    if (inserted) {
        element.isString = d.isString;
        element.isInteger = d.isInteger;
    }
    if (slot >= 0)
        d.elementCache[slot] = &element;
    if (ElementCacheBypass)
        LastElementKeys.Insert(UpperText(name) + u"()") = key;
    return &element;
}

} // namespace tav
