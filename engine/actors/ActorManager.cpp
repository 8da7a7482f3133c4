/*
 * Culls the placed objects and picks their detail levels on a worker thread, driven by commands.
 * The main-thread calls pack their arguments and enqueue; the bound Fun_ handlers then change the
 * quadtree, the actor maps and the pass lists. Work that needs the main thread returns through
 * SceneCommandQueue, which Update drains. Fun_Update runs the pre-pass, the tree's culling and the
 * post-pass in that order. The level post-pass list, m_LODRecords and m_LODShown are parallel
 * arrays: one index means the same actor in all three, so they must grow, shrink and reorder
 * together.
 */
#include "engine/actors/ActorManager.h"

#include <bit>
#include <chrono>
#include <string>

#include "engine/actors/ActorGenerator.h"
#include "engine/core/ElvoraEngineTick.h"
#include "engine/core/ElvoraThread.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/culling/FloatLanes.h"
#include "engine/culling/Frustum.h"
#include "engine/entities/LODEntity.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GeometryUtility.h"
#include "platform/text/FormatText.h"

namespace ElvoraEngine {

static_assert(kTreeMirrored<Entity>, "the actors' tree keeps its entities' boxes and flags beside its lists");

namespace {

// Counts in units of 100 ns, which is why Fun_Update multiplies a difference by 1e-7: 160000 ticks
// are 0.016 s. The steady clock keeps differences from turning negative.
std::int64_t NowTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Brings the cache line holding an address towards the cache ahead of its use.
void Prefetch(const void* address) {
    __builtin_prefetch(address);
}

// How far ahead the pre-pass fetches an actor.
constexpr std::size_t kActorAhead = 16;

// An actor spans a few cache lines: the pre-pass reads from its visibility flag to the level actor's last member.
void PrefetchActor(const Actor* actor) {
    const char* first = reinterpret_cast<const char*>(&actor->m_IsVisible);
    // The end is computed with the size of LODActor for a plain actor too; the address is merely
    // prefetched and not read, and a prefetch does not fault.
    const char* last = reinterpret_cast<const char*>(actor) + sizeof(LODActor) - 1;
    Prefetch(first);
    Prefetch(last);
    if (last - first >= 128)
        Prefetch(first + 64);
}

// Carries Init's arguments to the worker; the command's shared_ptr keeps it alive until Fun_Init
// has read it.
struct InitRequest {
    Platform::Vector3 center;
    Platform::Vector3 size;
};

} // namespace

// One shadow pass: planes and camera from the main thread, the parts the worker found (copies of their records,
// so the worker may recycle the entities meanwhile), drawn on the main thread.
struct ShadowDraw {
    std::array<Platform::Plane, 6> planes{};
    std::shared_ptr<Platform::Camera> camera;
    std::vector<std::pair<RendererKey, std::unique_ptr<RenderData>>> parts;

