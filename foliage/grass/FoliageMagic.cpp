#include "foliage/grass/FoliageMagic.h"

namespace Foliage {

void FoliageMagic::SetPrototypes(std::vector<std::shared_ptr<FoliagePrototype>> fplist) {
    for (auto& prototype : m_Prototypes)
        if (prototype)
            prototype->Dispose();
    m_Prototypes = std::move(fplist);
    for (auto& prototype : m_Prototypes)
        if (prototype)
            prototype->Refresh();
    SetAllPatchDirty();
}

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

bool FoliageMagic::CheckFoliageAsset() const {
    for (const auto& prototype : m_Prototypes)
        for (std::int32_t level = 0; level < 3; ++level)
            if (!prototype || !prototype->IsIsValid(level))
                return false;
    return true;
}

} // namespace Foliage
