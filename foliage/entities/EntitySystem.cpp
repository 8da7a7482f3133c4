/*
 * Keeps placed entities in a quadtree, walks it for visibility and per-entity updates, and carries
 * asset requests and replies between entities and game code. Each frame Update publishes the
 * camera state, exchanges requests and replies, and marks the tree dirty when the frustum changed.
 * UpdateEntity does the walk, on the worker's loop job in asynchronous mode or straight from
 * Update otherwise. m_TreeLock keeps a walk and Clear apart, and m_ReqLock guards the requests on
 * their way to the main thread. Init must come before entities are added, or they find no tree to
 * enter.
 */
#include "foliage/entities/EntitySystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "foliage-camera/TempCameraManager.h"
#include "foliage/InstancedTick.h"
#include "foliage/entities/EntitySpawn.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/entities/LODEntity.h"
#include "foliage/entities/SimpleEntity.h"
#include "foliage/render/InstancedData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/render/GeometryUtility.h"

namespace Foliage {

namespace {

EntitySystem& Shared() {
    // Built on first use, so a hook called during static initialisation still finds a constructed
    // system.
    static EntitySystem system;
    return system;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "Foliage.EntitySystem", [] { Shared().Reset(); });

// The steps the tick and the switches below this layer call: bindings of code, set once, never reset.
[[maybe_unused]] const bool kHooksInstalled = [] {
    InstancedTick::EntityStep = [] { Shared().Update(); };
    InstancedTick::EntityShutdown = [] { Shared().Clear(); };
    GlobalDefine::DistanceBiasChanged = [] { Shared().SetEntityDirty(); };
    GlobalDebug::LODLevelChanged = [] { Shared().ChangeEntityLODLevel(); };
    return true;
}();

// Wall-clock ticks of 100 ns.
std::int64_t NowTicks() {
    return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The 64-bit finaliser of a well-known mixing hash: every input bit reaches the low bits that pick a slot.
std::size_t Mix(std::size_t seed, std::size_t value) {
    std::uint64_t h = static_cast<std::uint64_t>(seed) ^ (static_cast<std::uint64_t>(value) * 0x9e3779b97f4a7c15ULL);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

} // namespace

std::size_t EntitySystem::AssetReqHash::operator()(const AssetReq& r) const {
    return Hash(r.asset.get(), r.index, r.request);
}

std::size_t EntitySystem::AssetReqHash::Hash(const void* asset, std::uint8_t index, bool request) {
    // The request flag takes the lowest bit beside the level: loading level 2 gives 5 and
    // releasing it gives 4, so the two hash as different keys.
    return Mix(std::hash<const void*>{}(asset), static_cast<std::size_t>(index) << 1 | (request ? 1 : 0));
}

bool EntitySystem::AssetReqSet::Add(const std::shared_ptr<InstancePrefab>& asset, std::uint8_t index, bool request) {
    // Keeps the table at most half full. An empty table grows to 64 slots at the first entry, and
    // the 33rd entry, with 33 * 2 = 66 above 64, doubles it to 128.
    if ((m_order.size() + 1) * 2 > m_slots.size())
        Grow();
    const std::size_t mask = m_slots.size() - 1;
    // Linear probing: a taken slot sends the search to the next one, wrapping at the end. It must
    // end, because at least half the slots are empty. The mask works as a remainder only because
    // the size is a power of two.
    for (std::size_t slot = AssetReqHash::Hash(asset.get(), index, request) & mask;; slot = (slot + 1) & mask) {
        // A slot holds a position in m_order, or -1 when empty. The entries themselves stay in the
        // order they were added, which is the order they are later handed over in.
        const std::int32_t at = m_slots[slot];
        if (at < 0) {
            m_slots[slot] = static_cast<std::int32_t>(m_order.size());
            m_used.push_back(static_cast<std::uint32_t>(slot));
            m_order.push_back({asset, index, request});
            return true;
        }
        const AssetReq& held = m_order[static_cast<std::size_t>(at)];
        if (held.asset.get() == asset.get() && held.index == index && held.request == request)
            return false;
    }
}

void EntitySystem::AssetReqSet::Grow() {
    // Slots depend on the mask, so after a resize each entry has to be filed again. m_order is
    // left alone, so the positions stored in the slots remain right.
    m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), -1);
    m_used.clear();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        std::size_t slot = AssetReqHash{}(m_order[i]) & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<std::int32_t>(i);
        m_used.push_back(static_cast<std::uint32_t>(slot));
    }
}

