#include "ecs/ArchetypeFeature.h"

#include "ecs/AccelHelper.h"

namespace ECS {
namespace NC = framework::Native::core;

ArchetypeFeature::ArchetypeFeature(NC::AllocatorType type)
    : componentTypeArrays(ComponentType::COMPONENT_BITMAP_MAX_LENGTH, type) {}

bool ArchetypeFeature::AddComponentType(int typeId) {
    ComponentType::ValidateId(typeId);
    if (componentTypeArrays.Get(typeId))
        return false;
    componentTypeArrays.Set(typeId, true);
    ++_count;
    return true;
}

bool ArchetypeFeature::RemoveComponentType(int typeId) {
    ComponentType::ValidateId(typeId);
    if (!componentTypeArrays.Get(typeId))
        return false;
    componentTypeArrays.Set(typeId, false);
    --_count;
    return true;
}

bool ArchetypeFeature::HasComponentType(int typeId) const {
    if (typeId < 0 || typeId >= ComponentType::kTypeIdLimit)
        return false;
    return componentTypeArrays.Get(typeId);
}

void ArchetypeFeature::CopyFrom(const ArchetypeFeature& targetFeature) {
    targetFeature.componentTypeArrays.CopyTo(componentTypeArrays);
    _count = targetFeature._count;
}

void ArchetypeFeature::Clear() {
    if (_count != 0) {
        componentTypeArrays.Clear();
        _count = 0;
    }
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
