// world/pvs/PVSVisibilityItemMgr.h
//
// PVSVisibilityItemMgr — the table of visibility items by the low 32 bits (taken as signed) of their manifest ids,
// ItemCount slots, made when the component wakes. Every operation ignores an index outside 0 .. ItemCount - 1
// (a manifest id whose low half has bit 31 set is such an index), so no id reaches outside the table.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace PVS {

class VisibilityItemComponent;

class PVSVisibilityItemMgr : public Platform::Behaviour {
public:
    static constexpr const char* kWrongManifestId = "wrong manifest id {0} != {1}";
    std::int32_t ItemCount = 0;

    static PVSVisibilityItemMgr* Instance() { return s_Instance; }
    void Awake() override;
    void OnDestroy() override;

    void Register(std::int64_t manifestId, std::shared_ptr<VisibilityItemComponent> item);
    void UnRegister(std::int64_t manifestId);
    void ShowObjects(std::span<const std::int64_t> manifestIds, std::int32_t count);
    void HideObjects(std::span<const std::int64_t> manifestIds, std::int32_t count);
    void SetVisibilityByHLOD(std::span<const std::int64_t> manifestIds, bool visible);
    void VerifyVisibilityItems() const;
    void CacheVisibilityItems() {}
    // The item at an index, or null.
    VisibilityItemComponent* ItemAt(std::int64_t manifestId) const;

private:
    void SetPvs(std::span<const std::int64_t> ids, std::int32_t count, bool visible);
    static inline PVSVisibilityItemMgr* s_Instance = nullptr;
    std::vector<std::shared_ptr<VisibilityItemComponent>> m_VisibilityItems;
};

} // namespace PVS
