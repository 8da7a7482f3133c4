#include "world/pvs/PVSVisibilityItemMgr.h"

#include <string>

#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"
#include "world/pvs/VisibilityItemComponent.h"

namespace PVS {

namespace {
// The table slot of an id, or -1 when it lies outside 0 .. count - 1.
std::int64_t Slot(std::int64_t manifestId, std::size_t count) {
    const std::int64_t index = PrecomputedVisibilityUtils::ItemIndex(manifestId);
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}
} // namespace

void PVSVisibilityItemMgr::Awake() {
    s_Instance = this;
    m_VisibilityItems.assign(static_cast<std::size_t>(std::max(0, ItemCount)), nullptr);
}

void PVSVisibilityItemMgr::OnDestroy() {
    if (s_Instance == this)
        s_Instance = nullptr;
}

void PVSVisibilityItemMgr::Register(std::int64_t manifestId, std::shared_ptr<VisibilityItemComponent> item) {
    // Register and UnRegister test the whole id, as the other calls test its table index.
    if (manifestId >= 0 && manifestId < static_cast<std::int64_t>(m_VisibilityItems.size()))
        m_VisibilityItems[static_cast<std::size_t>(manifestId)] = std::move(item);
}

void PVSVisibilityItemMgr::UnRegister(std::int64_t manifestId) {
    if (manifestId >= 0 && manifestId < static_cast<std::int64_t>(m_VisibilityItems.size()))
        m_VisibilityItems[static_cast<std::size_t>(manifestId)] = nullptr;
}

VisibilityItemComponent* PVSVisibilityItemMgr::ItemAt(std::int64_t manifestId) const {
    const auto slot = Slot(manifestId, m_VisibilityItems.size());
    return slot < 0 ? nullptr : m_VisibilityItems[static_cast<std::size_t>(slot)].get();
}

void PVSVisibilityItemMgr::SetPvs(std::span<const std::int64_t> ids, std::int32_t count, bool visible) {
    const auto n = std::min<std::size_t>(ids.size(), static_cast<std::size_t>(std::max(0, count)));
    // A cell change walks tens of thousands of items scattered on the heap, each reached through three dependent
    // loads (item, its renderer list, the renderer): they are fetched ahead in three stages, each stage reading
    // only what the one before fetched, so the walk waits on memory about once instead of three times per item.
    constexpr std::size_t kStage = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 3 * kStage < n)
            if (const auto* ahead = ItemAt(ids[i + 3 * kStage]))
                __builtin_prefetch(&ahead->m_CullingRenders);
        if (i + 2 * kStage < n)
            if (const auto* ahead = ItemAt(ids[i + 2 * kStage]); ahead && !ahead->m_CullingRenders.empty())
                __builtin_prefetch(ahead->m_CullingRenders.data());
        if (i + kStage < n)
            if (const auto* ahead = ItemAt(ids[i + kStage]); ahead && !ahead->m_CullingRenders.empty())
                __builtin_prefetch(ahead->m_CullingRenders.front().get());
        if (auto* item = ItemAt(ids[i]))
            item->SetVisible(visible, CullingFlags::PVS);
    }
}

void PVSVisibilityItemMgr::ShowObjects(std::span<const std::int64_t> manifestIds, std::int32_t count) {
    SetPvs(manifestIds, count, true);
}

void PVSVisibilityItemMgr::HideObjects(std::span<const std::int64_t> manifestIds, std::int32_t count) {
    SetPvs(manifestIds, count, false);
}

void PVSVisibilityItemMgr::SetVisibilityByHLOD(std::span<const std::int64_t> manifestIds, bool visible) {
    for (auto id : manifestIds)
        if (auto* item = ItemAt(id))
            item->SetVisible(visible, CullingFlags::HLOD);
}

void PVSVisibilityItemMgr::VerifyVisibilityItems() const {
    for (std::size_t i = 0; i < m_VisibilityItems.size(); ++i) {
        const auto& item = m_VisibilityItems[i];
        if (item && !item->IsDestroyed() && item->m_ManifestId != static_cast<std::int64_t>(i))
            PVSLog::Error("wrong manifest id " + std::to_string(i) + " != " + std::to_string(item->m_ManifestId));
    }
}

} // namespace PVS
