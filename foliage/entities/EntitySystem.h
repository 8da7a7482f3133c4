// foliage/entities/EntitySystem.h
//
// EntitySystem — the single owner of the placed entities: the entity quadtree, entity creation from a template and
// a placement, removal, the per-frame update (on the foliage worker's loop job in asynchronous mode, else on the
// main thread in frames where the camera moved or the tree was marked dirty), the asset traffic between the
// templates and the embedding game code, and the shadow draw for a given camera.
// Asset traffic (only with SupportNullRender on): requests collect in an ordered set (equal requests collapse; a
// load and a release of one level both stay, in first-made order) under the set's own lock; the frame step takes
// that lock without waiting and hands each request to instancingPrefabRequestAssetCallback (dropped without one).
// The game's answers (InstancingPrefabAssetStandby, main thread) collect in the reply set and reach the
// description's OnAssetStandby in the same frame step; an answer naming a level outside the description's levels
// is refused with kBadReplyLevel and changes nothing.
// View: the frame step copies the camera position, tangent of half the field of view, compute position and foliage
// times into one snapshot under a lock, which the worker's update reads instead of the main thread's objects.
// Clear sets the system inactive, then takes the tree lock (waiting for a running update) before it clears the tree;
// the releases that clearing makes still reach the callback (pending loads are dropped), so nothing loaded leaks.
// Placements with a non-finite position, rotation or scale are refused with kBadPlacement and never inserted.
// Each Clear starts a new generation: an entity handed out before it is gone (recycled with the tree), so a holder
// that kept its pointer (a spawner disabled after the quit's shutdown cleared the system) compares generations
// instead of removing it again.
// Threads: Update, Clear, Init, DrawTree and the reply set on the main thread; AddEntity, RemoveEntity and
// AssetRequest from either thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foliage/entities/QuadTreeNode.h"
#include "foliage/runtime/FrustumDetector.h"
#include "platform/engine/Math.h"

namespace Platform {
class Camera;
class SceneObject;
} // namespace Platform

namespace Foliage {

class Entity;
class InstancePrefab;
class RenderSystem;
class ThreadJob;
struct TreeData;

// What the entity updates read of the frame (a copy made on the main thread).
struct EntityView {
    Platform::Vector3 cameraPos{};
    Platform::Vector3 computePos{};
    float halfAngle = FrustumDetector::kDefaultHalfAngle;
    float curTime = 0;
    float deltaTime = 0;
};

class EntitySystem {
public:
    static constexpr const char* kBadReplyLevel = "EntitySystem: refused an asset reply for a level the template does "
                                                  "not have";
    static constexpr const char* kBadPlacement = "EntitySystem: refused a placement with a non-finite position, "
                                                 "rotation or scale";

    struct AssetReq {
        std::shared_ptr<InstancePrefab> asset;
        std::uint8_t index = 0;
        bool request = false;
        friend bool operator==(const AssetReq& a, const AssetReq& b) {
            return a.asset == b.asset && a.index == b.index && a.request == b.request;
        }
    };
    struct AssetReqHash {
        std::size_t operator()(const AssetReq& r) const;
        static std::size_t Hash(const void* asset, std::uint8_t index, bool request);
    };
    // The requests in the order first made, each once: a list and an open-addressed index into it, both kept
    // at their size across Clear, so a steady frame of requests allocates nothing.
    class AssetReqSet {
    public:
        bool Add(const AssetReq& req) { return Add(req.asset, req.index, req.request); }
        // As Add, copying the description's handle only when the request is new.
        bool Add(const std::shared_ptr<InstancePrefab>& asset, std::uint8_t index, bool request);
        void Clear();
        std::size_t Count() const { return m_order.size(); }
        const std::vector<AssetReq>& Items() const { return m_order; }
        void Swap(AssetReqSet& other);

    private:
        void Grow();

        std::vector<AssetReq> m_order;
        std::vector<std::int32_t> m_slots; // index into m_order, -1 empty; a power of two, at most half full
        std::vector<std::uint32_t> m_used; // the slots taken, for a clear that touches only them
    };

    using InstancingPrefabRequestAsset =
        std::function<void(const std::shared_ptr<InstancePrefab>& pShareAsset, std::uint8_t nLodIndex, bool bRequest)>;
    static inline InstancingPrefabRequestAsset instancingPrefabRequestAssetCallback;
    static inline std::atomic<std::int64_t> m_LastTick{0};

