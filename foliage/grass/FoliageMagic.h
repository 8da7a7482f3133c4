// foliage/grass/FoliageMagic.h
//
// FoliageMagic — one grass component (one per world block). This holds the placement the foliage manager reads
// and writes when it ties several components into one streamed world:
//  - m_FoliageOffset: the block's lower-left corner on the ground plane (x, z); m_FoliageSize its extent (x, y, z).
//  - m_BigWorld, m_WorldOffset, m_World_X, m_World_Z: whether the block is part of a streamed world, that world's
//    lower-left corner, and the block's column and row in it (set by FoliageMagicManager::SyncBigWorldInfo).
//  - SetAllPatchDirty: every patch must regenerate; each call bumps AllPatchDirtyCount, which the patch window
//    compares against the count it last rebuilt with.
//  - The prototype list: the index in it is the grass layer number of the data file and the patches.
//    SetPrototypes disposes the current ones, takes the new list in order, refreshes each and dirties every
//    patch. GetPrototype answers null outside the list; GetLayerMaxUnit answers 0 there. CheckFoliageAsset:
//    every prototype has a mesh and both instanced copies at levels 0, 1 and 2.
// Threads: main thread only (the manager's operations run there).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foliage/grass/FoliagePrototype.h"
#include "platform/engine/Math.h"

namespace Foliage {

class FoliageMagic {
public:
    Platform::Vector2 m_FoliageOffset{0, 0};
    Platform::Vector3 m_FoliageSize{512, 0, 512};
    bool m_BigWorld = false;
    Platform::Vector2 m_WorldOffset{0, 0};
    std::int16_t m_World_X = 0;
    std::int16_t m_World_Z = 0;

    void SetAllPatchDirty() { ++m_AllPatchDirtyCount; }
    std::uint32_t AllPatchDirtyCount() const { return m_AllPatchDirtyCount; }

    void SetPrototypes(std::vector<std::shared_ptr<FoliagePrototype>> fplist);
    FoliagePrototype* GetPrototype(std::int32_t layer) const;
    std::int32_t GetPrototypesCount() const { return static_cast<std::int32_t>(m_Prototypes.size()); }
    bool IsValid(std::int32_t layer) const;
    std::int32_t GetLayerMaxUnit(std::int32_t nLayerIndex) const;
    bool CheckFoliageAsset() const;

private:
    std::vector<std::shared_ptr<FoliagePrototype>> m_Prototypes;
    std::uint32_t m_AllPatchDirtyCount = 0;
};

} // namespace Foliage
