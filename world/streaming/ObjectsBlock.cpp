/*
 * Streams one block of world objects in and out by comparing a perspective-scaled squared distance
 * with the load and unload bands of each record. The constructor requests the block asset, and
 * OnDataArrived turns it into distance records whose slot numbers match the actor arrays. Until
 * then Update returns at once. After that, an accepted Update checks the sub-blocks plus the slice
 * of clusters and objects chosen by updateFrameIndex. Sub-blocks in range go to
 * ObjectsBlockManager, which owns the blocks, and both Release and the destructor end in
 * UnloadData.
 */
#include "world/streaming/ObjectsBlock.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/LODActor.h"
#include "engine/assets/AssetProxy.h"
#include "engine/entities/GlobalDefine.h"
#include "platform/log/Log.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/ObjectsBlockManager.h"

namespace Elvora {

namespace {

// Serves two tests: the squared view movement in Update (0.1 * 0.1), and the smallest change of
// the squared metric that counts as nearer or farther.
constexpr float kMinChange = 0.01f;

float Metric(Platform::Vector3 pos) {
    return BigWorldManager::Instance().CalcPerspectiveSqrDistance(pos);
}

// A stored 2D centre is relative to the world offset and its y becomes world z: offset (100, 5,
// 200) and centre (10, 20) give (110, 5, 220). Object and cluster centres are used without this
// step.
Platform::Vector3 AtOffset(Platform::Vector2 center) {
    const auto o = BigWorldManager::Instance().WorldOffset();
    return {o.x + center.x, o.y, o.z + center.y};
}

} // namespace

// With a cull distance of 50 and both biases at 10, the bands are 40 * 40 = 1600 for loading and
// 60 * 60 = 3600 for unloading.
ObjectsBlock::DistanceData ObjectsBlock::Make(Platform::Vector3 center, float cull, std::int32_t index) {
    if (cull < 0)
        return {};
    DistanceData d;
    d.isActive = true;
    d.dataIndex = index;
    d.centerPos = center;
    d.sqrDistance = cull * cull;
    // The clamp must come before squaring: cull 5 with bias 20 would give -15, which squares to a
    // load band of 225.
    const float load = std::max(cull - ElvoraEngine::GlobalDefine::LoadDitancesBias(), 0.0f);
    const float unload = cull + ElvoraEngine::GlobalDefine::UnloadDitancesBias();
    d.loadDistance = load * load;
    d.unloadDistance = unload * unload;
    // A negative last distance marks a record not measured yet, so its first check counts as
    // coming nearer.
    d.lastSqrDistance = -1;
    return d;
}

ObjectsBlock::ObjectsBlock(std::int32_t id, const std::string& path) : dataPath(path), blockId(id) {
    auto proxy = std::make_shared<ElvoraEngine::AssetProxy>(path, std::string("BigWorldObjectsBlockData"), std::any{});
    dataAssetRef = proxy;
    // The block outlives its proxy's callbacks only while it holds the proxy; releasing it stops delivery.
    proxy->Load([this](std::shared_ptr<ElvoraEngine::IAssetRef> asset,
                       std::any) { OnDataArrived(asset ? asset->AssetObject() : nullptr); },
                [this](std::any) { Platform::Log::Error(kDataFailed + dataPath); });
}

ObjectsBlock::~ObjectsBlock() {
    UnloadData();
}

void ObjectsBlock::OnDataArrived(std::shared_ptr<Platform::Object> asset) {
    // The cast yields null for a missing asset and for one of another type, so one test covers
    // both.
    blockData = std::dynamic_pointer_cast<BigWorldObjectsBlockData>(asset);
    if (!blockData) {
        Platform::Log::Error(kDataFailed + dataPath);
        return;
    }
    const auto& data = *blockData;
    blockDistanceData = Make(AtOffset(data.centerPos), data.cullDistance, 0);
    const std::int32_t n = std::max(BigWorldManager::Instance().ObjectUpdateFrameInterval(), 1);
    // Has to be set before the slices run below, because UpdateObjects divides the slot count by
    // it.
    updateFrameInterval = n;
    // Rounds up to a multiple of n: with n = 3, 4 records take 3 * ((4 + 2) / 3) = 6 slots, and 0
    // records take none. The spare slots stay inactive.
    const auto padded = [n](std::size_t count) {
        return static_cast<std::size_t>(n) * ((count + static_cast<std::size_t>(n) - 1) / static_cast<std::size_t>(n));
    };
    actorDatas.assign(padded(data.objects.size()), {});
    bigworldActors.assign(actorDatas.size(), nullptr);
    for (std::size_t i = 0; i < data.objects.size(); ++i)
        actorDatas[i] =
            Make(data.objects[i].boundsCenterPos, data.objects[i].cullDistance, static_cast<std::int32_t>(i));
    hlodActorDatas.assign(padded(data.clusterDatas.size()), {});
    // The elements are unique_ptrs and can't be copied from a fill value, so the array is emptied
    // and resized to null entries.
    bigworldHLODActors.clear();
    bigworldHLODActors.resize(hlodActorDatas.size());
    for (std::size_t i = 0; i < data.clusterDatas.size(); ++i)
        hlodActorDatas[i] =
            Make(data.clusterDatas[i].boundsCenterPos, data.clusterDatas[i].cullDistance, static_cast<std::int32_t>(i));
    subBlockInfos.clear();
    for (std::size_t i = 0; i < data.subBlockInfos.size(); ++i) {
        const auto& r = data.subBlockInfos[i];
        subBlockInfos.push_back({r, Make(AtOffset(r.centerPos), r.cullDistance, static_cast<std::int32_t>(i))});
    }
    // Objects already in range load now instead of waiting for their slice. Clusters and
    // sub-blocks get their first check in Update.
    for (std::int32_t slice = 0; slice < n; ++slice)
        UpdateObjects(slice);
}

void ObjectsBlock::Update(Platform::Vector3 viewPosition) {
    if (!blockData)
        return;
    // lastViewPosition starts at the largest float, so the first squared difference overflows to
    // infinity and passes the threshold.
    const Platform::Vector3 moved = viewPosition - lastViewPosition;
    if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z <= kMinChange)
        return;
    // An inactive block record (negative cull distance) skips this test, so such a block doesn't
    // go out of range by distance.
    if (blockDistanceData.isActive && Metric(blockDistanceData.centerPos) > blockDistanceData.unloadDistance) {
        isVisible = false;
        return;
    }
    UpdateSubBlocks();
    UpdateClusters(updateFrameIndex);
    UpdateObjects(updateFrameIndex);
    // Stored only on accepted ticks, so small moves add up: steps of 0.04 give 0.0016, 0.0064,
    // then 0.0144, which passes.
    lastViewPosition = viewPosition;
    updateFrameIndex = (updateFrameIndex + 1) % updateFrameInterval;
}

