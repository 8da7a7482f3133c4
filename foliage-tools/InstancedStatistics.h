// foliage-tools/InstancedStatistics.h
//
// InstancedStatistics — the rows of the tools' statistics view, one per batch of the foliage render system: the
// batch mesh's name, its triangles (index count / 3 for grass batches, 1 for entity batches), the instance count,
// the kind (true for entity batches) and the batch's switch. The view calls ResetStatisics, then Statisics for
// every batch in order, and reads the first m_Index rows; rows past them keep no batch. Rows and the per-mesh cache
// of (name, triangles) are reused between passes and live as long as the process (two batches of one mesh share
// one cache entry). The component's frame step counts elapseime up to updateTime (3 s), the view's refresh period.
// Threads: main thread only; rows point at batches valid only during the pass that filled them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {
class Mesh;
}

namespace Foliage {

class BatchBase;

struct StatisInfo {
    std::string name;
    std::int32_t triangles = 0;
    std::int32_t count = 0;
    bool type = false;
    bool toggle = false;
    BatchBase* batch = nullptr;
};

class InstancedStatistics : public Platform::Behaviour {
public:
    static inline bool Statis = false;
    static inline bool StatisGrass = false;
    static inline bool StatisTree = false;
    static inline std::int32_t m_Index = 0;
    static inline std::vector<StatisInfo> m_StatisticsList;
    static inline float elapseime = 0;
    static inline float updateTime = 3.0f;

    static void ResetStatisics();
    static void Statisics(BatchBase& batch);
    static std::pair<std::string, std::int32_t> GetAssetInfo(const std::shared_ptr<Platform::Mesh>& mesh,
                                                             bool bReallyTriangles);
    static std::size_t AssetInfoCount() { return m_AssetInfo.size(); }
    // Back to the start: no rows, an empty cache, switches off.
    static void Reset();

    void Update() override;
    void CallEditorUpdater();

    std::function<void()> EditorUpdater;

private:
    static inline std::unordered_map<std::shared_ptr<Platform::Mesh>, std::pair<std::string, std::int32_t>> m_AssetInfo;
};

} // namespace Foliage
