// foliage/render/RenderBatch.h
//
// RenderBatch — up to 1023 records of one key in dense slots: slot i holds the record whose m_Index is i, and
// removal moves the last record into the hole and renumbers it. Above the instancing threshold
// (GlobalDefine::InstancedCombine) it draws one instanced draw; at or below it one plain draw per instance with
// that instance's material copy. A 1024th AddInstanceData throws std::length_error with
// "RenderBatch.AddInstanceData More than 1023!" and changes nothing (the render system never gets there: a full
// batch no longer matches). Its record list, instanced data and plain-path holder come from pools and go back on
// Clear.
// Threads: AddInstanceData, RemoveInstanceData and Clear hold the batch's lock; UpdateInstanceData and SetDirty
// the instanced data's.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "foliage/render/BatchBase.h"
#include "foliage/render/InstancedData.h"

namespace Foliage {

// A batch's record list; slots at and past the count are stale.
struct RenderDataList {
    std::vector<RenderData*> items;
};

class RenderBatch : public BatchBase {
public:
    static constexpr const char* kMoreThan1023 = "RenderBatch.AddInstanceData More than 1023!";
    static constexpr int kMaxInstances = 1023;

    void Init() override;
    void Clear(bool bClearData) override;
    void AddInstanceData(RenderData& data) override;
    int RemoveInstanceData(RenderData& data) override;
    void UpdateInstanceData(RenderData& data) override;
    void SetDirty() override;
    int GetInstanceCount() const override { return m_InstanceCount; }
    bool FullUtilization() const override { return m_InstanceCount > kMaxInstances - 1; }
    int GetBatches() const override;
    void Draw(const std::shared_ptr<Platform::Camera>& camera) override;

    const RenderDataList* RecordList() const { return m_RenderDataList.get(); }

    std::unique_ptr<UnInstancingMaterial> m_UnInstancingMatArray;
    std::unique_ptr<RenderDataList> m_RenderDataList;
    std::unique_ptr<InstancedData> m_InstancedData;
    std::int16_t m_InstanceCount = 0;
    std::mutex objlock;
};

} // namespace Foliage