    // Runs from the scene command queue. The shadow render system is made on first use and kept,
    // and Clear follows Render so that the next shadow pass starts without this one's parts.
    static void Fun_Draw(const CommandObject& obj, CommandParameters) {
        MainThreadCheck::Assert("ShadowDraw::Fun_Draw");
        auto& draw = *static_cast<ShadowDraw*>(obj.get());
        auto& manager = ActorManager::Instance();
        if (!manager.pShadowRender)
            manager.pShadowRender = std::make_unique<RenderSystem>();
        for (auto& [key, record] : draw.parts)
            manager.pShadowRender->AddRenderer(key, *record);
        manager.pShadowRender->Render(draw.camera);
        manager.pShadowRender->Clear();
    }
};

ActorManager& ActorManager::Instance() {
    // Lives until the process ends and is never destroyed: its shadow render system must not outlive the
    // render layer's statics at exit.
    static ActorManager* manager = new ActorManager();
    return *manager;
}

ActorManager::ActorManager() {
    Cmd_Update = CommandFuntion::Bind<&ActorManager::Fun_Update>(this);
    Cmd_Clear = CommandFuntion::Bind<&ActorManager::Fun_Clear>(this);
    Cmd_Init = CommandFuntion::Bind<&ActorManager::Fun_Init>(this);
    Cmd_LoadBiasDirty = CommandFuntion::Bind<&ActorManager::Fun_LoadBiasDirty>(this);
    Cmd_AddActor = CommandFuntion::Bind<&ActorManager::Fun_AddActor>(this);
    Cmd_RemoveActor = CommandFuntion::Bind<&ActorManager::Fun_RemoveActor>(this);
    Cmd_AddDummyActor = CommandFuntion::Bind<&ActorManager::Fun_AddDummyActor>(this);
    Cmd_RemoveDummyActor = CommandFuntion::Bind<&ActorManager::Fun_RemoveDummyActor>(this);
    Cmd_SetActorVisible = CommandFuntion::Bind<&ActorManager::Fun_SetActorVisible>(this);
    Cmd_CollectShadow = CommandFuntion::Bind<&ActorManager::Fun_CollectShadow>(this);
    // The hooks call Instance() when they fire, not here: a call during construction would
    // re-enter the initialisation of the static that is still being built.
    GlobalDefine::s_OnLoadBiasDirty = [] { ActorManager::Instance().SetLoadBiasDirty(); };
    ElvoraEngineTick::s_TickStep = [] { ActorManager::Instance().Update(); };
}

void ActorManager::Init(Platform::Vector3 vCenter, Platform::Vector3 vSize, const void* holder) {
    MainThreadCheck::Assert("ActorManager::Init");
    m_Holders.insert(holder);
    // Set ahead of the queued command, so Update does not skip frames until the worker has run
    // Fun_Init.
    m_Active.store(true, std::memory_order_release);
    ElvoraThread::Instance().EnqueueCommand(Cmd_Init, std::make_shared<InitRequest>(InitRequest{vCenter, vSize}),
                                            false);
}

void ActorManager::Fun_Init(const CommandObject& obj, CommandParameters) {
    const auto& request = *static_cast<const InitRequest*>(obj.get());
    // Another holder's actors live on: only a cleared manager starts with empty maps (and pass lists).
    if (!actors) {
        actors = std::make_unique<std::unordered_map<std::uint32_t, std::shared_ptr<Actor>>>();
        ClearPassLists();
    }
    if (!dummyActors)
        dummyActors = std::make_unique<std::map<Entity*, std::shared_ptr<Actor>>>();
    // A tree that already exists keeps its bounds; the centre and size of a later Init are then
    // ignored.
    if (!m_QuadTree)
        m_QuadTree = std::make_unique<QuadTreeNode<Entity>>(request.center, request.size);
    // Set again because an earlier Fun_Clear may still have been queued when Init set it. With
    // Release followed at once by Init, the worker runs the clear, which stores false, and then
    // this command, which must restore true.
    m_Active.store(true, std::memory_order_release);
}

// Taken when the command is queued and passed by value, so the worker sees one fixed view and does
// not touch the player object. Without a living player both positions are the camera's.
CommandParameters ActorManager::CullParameters() const {
    const auto& detector = FrustumDetector::Instance();
    CommandParameters p;
    p.m_WorldToProjectionMatrix = detector.WorldToProjectionMatrix();
    p.m_CameraPos = detector.Position();
    p.m_ComputePos = detector.Position();
    if (Platform::IsAlive(m_PlayerObject))
        p.m_ComputePos = m_PlayerObject->GetTransform()->GetPosition();
    p.m_HalfAngle = detector.HalfAngle();
    return p;
}

void ActorManager::QueueUpdate() {
    ElvoraThread::Instance().EnqueueCommand(Cmd_Update, CullParameters(), true);
}

void ActorManager::Update() {
    MainThreadCheck::Assert("ActorManager::Update");
    if (!IsActive())
        return;
    // Drained even when no new pass is queued below, so finished worker results do not wait for
    // the view to change.
    SceneCommandQueue::Instance().Drain();
    if (FrustumDetector::Instance().Update())
        QueueUpdate();
}

void ActorManager::AddActor(std::shared_ptr<Actor> actor) {
    ElvoraThread::Instance().EnqueueCommand(Cmd_AddActor, std::move(actor), false);
    // Update queues a pass only when the frustum detector returns true, so a change to the actors
    // asks for its own. It comes after the add command, so that the pass finds the new actor.
    QueueUpdate();
}

void ActorManager::RemoveActor(std::uint32_t guid) {
    CommandParameters p;
    p.m_CustomUintData = guid;
    ElvoraThread::Instance().EnqueueCommand(Cmd_RemoveActor, p, false);
    QueueUpdate();
}

void ActorManager::SetActorVisible(const std::shared_ptr<Actor>& actor, bool bVisible) {
    if (!actor)
        return;
    CommandParameters p;
    // The guid travels instead of the actor: the worker looks it up again, and an actor removed in
    // the meantime is simply not found.
    p.m_CustomUintData = actor->guid;
    p.m_CustomBooleanData = bVisible;
    ElvoraThread::Instance().EnqueueCommand(Cmd_SetActorVisible, p, false);
}

void ActorManager::SetLoadBiasDirty() {
    ElvoraThread::Instance().EnqueueCommand(Cmd_LoadBiasDirty, CommandParameters{}, false);
}

void ActorManager::Release(const void* holder) {
    MainThreadCheck::Assert("ActorManager::Release");
    m_Holders.erase(holder);
    if (m_Holders.empty())
        Clear();
}

// Drops all holders at once, whoever they are. IsActive may stay true until the worker has run
// Fun_Clear.
void ActorManager::Clear() {
    m_Holders.clear();
    ElvoraThread::Instance().EnqueueCommand(Cmd_Clear, CommandParameters{}, false);
}

void ActorManager::DrawShadow(const std::shared_ptr<Platform::Camera>& pCamera) {
    MainThreadCheck::Assert("ActorManager::DrawShadow");
    if (!pCamera)
        return;
    auto draw = std::make_shared<ShadowDraw>();
    // The planes are computed here so that the worker needs no access to the camera; it just
    // carries the pointer along until Fun_Draw uses it on the main thread.
    draw->planes = Platform::GeometryUtility::CalculateFrustumPlanes(pCamera->CullingMatrix());
    draw->camera = pCamera;
    ElvoraThread::Instance().EnqueueCommand(Cmd_CollectShadow, std::move(draw), false);
}

void ActorManager::Fun_CollectShadow(const CommandObject& obj, CommandParameters) {
    ElvoraThread::CheckChildThreadCall();
    auto draw = std::static_pointer_cast<ShadowDraw>(obj);
    if (!m_QuadTree)
        return;
    m_QuadTree->Trigger(draw->planes, [&](Entity* entity) {
        entity->VisitShadowParts([&](const InstanceRenderData& part, const RenderData& record) {
            std::unique_ptr<RenderData> copy;
            // The copy is made with the record's concrete type, since copying through the base
            // class would slice off the members of the derived one.
            if (record.GetDataType() == RenderDataType::LOD)
                copy = std::make_unique<RenderData_LOD>(static_cast<const RenderData_LOD&>(record));
            else
                copy = std::make_unique<RenderData_Single>(static_cast<const RenderData_Single&>(record));
            // The copy brought along the original's index and batch. Both are reset, so the shadow
            // system receives a record that belongs to no batch.
            copy->m_Index = -1;
            copy->m_RenderBatch = nullptr;
            draw->parts.emplace_back(part.Key(), std::move(copy));
        });
    });
    SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&ShadowDraw::Fun_Draw>(), std::move(draw), {});
}

