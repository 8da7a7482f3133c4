// world/streaming/HLODClusterProxy.h
//
// HLODClusterProxy — one cluster of a loaded HLOD group: it loads its origin objects or its merged proxy mesh by
// the camera's perspective distance, and shows one of the two once every actor the choice needs exists (a request
// waits otherwise and is completed by the cluster's asset-finished callback or a later update). Inside the switch
// distance the origin objects show and the children decide for themselves; beyond it the proxy shows and the
// children hide. Nothing switches while the camera moves less than 0.01 of the metric. Showing and hiding go
// through the visibility manager under the HLOD reason. The root's proxy never unloads by distance. With the
// global switch off only origin objects load and show; SwitchMode drops what was loaded, resets and re-evaluates.
// BigWorldHLODActor — a group as an object block streams it: loads the group's cluster data and builds the tree.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/actors/LODActor.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "world/config/TerrainBlockData.h"
#include "world/streaming/BigWorldActorProxy.h"

namespace ElvoraEngine {
class AssetProxy;
}

namespace Elvora {

struct HLODBounds {
    Platform::Vector3 center;
    Platform::Vector3 extents;
};

struct HLODCluster {
    std::int32_t index = 0;
    std::vector<std::int32_t> children;
    BlockObjectData proxyMesh;
    std::vector<BlockObjectData> objects;
    HLODBounds bounds;
    float sqrProxyDistance = 0;
};

class HLODClustersData : public Platform::Object {
public:
    using Object::Object;
    std::vector<HLODCluster> clusters;
    HLODBounds bounds;
    float cullDistance = 0;
    float sqrVisibleDistance = 0;
    std::string clusterName;
    std::string savePath;
    Int2 coord;
};

// An HLOD group as its object block lists it.
struct BigWorldHLODClusterData {
    std::string clusterPath;
    Platform::Vector3 boundsCenterPos;
    float cullDistance = -1;
};

class HLODClusterProxy {
public:
    enum class VisibleState { Hide = 0, Proxy = 1, Origin = 2 };
    using LODValue = ElvoraEngine::LODValue;
    static constexpr std::int32_t LOD_Level_Origin = 0;
    static constexpr std::int32_t LOD_Level_Proxy = 1;
    static inline bool IsUseHLODProxy = true;

    explicit HLODClusterProxy(HLODClusterProxy* parent) : parent(parent) {}
    ~HLODClusterProxy();
    HLODClusterProxy(const HLODClusterProxy&) = delete;
    HLODClusterProxy& operator=(const HLODClusterProxy&) = delete;

    void SetData(const std::vector<HLODCluster>& clusters, std::int32_t clusterIndex);
    void Update();
    void UpdateAssetDistance();
    void UpdateVisible();
    void OnAwake();
    void SwitchMode();
    void Release();
    bool IsVisibleReady() const { return ProxyReady() || OriginReady(); }

    VisibleState CurVisibleState() const { return curVisibleState; }
    VisibleState ReqVisibleState() const { return reqVisibleState; }
    BigWorldActorProxy* ProxyMesh() const { return proxyMesh; }
    const std::vector<BigWorldActorProxy*>& OriginObjects() const { return originObjects; }
    const std::vector<std::unique_ptr<HLODClusterProxy>>& Children() const { return children; }
    const LODValue& Record(std::int32_t level) const { return lodValues[static_cast<std::size_t>(level)]; }

private:
    bool ProxyReady() const;
    bool OriginReady() const;
    void LoadLevel(std::int32_t level);
    void UnloadLevel(std::int32_t level);
    void ShowOrigin();
    void ShowProxy();
    void Hide();
    void SetVisibility(bool proxyShown, bool originShown);
    void OnAssetFinished();
    void Reset();

    HLODClusterProxy* parent = nullptr;
    std::vector<std::unique_ptr<HLODClusterProxy>> children;
    HLODCluster clusterInfo;
    // This proxy's position in the cluster list, for refusing a child that names it or a cluster above it.
    std::int32_t listIndex = -1;
    bool IsAtOrAbove(std::int32_t index) const;
    BigWorldActorProxy* proxyMesh = nullptr;
    std::vector<BigWorldActorProxy*> originObjects;
    LODValue lodValues[2];
    VisibleState reqVisibleState = VisibleState::Hide;
    VisibleState curVisibleState = VisibleState::Hide;
    HLODBounds bounds;
    float lastSqrDistance = -1;
};

class BigWorldHLODActor {
public:
    static constexpr const char* kDataFailed = "BigWorldHLODActor: cluster data did not load: ";

    ~BigWorldHLODActor() { Release(); }
    void Init(const BigWorldHLODClusterData& d);
    void Load();
    void Update();
    void SwitchMode(bool enable);
    void Release();
    HLODClusterProxy* ClusterProxy() const { return clusterProxy.get(); }

private:
    BigWorldHLODClusterData data;
    std::shared_ptr<ElvoraEngine::AssetProxy> assetProxy;
    std::unique_ptr<HLODClusterProxy> clusterProxy;
};

} // namespace Elvora