void ObjectsBlock::UpdateSubBlocks() {
    auto& manager = ObjectsBlockManager::Instance();
    for (auto& sub : subBlockInfos) {
        // AddBlock marks the id visible at once, so a second block listing the same sub-block in
        // this tick doesn't add it again.
        if (manager.IsBlockVisible(sub.blockData.blockId) || !sub.distanceData.isActive)
            continue;
        if (Metric(sub.distanceData.centerPos) <= sub.distanceData.loadDistance)
            manager.AddBlock(sub.blockData);
    }
}

// With 6 slots and an interval of 3, slice 1 covers slots 2 and 3.
void ObjectsBlock::UpdateObjects(std::int32_t slice) {
    const std::size_t size = actorDatas.size() / static_cast<std::size_t>(updateFrameInterval);
    // The camera and the metric's scale are read once per slice (the tick moves neither while the slice is
    // checked), and the distance is taken inline: this loop runs over a third of every block's slots each tick.
    const Platform::Vector3 camera = BigWorldManager::Instance().GetMainCameraPosition();
    const float scale = ElvoraEngine::LODModule::ScreenPercentScale();
    for (std::size_t slot = static_cast<std::size_t>(slice) * size; slot < (static_cast<std::size_t>(slice) + 1) * size;
         ++slot) {
        auto& data = actorDatas[slot];
        data.lastSqrDistance =
            data.isActive
                ? Check(data, slot, ElvoraEngine::LODModule::ScaledPerspectiveDistance(data.centerPos, camera, scale))
                : -1;
        if (bigworldActors[slot])
            bigworldActors[slot]->UpdateLightmap();
    }
}

