/*
 * Copies a grass component and manages its list of prototypes, which the rest of the code
 * addresses by layer index. A new list takes effect through SetPrototypes, in Clone too, so old
 * entries are disposed and new ones refreshed in one place.
 */
#include "foliage/grass/FoliageMagic.h"

namespace Foliage {

std::shared_ptr<Platform::Component> FoliageMagic::Clone() const {
    auto copy = std::make_shared<FoliageMagic>();
    FoliageMagic& c = *copy;
    c.m_FoliageOffset = m_FoliageOffset;
    c.m_FoliageSize = m_FoliageSize;
    c.m_BigWorld = m_BigWorld;
    c.m_WorldOffset = m_WorldOffset;
    c.m_World_X = m_World_X;
    c.m_World_Z = m_World_Z;
    c.m_IsPrefab = m_IsPrefab;
    c.m_FileMode = m_FileMode;
    c.m_DataRoot = m_DataRoot;
    c.m_LoadPath = m_LoadPath;
    c.m_FileBytes = m_FileBytes;
    c.m_TierNum = m_TierNum;
    c.m_HeightmapResolution = m_HeightmapResolution;
    c.m_LODDistance = m_LODDistance;
    c.m_LODPercentage = m_LODPercentage;
    c.m_LODBlend = m_LODBlend;
    c.m_RenderMode = m_RenderMode;
    c.m_InstancedLayer = m_InstancedLayer;
    c.m_MaskAngle = m_MaskAngle;
    c.m_UseLightmap = m_UseLightmap;
    c.m_PatchSamples = m_PatchSamples;
    c.m_PatchCount = m_PatchCount;
    c.m_Resolution = m_Resolution;
    c.m_DataGranularity = m_DataGranularity;
    c.m_GuidName = m_GuidName;
    c.m_Gens = m_Gens;
    // The copy gets prototype objects of its own, because SetPrototypes disposes the entries it
    // replaces and a shared one would be disposed for both components. Null entries are kept so
    // that layer indices stay the same.
    std::vector<std::shared_ptr<FoliagePrototype>> prototypes;
    for (const auto& p : m_Prototypes)
        prototypes.push_back(p ? std::make_shared<FoliagePrototype>(p->m_Layer, p->m_Tier, p->m_Scale) : nullptr);
    c.SetPrototypes(std::move(prototypes));
    return copy;
}

void FoliageMagic::SetPrototypes(std::vector<std::shared_ptr<FoliagePrototype>> fplist) {
    // Disposal comes before the refresh, so a prototype that is in both lists ends up refreshed.
    for (auto& prototype : m_Prototypes)
        if (prototype)
            prototype->Dispose();
    m_Prototypes = std::move(fplist);
    for (auto& prototype : m_Prototypes)
        if (prototype)
            prototype->Refresh();
    SetAllPatchDirty();
}

// The result is not owned, and is null for an empty slot as well as for an index out of range.
FoliagePrototype* FoliageMagic::GetPrototype(std::int32_t layer) const {
    if (layer < 0 || layer >= GetPrototypesCount())
        return nullptr;
    return m_Prototypes[static_cast<std::size_t>(layer)].get();
}

bool FoliageMagic::IsValid(std::int32_t layer) const {
    const FoliagePrototype* prototype = GetPrototype(layer);
    return prototype != nullptr && prototype->IsValid();
}

std::int32_t FoliageMagic::GetLayerMaxUnit(std::int32_t nLayerIndex) const {
    const FoliagePrototype* prototype = GetPrototype(nLayerIndex);
    return prototype != nullptr && prototype->m_Layer ? prototype->m_Layer->m_PerUnitNum : 0;
}

// True for an empty list; a single null entry, or one failing level from 0 to 2, makes it false.
bool FoliageMagic::CheckFoliageAsset() const {
    for (const auto& prototype : m_Prototypes)
        for (std::int32_t level = 0; level < 3; ++level)
            if (!prototype || !prototype->IsIsValid(level))
                return false;
    return true;
}

} // namespace Foliage