void EntitySystem::AssetReqSet::Clear() {
    // Empties only the slots that were filled, so the cost follows the number of entries and not
    // the table size, and the memory is kept for the next round.
    for (std::uint32_t slot : m_used)
        m_slots[slot] = -1;
    m_used.clear();
    m_order.clear();
}

void EntitySystem::AssetReqSet::Swap(AssetReqSet& other) {
    // All three go together: the slots and the used list mean nothing without the m_order they
    // index.
    m_order.swap(other.m_order);
    m_slots.swap(other.m_slots);
    m_used.swap(other.m_used);
}

EntitySystem& EntitySystem::Instance() {
    return Shared();
}

void EntitySystem::Reset() {
    // Clear runs before the settings go, because it still needs the callback and the null-render
    // switch to pass on pending releases.
    Clear();
    SetSupportNullRender(false);
    SetPlayer(nullptr);
    m_QuadTreeDirty = false;
    m_ThreadJob.reset();
    m_ShadowTriggerHandle = nullptr;
    pShadowRender.reset();
    {
        std::lock_guard lock(m_viewLock);
        m_view = {};
    }
    instancingPrefabRequestAssetCallback = nullptr;
    m_LastTick = 0;
}

EntityView EntitySystem::View() const {
    // A copy taken under the lock, so a walk on the worker sees the values of one frame even if
    // Update publishes new ones meanwhile.
    std::lock_guard lock(m_viewLock);
    return m_view;
}

void EntitySystem::Init(Platform::Vector3 vCenter, Platform::Vector3 vSize, bool bAsync) {
    m_AsyncCompute = bAsync && Platform::Application::IsPlaying();
    // Comes before the job is queued below, since making the tick object is what starts a worker.
    InstancedTick::Init();
    {
        std::lock_guard lock(m_TreeLock);
        // An existing tree is kept with its entities, so the centre and size of a repeated Init
        // have no effect until a Clear.
        if (!m_QuadTree) {
            m_QuadTree = std::make_unique<QuadTreeNode<Entity>>(vCenter, vSize);
            m_QuadTree->m_IsRootNode = true;
        }
    }
    m_Active.store(true, std::memory_order_release);
    if (!m_ShadowTriggerHandle)
        m_ShadowTriggerHandle = [](Entity* entity) { Shared().OnShadowTrigger(entity); };
    if (m_AsyncCompute) {
        // The job object outlives Clear, so a later Init queues the same one again.
        if (!m_ThreadJob) {
            m_ThreadJob = std::make_shared<ThreadJob>();
            m_ThreadJob->Calculate = [](const std::shared_ptr<void>&) { Shared().UpdateEntity(); };
            m_ThreadJob->m_TickType = TickType::loop;
        }
        ThreadWorkerManager::AddThreadJob(m_ThreadJob);
    }
}

void EntitySystem::Clear() {
    // Inactive first: a loop job starting now does nothing; one already walking holds the tree lock, so the
    // clear below waits for it instead of recycling entities under its feet.
    m_Active.store(false, std::memory_order_release);
    {
        std::lock_guard lock(m_TreeLock);
        if (m_QuadTree) {
            m_QuadTree->Clear();
            m_QuadTree.reset();
        }
        // Raised under the tree lock together with the tree's removal. Spawners compare it with
        // their own number to learn that their entity pointers are no longer theirs.
        m_Generation.fetch_add(1, std::memory_order_acq_rel);
    }
    if (pShadowRender)
        pShadowRender->Clear();
    {
        // Taken after the tree was cleared, so that requests made while its entities were recycled
        // are included.
        std::lock_guard lock(m_ReqLock);
        m_sending.Swap(m_AssetReqList);
    }
    // The releases of the levels the cleared entities let go still reach the game code, so nothing it loaded is
    // left behind; the loads are dropped.
    if (SupportNullRender() && instancingPrefabRequestAssetCallback)
        for (const auto& req : m_sending.Items())
            if (!req.request)
                instancingPrefabRequestAssetCallback(req.asset, req.index, false);
    m_sending.Clear();
    m_AssetResList.Clear();
    MaterialPair::Clear();
    InstancedDataFactory::Clear();
}