void ObjectsBlock::UpdateClusters(std::int32_t slice) {
    const std::size_t size = hlodActorDatas.size() / static_cast<std::size_t>(updateFrameInterval);
    for (std::size_t slot = static_cast<std::size_t>(slice) * size; slot < (static_cast<std::size_t>(slice) + 1) * size;
         ++slot) {
        auto& rec = hlodActorDatas[slot];
        auto& actor = bigworldHLODActors[slot];
        if (rec.isActive) {
            const float d = Metric(rec.centerPos);
            const float last = rec.lastSqrDistance;
            // Same bands as Check, but the actor is owned here: Release runs first, then reset
            // destroys it.
            if (last < 0 || (d < last && last - d >= kMinChange)) {
                if (d <= rec.loadDistance && !actor) {
                    actor = std::make_unique<BigWorldHLODActor>();
                    actor->Init(blockData->clusterDatas[static_cast<std::size_t>(rec.dataIndex)]);
                }
            } else if (d > last && d - last >= kMinChange && d > rec.unloadDistance && actor) {
                actor->Release();
                actor.reset();
            }
            rec.lastSqrDistance = d;
        } else {
            rec.lastSqrDistance = -1;
        }
        if (actor)
            actor->Update();
    }
}

// The argument is ignored; the mode comes from the shared flag, which the manager sets before
// calling.
void ObjectsBlock::SwitchHLODProxyEnable(bool) {
    for (auto& actor : bigworldHLODActors)
        if (actor)
            actor->SwitchMode(HLODClusterProxy::IsUseHLODProxy);
}

// With bands 1600 and 3600, moving from 1700 to 1500 loads, 1500 to 2500 changes nothing, and 2500
// to 3700 releases.
float ObjectsBlock::Check(DistanceData& data, std::size_t slot, float d) {
    const float last = data.lastSqrDistance;
    // Coming nearer by kMinChange (or first seen) and inside the load band, or going away by kMinChange and past
    // the unload band: one rarely taken branch for both, so the usual slot (no change of band) costs no
    // mispredicted jumps.
    const bool nearer = last < 0 || (d < last && last - d >= kMinChange);
    const bool mayLoad = nearer & (d <= data.loadDistance);
    const bool mayUnload = !nearer & (d > last) & (d - last >= kMinChange) & (d > data.unloadDistance);
    if (mayLoad | mayUnload) [[unlikely]] {
        // A reference into the array, so the assignments below update the slot itself.
        auto*& proxy = bigworldActors[slot];
        if (mayLoad && !proxy) {
            proxy = BigWorldActorProxy::CreateAndLoadBigWorldActorProxy(
                blockData->objects[static_cast<std::size_t>(data.dataIndex)], {});
        } else if (mayUnload && proxy) {
            proxy->Release();
            proxy = nullptr;
        }
    }
    return d;
}

// Leaves empty arrays and null references, so the destructor can run it again after Release.
void ObjectsBlock::UnloadData() {
    for (auto*& proxy : bigworldActors)
        if (proxy) {
            proxy->Release();
            proxy = nullptr;
        }
    for (auto& actor : bigworldHLODActors)
        if (actor)
            actor->Release();
    bigworldHLODActors.clear();
    actorDatas.clear();
    hlodActorDatas.clear();
    bigworldActors.clear();
    if (dataAssetRef)
        dataAssetRef->Release();
    dataAssetRef.reset();
    blockData.reset();
}

void ObjectsBlock::Release() {
    UnloadData();
    isVisible = false;
}

} // namespace Elvora
