// engine/actors/ActorManager.h
//
// ActorManager — owns every actor and runs their per-frame work on the worker: each culling update runs the level
// pre-pass, culls the quadtree against the camera frustum and runs the level post-pass, in that order. The public
// operations queue commands and never wait. Update (once per tick, main thread) drains the scene command queue
// and queues one culling update (de-duplicated) when the camera moved or turned; the update carries the matrix,
// the camera position and the player's position (or the camera's) taken there, so the worker reads neither.
//  - The manager is one for the process, shared by every user that places actors (a big world, a sample row):
//    Init names its holder and queues the set-up on the worker, behind any clear still queued, so a world torn
//    down and started again keeps every new actor; a later Init (another holder, or the same again) keeps every
//    live actor and the tree. Clear drops the tree, both maps and the descriptions (releasing their assets) and
//    every hold; the actors' scene objects stay in the scene. Release(holder) ends one hold: only the last one
//    clears, so a holder that leaves removes its own actors and no other's.
//  - A duplicate guid is logged ("AddActor {0} Error. The same key already exists.") and that actor never wakes.
//  - The level post-pass skips each actor whose culling record (LODCullRecord) holds at this update's metrics:
//    its own pass would change nothing but a cross-fade's time, which the pass sums for it; every other actor
//    runs it as before and takes a new record.
//  - DrawShadow collects the shadow parts the shadow planes see on the worker and draws them at the next Update
//    on the main thread, with the manager's own render system, cleared after.
// Threads: Init, Update, the queueing operations, DrawShadow and Player on the main thread; every Fun_ handler,
// AddEntity/RemoveEntity and EnqueueSceneCommand on the worker. Maps, tree and actors change on the worker only.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/actors/Actor.h"
#include "engine/actors/LODActor.h"
#include "engine/core/Command.h"
#include "engine/culling/QuadTreeNode.h"
#include "engine/render/RenderSystem.h"

namespace Platform {
class Camera;
class SceneObject;
} // namespace Platform

namespace ElvoraEngine {

class ActorManager {
public:
    static constexpr const char* kDuplicateActor = "AddActor {0} Error. The same key already exists.";
    static constexpr const char* kDummyWithoutEntity = "AddDummyActor Error. Entity isnot exists.";
    static constexpr const char* kDuplicateDummy = "AddDummyActor {0} Error. The same key already exists.";

    static ActorManager& Instance();

    void Init(Platform::Vector3 vCenter, Platform::Vector3 vSize, const void* holder = nullptr);
    // Ends the hold Init took for `holder`; with no hold left it clears as Clear does.
    void Release(const void* holder);
    void Update();
    void AddActor(std::shared_ptr<Actor> actor);
    void RemoveActor(std::uint32_t guid);
    void SetActorVisible(const std::shared_ptr<Actor>& actor, bool bVisible);
    void SetLoadBiasDirty();
    void Clear();
    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    std::shared_ptr<Platform::SceneObject> Player() const { return m_PlayerObject; }
    void SetPlayer(std::shared_ptr<Platform::SceneObject> player) { m_PlayerObject = std::move(player); }
    void DrawShadow(const std::shared_ptr<Platform::Camera>& pCamera);

    // Worker.
    void EnqueueSceneCommand(CommandFuntion pAction, CommandObject pObject, const CommandParameters& parameters);
    void AddEntity(std::unique_ptr<Entity> pEntity);
    void RemoveEntity(Entity* pEntity);
    void AddEntityImmediate(Entity* pEntity) { Fun_AddEntity(pEntity); }
    void RemoveEntityImmediate(Entity* pEntity) { Fun_RemoveEntity(pEntity); }
    void Fun_AddEntity(Entity* entity);
    void Fun_RemoveEntity(Entity* entity);
    // The camera and compute positions of the last culling update (worker).
    Platform::Vector3 CameraPos() const { return m_View.m_CameraPos; }
    Platform::Vector3 GetComputePos() const { return m_View.m_ComputePos; }
    // The level passes' inputs of the last culling update (worker).
    const LODPass& LastPass() const { return m_Pass; }

