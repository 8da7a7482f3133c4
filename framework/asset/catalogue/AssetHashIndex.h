// framework/asset/catalogue/AssetHashIndex.h
//
// The asset map's name hash -> bundle table in the shape its lookups want: one flat, open-addressed array of
// (hash, bundle number) slots, probed linearly, and each distinct bundle name stored once. A lookup touches one
// slot line and a short name table that stays cached, where a node-based map walks a bucket and a node per find;
// a release map has hundreds of thousands of assets over a few thousand bundles, so it also holds far less.
// A later Set of a hash replaces the earlier bundle, as the map file's order asks.
// Threads: none of its own; filled once by the reader, then only read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vorex::Framework::Asset {

class AssetHashIndex {
public:
    void Reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        if (capacity > m_slots.size())
            Rehash(capacity);
    }

    void Set(std::uint32_t hash, std::string_view bundle) {
        if ((m_count + 1) * 2 > m_slots.size())
            Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::uint32_t number = BundleNumber(bundle);
        Slot& slot = m_slots[SlotOf(hash)];
        if (slot.bundle == kEmpty) {
            slot.hash = hash;
            ++m_count;
        }
        slot.bundle = number;
    }

    // The bundle of `hash`, or null.
    const std::string* Find(std::uint32_t hash) const {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[SlotOf(hash)];
        return slot.bundle == kEmpty ? nullptr : &m_names[slot.bundle];
    }
    bool contains(std::uint32_t hash) const { return Find(hash) != nullptr; }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The distinct bundle names, in the order first set.
    const std::vector<std::string>& BundleNames() const { return m_names; }
    bool HoldsBundle(const std::string& bundle) const { return m_numbers.contains(bundle); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t bundle = kEmpty;
    };

    // The slot holding `hash`, or the empty slot where it would go. The stored hashes are a multiply-and-add
    // over the name, so a multiplicative mix spreads their low bits before the mask.
    std::size_t SlotOf(std::uint32_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = (hash * 0x9E3779B1u) & mask;; i = (i + 1) & mask)
            if (m_slots[i].bundle == kEmpty || m_slots[i].hash == hash)
                return i;
    }

    std::uint32_t BundleNumber(std::string_view bundle) {
        const auto [it, added] = m_numbers.try_emplace(std::string(bundle), static_cast<std::uint32_t>(m_names.size()));
        if (added)
            m_names.push_back(it->first);
        return it->second;
    }

    void Rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.bundle != kEmpty)
                m_slots[SlotOf(slot.hash)] = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::uint32_t> m_numbers;
};

} // namespace Vorex::Framework::Asset