bool EntitySystem::AddEntity(const std::shared_ptr<Platform::SceneObject>& pAsset, const TreeData& pData,
                             Entity*& pEntity) {
    pEntity = nullptr;
    // Checked before the matrix is built, so a NaN or infinite value reaches neither the bounds
    // nor the tree.
    if (!pData.IsFinite()) {
        Platform::Log::Error(kBadPlacement);
        return false;
    }
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(pAsset);
    if (!description)
        return false;
    const Platform::Matrix4x4 matrix = pData.Matrix();
    // The description picks the kind: templates with levels become LODEntity, the others
    // SimpleEntity.
    if (description->HasLevels())
        pEntity = LODEntity::Create(description, matrix, pData.m_LightmapIndexs, pData.lightmapScaleOffsets);
    else
        pEntity = SimpleEntity::Create(description, matrix, pData.m_LightmapIndexs, pData.lightmapScaleOffsets);
    AddEntity(pEntity);
    return true;
}

void EntitySystem::AddEntity(Entity* pEntity) {
    if (!pEntity)
        return;
    SetQuadTreeDirty();
    // Paired with the RemoveRefEntity in ClearShared, which runs when the entity is recycled.
    pEntity->m_SharePrefab->AddRefEntity(pEntity);
    if (m_QuadTree)
        pEntity->m_Node = m_QuadTree->Insert(pEntity);
}

void EntitySystem::RemoveEntity(Entity* pEntity) {
    if (!pEntity)
        return;
    if (auto* node = pEntity->m_Node) {
        // Forgotten before the call, because Remove can send the entity back to its pool, after
        // which pEntity must not be touched.
        pEntity->m_Node = nullptr;
        node->Remove(pEntity);
    } else if (!m_QuadTree) {
        // Never inserted (no tree): it goes back to its pool all the same.
        pEntity->Recycle();
    }
}

void EntitySystem::AssetRequest(const std::shared_ptr<InstancePrefab>& pShareAsset, std::uint8_t nLodIndex,
                                bool bRequest) {
    std::lock_guard lock(m_ReqLock);
    // Equal requests made before the next handover merge into one, so several entities wanting the
    // same level cost one call.
    m_AssetReqList.Add(pShareAsset, nLodIndex, bRequest);
}

void EntitySystem::InstancingPrefabAssetStandby(const std::shared_ptr<InstancePrefab>& pShareAsset,
                                                std::uint8_t nLodIndex) {
    if (!pShareAsset)
        return;
    // Levels count from zero: with a render count of 3, replies for 0 to 2 pass and 3 is logged
    // and dropped.
    if (nLodIndex >= pShareAsset->GetRenderCount()) {
        Platform::Log::Error(std::string(kBadReplyLevel) + " (level " + std::to_string(nLodIndex) + " of " +
                             std::to_string(pShareAsset->GetRenderCount()) + ")");
        return;
    }
    // The reply only waits here until HandleAssets applies it. This list has no lock, so replies
    // belong on the main thread.
    Shared().m_AssetResList.Add({pShareAsset, nLodIndex, true});
}

std::size_t EntitySystem::PendingRequestCount() {
    std::lock_guard lock(m_ReqLock);
    return m_AssetReqList.Count();
}

void EntitySystem::SetEntityDirty() {
    if (m_QuadTree)
        m_QuadTree->SetEntityDirty();
}

void EntitySystem::Update() {
    auto& detector = FrustumDetector::Instance();
    // Runs even while trees are switched off, so the detector keeps following the camera.
    const bool changed = detector.Update();
    if (!GlobalDebug::Tree_Enable())
        return;
    {
        std::lock_guard lock(m_viewLock);
        m_view.cameraPos = detector.Position();
        m_view.halfAngle = detector.HalfAngle();
        m_view.curTime = FoliageTime::CurTime();
        m_view.deltaTime = FoliageTime::DeltaTime();
        // Without a player object, distances for computing fall back to the camera position.
        if (SupportNullRender())
            m_view.computePos = m_PlayerObject ? m_PlayerObject->GetTransform()->GetPosition() : detector.Position();
    }
    if (SupportNullRender())
        HandleAssets();
    // In asynchronous mode setting the flag is enough, as the loop job picks it up on its next
    // pass. Otherwise the walk happens here, so it runs only on frames with a change.
    if (changed || QuadTreeDirty()) {
        SetQuadTreeDirty();
        if (m_QuadTree && !m_AsyncCompute)
            UpdateEntity();
    }
}

