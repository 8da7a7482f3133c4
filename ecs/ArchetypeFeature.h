// ecs/ArchetypeFeature.h
//
// ArchetypeFeature — a component set: a bitmap of COMPONENT_BITMAP_MAX_LENGTH (10) words over type ids, with
// the count of set bits. The world finds archetypes by it: equality is bitmap equality (hash, length, words),
// the hash the bitmap's running hash; the count takes no part.
// ArchetypeFilter — what a group requires: every type of `_all` present, none of `_none`. Matching is two
// word-wise tests over 10 words whatever the component count.
// Both are plain handles over NativeBitMaps; Dispose frees them. Threads: read-only while jobs run.
#pragma once
#include <cstdint>

#include "ecs/ComponentType.h"
#include "native/core/containers/NativeBitMap.h"

namespace ECS {

struct ArchetypeFeature {
    framework::Native::core::NativeBitMap componentTypeArrays;
    std::int32_t _count = 0;

    ArchetypeFeature() = default;
    explicit ArchetypeFeature(framework::Native::core::AllocatorType type);

    // False when the bit is set already (the id is checked against the 640-id limit). Inline with
    // HasComponentType: each runs for every component an entity is made with.
    bool AddComponentType(int typeId) {
        ComponentType::ValidateId(typeId);
        if (componentTypeArrays.Get(typeId))
            return false;
        componentTypeArrays.Set(typeId, true);
        ++_count;
        return true;
    }
    bool RemoveComponentType(int typeId);
    bool HasComponentType(int typeId) const {
        if (typeId < 0 || typeId >= ComponentType::kTypeIdLimit)
            return false;
        return componentTypeArrays.Get(typeId);
    }
    int Count() const { return _count; }
    void CopyFrom(const ArchetypeFeature& targetFeature);
    void Clear();
    void Dispose();

    bool Equals(const ArchetypeFeature& other) const { return componentTypeArrays.Equals(other.componentTypeArrays); }
    friend bool operator==(const ArchetypeFeature& a, const ArchetypeFeature& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return componentTypeArrays.GetHashCode(); }
};

struct ArchetypeFilter {
    static const ArchetypeFilter Null;

    framework::Native::core::NativeBitMap _none;
    framework::Native::core::NativeBitMap _all;

    constexpr ArchetypeFilter() = default;
    ArchetypeFilter(int len, framework::Native::core::AllocatorType type);

    // Subtractive types into `_none`, the others into `_all`.
    void Add(const ComponentType& type);
    // False when the feature shares a bit with `_none`; else whether it holds every bit of `_all`.
    bool MatchArchetype(const ArchetypeFeature& feature) const;
    void CopyTo(ArchetypeFilter target) const;
    void Clear();
    void Dispose();

    bool Equals(const ArchetypeFilter& other) const { return _all.Equals(other._all) && _none.Equals(other._none); }
    friend bool operator==(const ArchetypeFilter& a, const ArchetypeFilter& b) { return a.Equals(b); }
    // hash(_none) ^ (hash(_all) * 397), wrapping 32-bit.
    std::int32_t GetHashCode() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(_none.GetHashCode()) ^
                                         (static_cast<std::uint32_t>(_all.GetHashCode()) * 397u));
    }
};

inline constexpr ArchetypeFilter ArchetypeFilter::Null{};

} // namespace ECS
