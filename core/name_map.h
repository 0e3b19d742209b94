// A map keyed by upper-case names (variables, SUBs, labels, name kinds...). Keys are
// stored upper-cased with ASCII folding and looked up in any case without building a
// string, by a hash computed over the folded code units: the interpreter looks names
// up for every operand, so lookups must not allocate. Open addressing with linear
// probing; entries live in nodes of their own, so their addresses stay valid until
// they are erased (array element caches rely on that).
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tav {

// FNV-1a over the ASCII-upper-cased code units.
inline uint64_t NameHash(std::u16string_view name) {
    uint64_t h = 1469598103934665603ull;
    for (char16_t c : name) {
        h ^= uint64_t(UpperAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

// The hash of name + suffix (an array's NAME + "()"), without building the string.
inline uint64_t NameHash(std::u16string_view name, std::u16string_view suffix) {
    uint64_t h = NameHash(name);
    for (char16_t c : suffix) {
        h ^= uint64_t(UpperAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

// Equal ignoring ASCII case; stored is already upper case.
inline bool NameEquals(std::u16string_view stored, std::u16string_view probe) {
    if (stored.size() != probe.size())
        return false;
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != UpperAscii(probe[i]))
            return false;
    return true;
}

// Counts the entries made and removed in every map (and maps moved or copied whole), so
// that a cache of where a name was found can tell that it may be stale: while the count
// stands still, every lookup finds what it found before.
inline uint64_t NameMapChanges = 0;

template <typename T> struct NameMap {
    struct Node {
        Text key; // upper case
        uint64_t hash;
        T value;
    };
    struct Slot {
        uint64_t hash = 0;
        Node* node = nullptr;
    };

    std::vector<Slot> slots; // size is 0 or a power of two
    size_t count = 0;
    // Nodes of the entries Clear removed, their values reset, for Insert to use again: a
    // map that is filled and emptied over and over (a routine's scope at each call)
    // allocates nothing once it has held its most entries.
    std::vector<Node*> spare;

    NameMap() = default;
    NameMap(const NameMap& other) { CopyFrom(other); }
    NameMap& operator=(const NameMap& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    NameMap(NameMap&& other) noexcept
        : slots(std::move(other.slots)), count(other.count), spare(std::move(other.spare)) {
        other.slots.clear();
        other.count = 0;
        other.spare.clear();
        ++NameMapChanges;
    }
    NameMap& operator=(NameMap&& other) noexcept {
        if (this != &other) {
            Clear();
            slots = std::move(other.slots);
            count = other.count;
            other.slots.clear();
            other.count = 0;
            spare.insert(spare.end(), other.spare.begin(), other.spare.end());
            other.spare.clear();
            ++NameMapChanges;
        }
        return *this;
    }
    ~NameMap() {
        Clear();
        for (Node* node : spare)
            delete node;
    }

    size_t Size() const { return count; }
    bool Empty() const { return count == 0; }

    T* Find(std::u16string_view key) { return Find(key, NameHash(key)); }
    T* Find(std::u16string_view key, uint64_t hash) {
        if (count == 0)
            return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (!s.node)
                return nullptr;
            if (s.hash == hash && NameEquals(s.node->key, key))
                return &s.node->value;
        }
    }
    // The entry keyed name + suffix; hash is NameHash(name, suffix).
    T* Find(std::u16string_view name, std::u16string_view suffix, uint64_t hash) {
        if (count == 0)
            return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (!s.node)
                return nullptr;
            const std::u16string_view key = s.node->key;
            if (s.hash == hash && key.size() == name.size() + suffix.size() &&
                NameEquals(key.substr(0, name.size()), name) &&
                NameEquals(key.substr(name.size()), suffix))
                return &s.node->value;
        }
    }
    const T* Find(std::u16string_view key) const { return const_cast<NameMap*>(this)->Find(key); }
    bool Contains(std::u16string_view key) const { return Find(key) != nullptr; }

    // The entry for key, made with a default value when missing; inserted tells which.
    T& Insert(std::u16string_view key, bool* inserted = nullptr) {
        return Insert(key, NameHash(key), inserted);
    }
    T& Insert(std::u16string_view key, uint64_t hash, bool* inserted = nullptr) {
        if (T* found = Find(key, hash)) {
            if (inserted)
                *inserted = false;
            return *found;
        }
        if ((count + 1) * 4 > slots.size() * 3)
            Grow();
        Node* node = nullptr;
        if (spare.empty()) {
            node = new Node{UpperText(key), hash, T()};
        } else {
            node = spare.back();
            spare.pop_back();
            node->key.assign(key.data(), key.size());
            for (char16_t& c : node->key)
                c = UpperAscii(c);
            node->hash = hash;
        }
        Place(node);
        ++count;
        ++NameMapChanges;
        if (inserted)
            *inserted = true;
        return node->value;
    }

    bool Erase(std::u16string_view key) {
        if (count == 0)
            return false;
        const uint64_t hash = NameHash(key);
        const size_t mask = slots.size() - 1;
        size_t i = size_t(hash) & mask;
        for (;; i = (i + 1) & mask) {
            if (!slots[i].node)
                return false;
            if (slots[i].hash == hash && NameEquals(slots[i].node->key, key))
                break;
        }
        delete slots[i].node;
        slots[i] = Slot();
        --count;
        ++NameMapChanges;
        // Backward-shift the rest of the cluster so no tombstones are needed.
        for (size_t j = (i + 1) & mask; slots[j].node; j = (j + 1) & mask) {
            size_t home = size_t(slots[j].hash) & mask;
            bool movable = (i <= j) ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                slots[i] = slots[j];
                slots[j] = Slot();
                i = j;
            }
        }
        return true;
    }

    // Exchanges the entries of two maps, each entry keeping its address. Not counted as a
    // change: the one user (the scope levels, CloseScopeLevel) puts a routine's level aside
    // at its return and gives it back to that routine's next call, with the same records;
    // a remembered lookup holds only for the routine it was made under (LevelOccupant).
    void Swap(NameMap& other) noexcept {
        slots.swap(other.slots);
        std::swap(count, other.count);
        spare.swap(other.spare);
    }

    // Empties the map but keeps its slot table and (values reset) its nodes, so a level
    // that is filled and emptied on every call does not allocate.
    void Clear() {
        if (count != 0)
            ClearEntries();
    }

    // fn(const Text& key, T& value) for every entry, in no particular order. The map
    // must not be changed during the walk.
    template <typename Fn> void ForEach(Fn fn) {
        for (Slot& s : slots)
            if (s.node)
                fn(static_cast<const Text&>(s.node->key), s.node->value);
    }
    template <typename Fn> void ForEach(Fn fn) const {
        for (const Slot& s : slots)
            if (s.node)
                fn(static_cast<const Text&>(s.node->key), static_cast<const T&>(s.node->value));
    }
    std::vector<Text> Keys() const {
        std::vector<Text> keys;
        keys.reserve(count);
        for (const Slot& s : slots)
            if (s.node)
                keys.push_back(s.node->key);
        return keys;
    }

  private:
    [[gnu::noinline]] void ClearEntries() {
        for (Slot& s : slots) {
            if (s.node) {
                s.node->value = T();
                spare.push_back(s.node);
            }
            s = Slot();
        }
        ++NameMapChanges;
        count = 0;
    }
    void Place(Node* node) {
        const size_t mask = slots.size() - 1;
        size_t i = size_t(node->hash) & mask;
        while (slots[i].node)
            i = (i + 1) & mask;
        slots[i] = Slot{node->hash, node};
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 16 : old.size() * 2, Slot());
        for (Slot& s : old)
            if (s.node)
                Place(s.node);
    }
    void CopyFrom(const NameMap& other) {
        slots.assign(other.slots.size(), Slot());
        for (const Slot& s : other.slots)
            if (s.node)
                Place(new Node{s.node->key, s.node->hash, s.node->value});
        count = other.count;
        ++NameMapChanges;
    }
};

} // namespace tav