void EntitySystem::HandleAssets() {
    {
        // Does not wait for the worker: when the lock is taken, m_sending is still empty from the
        // last round and the requests go out in a later frame.
        std::unique_lock lock(m_ReqLock, std::try_to_lock);
        if (lock.owns_lock())
            m_sending.Swap(m_AssetReqList);
    }
    // Handed over outside the lock, so the game side may answer (or the worker ask) meanwhile.
    if (instancingPrefabRequestAssetCallback)
        for (const auto& req : m_sending.Items())
            instancingPrefabRequestAssetCallback(req.asset, req.index, req.request);
    m_sending.Clear();
    // Swapped after the callbacks, so a reply given from inside one is applied in this same pass.
    // Replies arriving during the loop below collect in the other set and wait for the next.
    m_replying.Swap(m_AssetResList);
    for (const auto& reply : m_replying.Items())
        reply.asset->OnAssetStandby(reply.index);
    m_replying.Clear();
}

void EntitySystem::UpdateEntity() {
    if (!GlobalDebug::Tree_Enable() || !IsActive())
        return;
    const EntityView view = View();
    // The flag is cleared before the walk, not after it, so a change arriving during the walk sets
    // it again and leads to another walk.
    if (m_QuadTreeDirty.exchange(false, std::memory_order_acq_rel)) {
        std::lock_guard lock(m_TreeLock);
        // Activity is tested again under the lock, because Clear may have begun while this thread
        // waited for it.
        if (m_QuadTree && IsActive())
            m_QuadTree->Trigger(FrustumDetector::Instance().GetPlanes());
    }
    const std::int64_t now = NowTicks();
    // Time since the previous pass, not the frame's delta, as the worker runs at its own pace. The
    // factor turns 100 ns ticks into seconds: 200000 ticks give 0.02.
    const float deltaTime = static_cast<float>(static_cast<double>(now - m_LastTick.load()) * 1e-7);
    FoliageTime::threaddeltatime = deltaTime;
    {
        // Unlike the visibility walk above, this step is skipped when the lock is taken, so the
        // pass does not stall behind another holder.
        std::unique_lock lock(m_TreeLock, std::try_to_lock);
        if (lock.owns_lock() && m_QuadTree && IsActive()) {
            if (SupportNullRender())
                m_QuadTree->UpdateImplAll(view.cameraPos, view.computePos, deltaTime);
            else
                m_QuadTree->UpdateVisibleImpl(view.cameraPos, deltaTime);
        }
    }
    m_LastTick = now;
    m_updates.fetch_add(1, std::memory_order_acq_rel);
}

void EntitySystem::DrawTree(const std::shared_ptr<Platform::Camera>& pCamera) {
    if (!GlobalDebug::Tree_Enable() || !pCamera || !m_QuadTree)
        return;
    // Has to exist before the trigger below, as OnShadowTrigger drops entities while there is no
    // shadow render system.
    if (!pShadowRender)
        pShadowRender = std::make_unique<RenderSystem>();
    const auto planes = Platform::GeometryUtility::CalculateFrustumPlanes(pCamera->CullingMatrix());
    for (std::size_t i = 0; i < ShadowPlanes.size() && i < planes.size(); ++i)
        ShadowPlanes[i] = planes[i];
    // The handle routes the entities found for this camera into pShadowRender through
    // OnShadowTrigger, keeping them apart from the shared render system.
    m_QuadTree->Trigger(ShadowPlanes, m_ShadowTriggerHandle);
    pShadowRender->Render(pCamera);
    // Emptied after each draw, so one camera's entities do not show up in the next camera's.
    pShadowRender->Clear();
}

void EntitySystem::OnShadowTrigger(Entity* entity) {
    if (entity && pShadowRender)
        entity->Insert2Render(*pShadowRender);
}

} // namespace Foliage