    static EntitySystem& Instance();

    void Init(Platform::Vector3 vCenter, Platform::Vector3 vSize, bool bAsync);
    // Back to the state of a new process (the process reset list).
    void Reset();
    void Clear();
    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    std::uint64_t Generation() const { return m_Generation.load(std::memory_order_acquire); }
    Platform::Vector3 GetComputePos() const { return View().computePos; }
    EntityView View() const;

    // False (and no entity) for a placement refused as non-finite, or when there is no tree.
    bool AddEntity(const std::shared_ptr<Platform::SceneObject>& pAsset, const TreeData& pData, Entity*& pEntity);
    void AddEntity(Entity* pEntity);
    void RemoveEntity(Entity* pEntity);

    void AssetRequest(const std::shared_ptr<InstancePrefab>& pShareAsset, std::uint8_t nLodIndex, bool bRequest);
    static void InstancingPrefabAssetStandby(const std::shared_ptr<InstancePrefab>& pShareAsset,
                                             std::uint8_t nLodIndex);

    void SetQuadTreeDirty() { m_QuadTreeDirty.store(true, std::memory_order_release); }
    bool QuadTreeDirty() const { return m_QuadTreeDirty.load(std::memory_order_acquire); }
    void SetEntityDirty();
    void ChangeEntityLODLevel() {}
    void Update();
    // The frame step's asset traffic: the requests to the callback (when the set's lock is free), then the
    // replies to their descriptions. Main thread.
    void HandleAssets();
    void UpdateEntity();
    void DrawTree(const std::shared_ptr<Platform::Camera>& pCamera);
    void OnShadowTrigger(Entity* entity);

    bool SupportNullRender() const { return m_SupportNullRender.load(std::memory_order_acquire); }
    void SetSupportNullRender(bool value) { m_SupportNullRender.store(value, std::memory_order_release); }
    std::shared_ptr<Platform::SceneObject> Player() const { return m_PlayerObject; }
    void SetPlayer(std::shared_ptr<Platform::SceneObject> player) { m_PlayerObject = std::move(player); }
    bool AsyncCompute() const { return m_AsyncCompute; }

    QuadTreeNode<Entity>* QuadTree() const { return m_QuadTree.get(); }
    std::shared_ptr<ThreadJob> LoopJob() const { return m_ThreadJob; }
    std::size_t PendingRequestCount();
    std::size_t PendingReplyCount() const { return m_AssetResList.Count(); }
    RenderSystem* ShadowRender() const { return pShadowRender.get(); }
    // Entity updates run so far (for tests waiting on the worker).
    std::uint64_t Updates() const { return m_updates.load(std::memory_order_acquire); }

    FrustumDetector::Planes ShadowPlanes{};
    TriggerHandle<Entity> m_ShadowTriggerHandle;

private:
    std::unique_ptr<QuadTreeNode<Entity>> m_QuadTree;
    std::mutex m_TreeLock; // the tree lock: the visibility pass, the per-update walk and Clear
    std::atomic<bool> m_QuadTreeDirty{false};
    std::unique_ptr<RenderSystem> pShadowRender;
    bool m_AsyncCompute = true;
    std::atomic<bool> m_Active{false};
    std::atomic<std::uint64_t> m_Generation{0}; // bumped by Clear, under the tree lock
    std::shared_ptr<ThreadJob> m_ThreadJob;
    // A spin lock: held only for one insertion or for a swap of the set, and taken once per request.
    class SpinLock {
    public:
        void lock() {
            while (m_flag.exchange(true, std::memory_order_acquire))
                while (m_flag.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        bool try_lock() {
            return !m_flag.load(std::memory_order_relaxed) && !m_flag.exchange(true, std::memory_order_acquire);
        }
        void unlock() { m_flag.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> m_flag{false};
    };
    SpinLock m_ReqLock; // guards m_AssetReqList
    AssetReqSet m_AssetReqList;
    AssetReqSet m_AssetResList; // main thread only
    AssetReqSet m_sending;      // main thread only: the requests being handed to the callback
    AssetReqSet m_replying;     // main thread only: the replies being handled
    std::shared_ptr<Platform::SceneObject> m_PlayerObject;
    std::atomic<bool> m_SupportNullRender{false};
    mutable std::mutex m_viewLock; // guards m_view
    EntityView m_view;
    std::atomic<std::uint64_t> m_updates{0};
};

} // namespace Foliage