void ActorManager::EnqueueSceneCommand(CommandFuntion pAction, CommandObject pObject,
                                       const CommandParameters& parameters) {
    SceneCommandQueue::Instance().Enqueue(pAction, std::move(pObject), parameters);
}

void ActorManager::Fun_Update(const CommandObject&, CommandParameters parameters) {
    // Fun_Init makes both actor maps and Fun_Clear drops both, so testing actors also covers the
    // loop over dummyActors at the end.
    if (!m_QuadTree || !actors)
        return;
    const std::int64_t now = NowTicks();
    // Runs from the start of the last completed pass to the start of this one. A pass that returns
    // above leaves m_LastTick alone, so the next one covers the gap.
    const float deltaTime = static_cast<float>(now - m_LastTick) * 1e-7f;
    m_View = parameters;
    LODModule::s_HalfAngle.store(parameters.m_HalfAngle, std::memory_order_relaxed);
    const Platform::Vector3 cameraPos = parameters.m_CameraPos, computePos = parameters.m_ComputePos;
    const LODPass pass = LODPass::Make(cameraPos, computePos, deltaTime);
    m_Pass = pass;
    // The passes walk contiguous lists and fetch ahead: the actors and their entities are scattered objects.
    const auto& pre = m_PassLists[kPrePass];
    for (std::size_t i = 0, count = pre.size(); i < count; ++i) {
        if (i + kActorAhead < count)
            PrefetchActor(pre[i + kActorAhead]);
        Actor* actor = pre[i];
        if (actor->m_LODActor)
            actor->m_LODActor->PreLOD(pass);
        else
            actor->OnPreLOD(cameraPos, computePos, deltaTime);
    }
    // Must come before the level post-pass, which reads the shown bytes that the entities mirror
    // into m_LODShown.
    m_QuadTree->Trigger(Frustum(parameters.m_WorldToProjectionMatrix));
    // The level post-pass reads each actor's record and entity flag, four at a time, and runs the actor's own pass
    // only where the record does not hold (the camera or the player moved it across a window, or its state
    // changed). A shown actor's cross-fade that goes on takes its step here, in the record and in the actor.
    const auto& post = m_PassLists[kLODPostPass];
    // An exact comparison is enough: without a player both positions are copies of one value, and
    // the second distance need not be computed.
    const bool same = computePos.x == cameraPos.x && computePos.y == cameraPos.y && computePos.z == cameraPos.z;
    const float scale = pass.scale;
    // Compared by bits, so that a NaN scale equals itself and does not drop the records on each
    // pass.
    if (std::bit_cast<std::uint32_t>(scale) != std::bit_cast<std::uint32_t>(m_LODRecords.Scale())) {
        // The fade times go back to the actors before a new scale drops every record.
        for (std::size_t i = 0; i < post.size(); ++i)
            TakeFadeTime(i, static_cast<LODActor*>(post[i])->m_FadeTime);
        m_LODRecords.SetScale(scale);
    }
    // The full work for one actor. While a record holds, the fade advances there, so its time goes
    // back to the actor first; PostLOD would otherwise continue from an old time. The new record
    // is taken last, from the state PostLOD leaves.
    const auto runActor = [&](std::size_t i, float computeMetric) {
        auto* actor = static_cast<LODActor*>(post[i]);
        TakeFadeTime(i, actor->m_FadeTime);
        actor->PostLOD(pass);
        m_LODRecords.Set(i, actor->CullRecord(computeMetric));
    };
    using R = LODCullRecords;
    const std::uint64_t* fadingBits = m_LODRecords.Fading();
    const float step = pass.animationStep;
    // The fade of a shown actor whose record holds: true when it went on here, false when its own pass must run.
    const auto fadeOn = [&](std::size_t at) {
        float& fadeTime = m_LODRecords.FadeTime(at);
        float next = 0;
        // On false the stored time is left unstepped, so the actor's own pass takes this step and
        // it is not counted twice.
        if (!LODCullRecord::FadeGoesOn(fadeTime, step, next))
            return false;
        fadeTime = next;
        return true;
    };
    // The fading marks of four records from `at` (a multiple of four), one lane each.
    const auto fadingLanes = [&](std::size_t at) {
        // Sixty-four marks share a word. For at = 68 this reads word 1 from bit 4. Since at is a
        // multiple of four, the four bits never straddle two words.
        const auto marks = static_cast<std::int32_t>((fadingBits[at >> 6] >> (at & 63)) & 0xF);
        const LaneMasks each = {1, 2, 4, 8};
        // Each lane tests its own bit: marks of 5 (binary 0101) set lanes 0 and 2.
        return (LaneMasks{marks, marks, marks, marks} & each) != 0;
    };
    const std::uint8_t* shown = m_LODShown.data();
    const std::size_t count = post.size();
    std::size_t i = 0;
    // Each lane: the squared distance of LODModule::ScaledPerspectiveDistance, the same operations in the same order
    // (the records' windows are squared distances).
    const auto squared = [&](FloatLanes x, FloatLanes y, FloatLanes z, Platform::Vector3 from) {
        const FloatLanes dx = x - from.x, dy = y - from.y, dz = z - from.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // Four records: whether each holds, whether a shown one's fade runs, and the player's squared distance.
    struct Block {
        LaneMasks holds, fading;
        FloatLanes computeSquared;
    };
    const auto block = [&](std::size_t at) __attribute__((always_inline)) {
        const float* records = m_LODRecords.Block(at);
        // Records lie in blocks of four, member by member: the four values of a member start at
        // its number times 4, so one load fetches the same member of four actors.
        const auto lane = [&](R::Member member) { return LoadLanes(records + member * 4); };
        const FloatLanes x = lane(R::kX), y = lane(R::kY), z = lane(R::kZ);
        const FloatLanes cameraSquared = squared(x, y, z, cameraPos);
        const FloatLanes computeSquared = same ? cameraSquared : squared(x, y, z, computePos);
        // The windows include their low end and exclude the high one: with a window from 100 to
        // 400, a squared distance of 100 holds and 400 does not. A NaN distance fails both
        // comparisons, so that actor runs its own pass.
        const LaneMasks assets = (computeSquared >= lane(R::kAssetLow)) & (computeSquared < lane(R::kAssetHigh));
        const LaneMasks select = (cameraSquared >= lane(R::kSelectLow)) & (cameraSquared < lane(R::kSelectHigh));
        const LaneMasks hidden = ZeroByteLanes(shown + at);
        // A hidden actor may leave the camera's window without running its pass, but the player's
        // window must hold for it as well.
        const LaneMasks holds = assets & (select | hidden);
        return Block{holds, holds & ~hidden & fadingLanes(at), computeSquared};
    };
    // A lane is all ones or zero, so the AND of the four is nonzero exactly when all are set.
    const auto quiet = [](LaneMasks lanes) { return (lanes[0] & lanes[1] & lanes[2] & lanes[3]) != 0; };
    const auto settle = [&](std::size_t at, const Block& b) {
        // The order of the test matters because fadeOn steps the fade as a side effect: it is
        // reached only for a record that holds, and at most once per pass.
        for (std::size_t j = 0; j < 4; ++j)
            if (!b.holds[j] || (b.fading[j] && !fadeOn(at + j)))
                runActor(at + j, b.computeSquared[j] * scale * scale);
    };
    // Sixteen at a time, looked at once when all hold with no fade to step (the usual case), then four.
    for (; i + 16 <= count; i += 16) {
        const Block b[4] = {block(i), block(i + 4), block(i + 8), block(i + 12)};
        if (quiet((b[0].holds & b[1].holds & b[2].holds & b[3].holds) &
                  ~(b[0].fading | b[1].fading | b[2].fading | b[3].fading)))
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            settle(i + 4 * k, b[k]);
    }
    // Takes what the blocks of sixteen leave. With 39 actors, 0 to 31 go by sixteen, 32 to 35
    // here, and 36 to 38 one by one below.
    for (; i + 4 <= count; i += 4) {
        const Block b = block(i);
        if (!quiet(b.holds & ~b.fading))
            settle(i, b);
    }
    // The same decision as in the lanes, for the last one to three actors. It must agree with
    // them, or an actor's behaviour would depend on its place in the list.
    for (; i < count; ++i) {
        const auto& records = m_LODRecords;
        const Platform::Vector3 reference{records.Get(i, R::kX), records.Get(i, R::kY), records.Get(i, R::kZ)};
        const auto squaredFrom = [&](Platform::Vector3 from) {
            const Platform::Vector3 v = reference - from;
            return v.x * v.x + v.y * v.y + v.z * v.z;
        };
        const float cameraSquared = squaredFrom(cameraPos);
        const float computeSquared = same ? cameraSquared : squaredFrom(computePos);
        if (!records.Holds(i, cameraSquared, computeSquared, shown[i] != 0) ||
            (shown[i] && records.IsFading(i) && !fadeOn(i)))
            runActor(i, computeSquared * scale * scale);
    }
    for (Actor* actor : m_PassLists[kPlainPostPass])
        actor->OnPostLOD(cameraPos, computePos, deltaTime);
    // Dummy actors are in no pass list and have no record, so they get this call on each pass and
    // no pre-pass.
    for (auto& [entity, actor] : *dummyActors)
        actor->OnPostLOD(cameraPos, computePos, deltaTime);
    m_LastTick = now;
}

void ActorManager::AddToPassLists(Actor* actor) {
    // A level actor's pass that is not its own does nothing for it (m_IsPreLOD is fixed when it wakes).
    LODActor* lod = actor->m_LODActor;
    // A plain actor goes into the pre-pass and the plain post-pass. A level actor goes into one
    // list: the pre-pass if m_IsPreLOD is set, otherwise the level post-pass.
    const bool kinds[kPassKinds] = {!lod || lod->m_IsPreLOD, lod && !lod->m_IsPreLOD, !lod};
    for (std::size_t kind = 0; kind < kPassKinds; ++kind) {
        if (!kinds[kind])
            continue;
        actor->m_PassIndex[kind] = m_PassLists[kind].size();
        m_PassLists[kind].push_back(actor);
    }
    if (kinds[kLODPostPass]) {
        // The first pass runs the actor's own work and takes its record.
        lod->m_CullRecord = m_LODRecords.Size();
        m_LODRecords.PushDropped(lod->WorldReferencePoint());
        m_LODShown.push_back(0);
        // The entity is given the vector and an index, not the address of an element, which a
        // later push_back could invalidate.
        if (lod->renderObject)
            lod->renderObject->MirrorShown(&m_LODShown, lod->m_CullRecord);
    }
}

void ActorManager::RemoveFromPassLists(Actor* actor) {
    for (std::size_t kind = 0; kind < kPassKinds; ++kind) {
        auto& list = m_PassLists[kind];
        const std::size_t at = actor->m_PassIndex[kind];
        // Pass indices start at 0, so an actor that is not in this list may point at another's
        // slot; comparing the pointer tells them apart.
        if (at >= list.size() || list[at] != actor)
            continue;
        // Removal by moving the last entry: taking B out of A B C D leaves A D C, with D's index
        // now 1. When the actor is itself the last, it is assigned to itself and then popped.
        list[at] = list.back();
        list[at]->m_PassIndex[kind] = at;
        list.pop_back();
        if (kind != kLODPostPass)
            continue;
        // The records follow the list: the last one takes the removed one's place.
        auto* removed = static_cast<LODActor*>(actor);
        // The mirror is cut before the slot is reused, or this entity's later changes would land
        // in the byte of the actor that moves in.
        if (removed->renderObject)
            removed->renderObject->MirrorShown(nullptr, 0);
        removed->m_CullRecord = LODActor::kNoCullRecord;
        // Must precede MoveLastTo, which overwrites the record holding the fade time.
        TakeFadeTime(at, removed->m_FadeTime);
        m_LODRecords.MoveLastTo(at);
        m_LODShown[at] = m_LODShown.back();
        m_LODShown.pop_back();
        // After the pop, at equals the size when the removed actor was the last one; nothing moved
        // then and there is no index to correct.
        if (at < list.size()) {
            auto* moved = static_cast<LODActor*>(list[at]);
            moved->m_CullRecord = at;
            if (moved->renderObject)
                moved->renderObject->MirrorShown(&m_LODShown, at);
        }
    }
}

void ActorManager::ClearPassLists() {
    for (Actor* actor : m_PassLists[kLODPostPass]) {
        auto* lod = static_cast<LODActor*>(actor);
        if (lod->renderObject)
            lod->renderObject->MirrorShown(nullptr, 0);
        // Read while the records still exist; they are cleared after this loop.
        TakeFadeTime(lod->m_CullRecord, lod->m_FadeTime);
        lod->m_CullRecord = LODActor::kNoCullRecord;
    }
    for (auto& list : m_PassLists)
        list.clear();
    m_LODRecords.Clear();
    m_LODShown.clear();
}

void ActorManager::Fun_Clear(const CommandObject&, CommandParameters) {
    ElvoraThread::CheckChildThreadCall();
    // The lists hold raw pointers to actors owned by the maps, so they are emptied while those
    // actors still exist.
    ClearPassLists();
    if (m_QuadTree) {
        // The tree is cleared before the maps let go of the actors, whose entities it refers to.
        m_QuadTree->Clear();
        m_QuadTree.reset();
    }
    actors.reset();
    dummyActors.reset();
    m_Active.store(false, std::memory_order_release);
    InstancePrefabManager::Clear();
}

void ActorManager::Fun_LoadBiasDirty(const CommandObject&, CommandParameters) {
    ElvoraThread::CheckChildThreadCall();
    if (actors)
        for (auto& [guid, actor] : *actors)
            actor->SetDirty();
    if (dummyActors)
        for (auto& [entity, actor] : *dummyActors)
            actor->SetDirty();
}

void ActorManager::Fun_AddActor(const CommandObject& obj, CommandParameters) {
    ElvoraThread::CheckChildThreadCall();
    auto actor = std::static_pointer_cast<Actor>(obj);
    if (!actors || !actor)
        return;
    // Tested before OnAwake, so a rejected duplicate never enters the tree or the pass lists.
    if (actors->contains(actor->guid)) {
        Platform::Log::Error(Platform::FormatText(kDuplicateActor, {std::to_string(actor->guid)}));
        return;
    }
    actor->OnAwake();
    AddToPassLists(actor.get());
    // The guid is passed as a reference into the actor, which stays valid because moving the
    // shared_ptr does not move the actor.
    actors->emplace(actor->guid, std::move(actor));
}

void ActorManager::Fun_RemoveActor(const CommandObject&, CommandParameters parameters) {
    ElvoraThread::CheckChildThreadCall();
    if (!actors)
        return;
    auto it = actors->find(parameters.m_CustomUintData);
    if (it == actors->end())
        return;
    // Comes before OnClear, which gives up the render entity: its mirror into m_LODShown has to be
    // cut while the actor still has it.
    RemoveFromPassLists(it->second.get());
    it->second->OnClear();
    actors->erase(it);
}

void ActorManager::Fun_SetActorVisible(const CommandObject&, CommandParameters parameters) {
    if (!actors)
        return;
    if (auto it = actors->find(parameters.m_CustomUintData); it != actors->end())
        it->second->SetVisible(parameters.m_CustomBooleanData);
}

void ActorManager::AddEntity(std::unique_ptr<Entity> pEntity) {
    ElvoraThread::CheckChildThreadCall();
    std::shared_ptr<Actor> actor;
    if (auto* lod = dynamic_cast<LODEntity*>(pEntity.get())) {
        // The guid of 0 may repeat, since dummy actors are keyed by their entity's address.
        auto lodActor = std::make_shared<LODActor>(0, nullptr);
        ActorGenerator::InitLODData(*lodActor, *lod);
        actor = lodActor;
    } else {
        actor = std::make_shared<Actor>(0, nullptr);
    }
    actor->renderObject = std::move(pEntity);
    Fun_AddDummyActor(actor, {});
}

void ActorManager::RemoveEntity(Entity* pEntity) {
    ElvoraThread::CheckChildThreadCall();
    // An aliasing shared_ptr with no owner: it carries the address as a command object but never
    // deletes the entity.
    Fun_RemoveDummyActor(std::shared_ptr<void>(std::shared_ptr<void>{}, pEntity), {});
}

void ActorManager::Fun_AddDummyActor(const CommandObject& obj, CommandParameters) {
    auto actor = std::static_pointer_cast<Actor>(obj);
    if (!dummyActors || !actor)
        return;
    if (!actor->renderObject) {
        Platform::Log::Error(kDummyWithoutEntity);
        return;
    }
    // The key is the address of the entity itself, which stays the same when the actor's pointer
    // moves into the map.
    Entity* key = actor->renderObject.get();
    if (dummyActors->contains(key)) {
        Platform::Log::Error(
            Platform::FormatText(kDuplicateDummy, {std::to_string(reinterpret_cast<std::uintptr_t>(key))}));
        return;
    }
    actor->OnAwake();
    dummyActors->emplace(key, std::move(actor));
}

void ActorManager::Fun_RemoveDummyActor(const CommandObject& obj, CommandParameters) {
    if (!dummyActors)
        return;
    // The pointer serves as a key and is not dereferenced, so an unknown entity is just not found.
    auto it = dummyActors->find(static_cast<Entity*>(obj.get()));
    if (it == dummyActors->end())
        return;
    it->second->OnClear();
    // Erased through the iterator, because OnClear has already given up the entity whose address
    // is the key.
    dummyActors->erase(it);
}

void ActorManager::Fun_AddEntity(Entity* entity) {
    // Without a tree the entity keeps no node, and Actor::OnClear then treats it as one that never
    // entered.
    if (!m_QuadTree || !entity)
        return;
    m_QuadTree->Insert(entity);
}

void ActorManager::Fun_RemoveEntity(Entity* entity) {
    if (!entity || !entity->Node() || !m_QuadTree)
        return;
    m_QuadTree->Remove(entity);
}

// Returns a shared handle, so the actor stays alive for the caller even after its removal from the
// map; null for an unknown guid or a cleared manager.
std::shared_ptr<Actor> ActorManager::FindActor(std::uint32_t guid) const {
    if (!actors)
        return nullptr;
    auto it = actors->find(guid);
    return it == actors->end() ? nullptr : it->second;
}

} // namespace ElvoraEngine
