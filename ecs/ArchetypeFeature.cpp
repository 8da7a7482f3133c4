#include "ecs/ArchetypeFeature.h"

#include <bit>
#include <cstdint>

#include "ecs/AccelHelper.h"

namespace ECS {
namespace NC = framework::Native::core;

ArchetypeFeature::ArchetypeFeature(NC::AllocatorType type)
    : componentTypeArrays(ComponentType::COMPONENT_BITMAP_MAX_LENGTH, type) {}

bool ArchetypeFeature::RemoveComponentType(int typeId) {
    ComponentType::ValidateId(typeId);
    if (!componentTypeArrays.Get(typeId))
        return false;
    componentTypeArrays.Set(typeId, false);
    --_count;
    return true;
}

void ArchetypeFeature::CopyFrom(const ArchetypeFeature& targetFeature) {
    targetFeature.componentTypeArrays.CopyTo(componentTypeArrays);
    _count = targetFeature._count;
}

void ArchetypeFeature::Clear() {
    if (_count == 0)
        return;
    // Bit by bit, each Set keeping the hash: a component set has a few bits in its ten words, which costs less
    // than clearing the whole bitmap through UnsafeUtility's replaceable back end.
    const std::int64_t* words = componentTypeArrays.GetDataPtr();
    const int length = componentTypeArrays.Length();
    for (int w = 0; w < length; ++w) {
        for (std::uint64_t bits = static_cast<std::uint64_t>(words[w]); bits != 0; bits &= bits - 1)
            componentTypeArrays.Set(w * 64 + std::countr_zero(bits), false);
    }
    _count = 0;
}

void ArchetypeFeature::Dispose() {
    componentTypeArrays.Dispose();
    componentTypeArrays = NC::NativeBitMap::Null;
}

ArchetypeFilter::ArchetypeFilter(int len, NC::AllocatorType type) : _none(len, type), _all(len, type) {}

void ArchetypeFilter::Add(const ComponentType& type) {
    ComponentType::ValidateId(type.id);
    if (type.AccessModeType == ComponentType::AccessMode::Subtractive)
        _none.Set(type.id, true);
    else
        _all.Set(type.id, true);
}

bool ArchetypeFilter::MatchArchetype(const ArchetypeFeature& feature) const {
    // The words of native bitmaps are aligned 64-bit words: tested as such (the same answer as the 32-bit tests
    // over twice the length), both tests always run, one branch at the end.
    const std::int64_t* words = feature.componentTypeArrays.GetDataPtr();
    const bool excluded =
        AccelHelper::BitmapContainsAnyOf64(words, _none.GetDataPtr(), static_cast<std::uint32_t>(_none.Length()));
    const bool held = AccelHelper::BitmapContains(words, _all.GetDataPtr(), static_cast<std::uint32_t>(_all.Length()));
    return !excluded & held;
}

void ArchetypeFilter::CopyTo(ArchetypeFilter target) const {
    _none.CopyTo(target._none);
    _all.CopyTo(target._all);
}

void ArchetypeFilter::Clear() {
    _all.Clear();
    _none.Clear();
}

void ArchetypeFilter::Dispose() {
    _all.Dispose();
    _none.Dispose();
}

} // namespace ECS