    // Worker-side views for tests and statistics (read them on the worker or once it is idle).
    std::size_t ActorCount() const { return actors ? actors->size() : 0; }
    std::size_t DummyCount() const { return dummyActors ? dummyActors->size() : 0; }
    std::shared_ptr<Actor> FindActor(std::uint32_t guid) const;
    QuadTreeNode<Entity>* QuadTree() const { return m_QuadTree.get(); }
    // The level post-pass's record at `index` no longer holds; a fading one gives its fade time back (worker).
    void DropCullRecord(std::size_t index, float& fadeTime) {
        TakeFadeTime(index, fadeTime);
        m_LODRecords.Drop(index);
    }
    // The fade time of the actor whose record is at `index`, given its own copy (worker).
    float CullRecordFadeTime(std::size_t index, float own) const {
        return m_LODRecords.IsFading(index) ? m_LODRecords.FadeTime(index) : own;
    }

    // The culling parameters of this moment (main thread).
    CommandParameters CullParameters() const;

private:
    ActorManager();
    void Fun_Update(const CommandObject& obj, CommandParameters parameters);
    void Fun_Clear(const CommandObject& obj, CommandParameters parameters);
    void Fun_Init(const CommandObject& obj, CommandParameters parameters);
    void Fun_LoadBiasDirty(const CommandObject& obj, CommandParameters parameters);
    void Fun_AddActor(const CommandObject& obj, CommandParameters parameters);
    void Fun_RemoveActor(const CommandObject& obj, CommandParameters parameters);
    void Fun_AddDummyActor(const CommandObject& obj, CommandParameters parameters);
    void Fun_RemoveDummyActor(const CommandObject& obj, CommandParameters parameters);
    void Fun_SetActorVisible(const CommandObject& obj, CommandParameters parameters);
    void Fun_CollectShadow(const CommandObject& obj, CommandParameters parameters);
    void QueueUpdate();
    void AddToPassLists(Actor* actor);
    void RemoveFromPassLists(Actor* actor);
    void ClearPassLists();

    std::unique_ptr<std::unordered_map<std::uint32_t, std::shared_ptr<Actor>>> actors;
    std::unique_ptr<std::map<Entity*, std::shared_ptr<Actor>>> dummyActors;
    // The awake actors of `actors` whose level passes do something, in contiguous lists the culling passes walk
    // (the map owns the actors): the pre-pass takes the actors that pick their level before the cull (scene LOD
    // entities), the level post-pass the other level actors, and the plain post-pass the actors without levels
    // (which are in the pre-pass too).
    enum PassKind : std::size_t { kPrePass = 0, kLODPostPass = 1, kPlainPostPass = 2, kPassKinds = 3 };
    std::vector<Actor*> m_PassLists[kPassKinds];
    // Beside the level post-pass list, in its order: each actor's culling record (by member) and its render
    // entity's IsVisible() (written by the entity), so the pass reads contiguous arrays and reaches an actor only
    // when its record does not hold.
    void TakeFadeTime(std::size_t index, float& fadeTime) const { fadeTime = CullRecordFadeTime(index, fadeTime); }
    LODCullRecords m_LODRecords;
    std::vector<std::uint8_t> m_LODShown;
    std::unique_ptr<QuadTreeNode<Entity>> m_QuadTree;
    std::atomic<bool> m_Active{false};
    std::set<const void*> m_Holders; // main thread
    std::shared_ptr<Platform::SceneObject> m_PlayerObject;
    std::unique_ptr<RenderSystem> pShadowRender; // made on first use, main thread
    CommandParameters m_View;                    // worker: the last culling update's positions
    LODPass m_Pass;                              // worker: the last culling update's level inputs

public:
    CommandFuntion Cmd_Update, Cmd_Clear, Cmd_Init, Cmd_LoadBiasDirty, Cmd_AddActor, Cmd_RemoveActor, Cmd_AddDummyActor,
        Cmd_RemoveDummyActor, Cmd_SetActorVisible, Cmd_CollectShadow;
    static inline std::int64_t m_LastTick = 0;

    friend struct ShadowDraw;
};

} // namespace ElvoraEngine
