/*
 * Switches, fades, lightmaps and streams engine scene objects on behalf of actors. State changes
 * are worked out in the entities, but the renderer switches, fades and destructions they cause are
 * queued as commands that run on the main thread. A streamed level makes a round trip: RetainLOD
 * queues the load, OnAssetLoadFinish instantiates a copy on the main thread, and OnLevelArrived
 * takes it over on the worker if its serial is still current. Lightmap data is applied directly,
 * so those calls have to be made on the main thread.
 */
#include "engine/entities/SceneEntity.h"

#include "engine/core/ElvoraThread.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/core/Time.h"
#include "engine/render/RenderDefine.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/LODGroup.h"

namespace ElvoraEngine {

namespace {

// The payload shares ownership of the renderers, so the pointers stay valid until the command
// runs. The engine object behind one may be destroyed in the meantime, which is why IsAlive is
// asked there.
struct FadeWrite {
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    Platform::Vector4 fade;
};

void Fun_SetRenderersFade(const CommandObject& obj, CommandParameters) {
    MainThreadCheck::Assert("Fun_SetRenderersFade");
    const auto& write = *static_cast<const FadeWrite*>(obj.get());
    for (const auto& renderer : write.renderers)
        if (Platform::IsAlive(renderer))
            for (const auto& material : renderer->GetMaterials())
                if (material)
                    material->SetVector(RenderDefine::kFadeTimeName, write.fade);
}

// What a streamed level's proxy carries to its arrival.
struct LevelRequest {
    // The level alone could not tell a current request from one that was released and made again;
    // the serial can.
    std::size_t level = 0;
    std::uint64_t serial = 0;
};

// An arrived level's copy, on its way to the worker.
struct LevelArrival {
    // Weak, so that a copy on its way does not keep a dropped entity alive.
    std::weak_ptr<SceneEntity> entity;
    std::size_t level = 0;
    std::uint64_t serial = 0;
    std::shared_ptr<Platform::SceneObject> copy;
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
};

void Fun_LevelArrived(const CommandObject& obj, CommandParameters) {
    auto& arrival = *static_cast<LevelArrival*>(obj.get());
    // The cast holds because SceneSteamingLODEntity is the one that queues this command. If the
    // entity is gone, nobody else would own the copy, so it goes back to the main thread to be
    // destroyed.
    auto entity = std::static_pointer_cast<SceneSteamingLODEntity>(arrival.entity.lock());
    if (entity)
        entity->OnLevelArrived(arrival.level, arrival.serial, std::move(arrival.copy), std::move(arrival.renderers));
    else
        SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&SceneEntity::Fun_DestroySceneObject>(),
                                              std::move(arrival.copy), {});
}

// A null object queues nothing, so callers may pass a level that never arrived.
void QueueDestroy(std::shared_ptr<Platform::SceneObject> object) {
    if (object)
        SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&SceneEntity::Fun_DestroySceneObject>(),
                                              std::move(object), {});
}

// Counts from 1 across all entities, which leaves 0 free to mean that a level has no request.
std::uint64_t NextRequest() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

} // namespace

SceneEntity::SceneEntity(std::shared_ptr<Platform::SceneObject> object, std::shared_ptr<SceneEntityProxy> entityProxy)
    : proxy(std::move(entityProxy)), sceneObject(std::move(object)) {}

void SceneEntity::OnClear() {
    // The object is destroyed later on the main thread; the entity lets go of it right away.
    QueueDestroy(std::move(sceneObject));
    sceneObject.reset();
    proxy.reset();
}

// Each pair is a renderer and whether to hide it, so true switches rendering off. The list moves
// into a shared payload that lives until the command has run.
void SceneEntity::SetRenderersVisible(RendererSwitches datas) {
    if (datas.empty())
        return;
    SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&SceneEntity::Fun_SetRenderersVisible>(),
                                          std::make_shared<RendererSwitches>(std::move(datas)), {});
}

void SceneEntity::Fun_SetRenderersVisible(const CommandObject& obj, CommandParameters) {
    MainThreadCheck::Assert("SceneEntity::Fun_SetRenderersVisible");
    for (const auto& [renderer, hide] : *static_cast<const RendererSwitches*>(obj.get()))
        if (Platform::IsAlive(renderer))
            renderer->SetForceRenderingOff(hide);
}

void SceneEntity::Fun_DestroySceneObject(const CommandObject& obj, CommandParameters) {
    MainThreadCheck::Assert("SceneEntity::Fun_DestroySceneObject");
    auto object = std::static_pointer_cast<Platform::SceneObject>(obj);
    // The object may have been destroyed by the engine while the command waited, for instance
    // together with its parent.
    if (Platform::IsAlive(object))
        Platform::Object::Destroy(object);
}

void SceneEntity::SetRenderersFade(std::vector<std::shared_ptr<Platform::Renderer>> renderers, Platform::Vector4 fade) {
    if (renderers.empty())
        return;
    SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&Fun_SetRenderersFade>(),
                                          std::make_shared<FadeWrite>(FadeWrite{std::move(renderers), fade}), {});
}

void SceneEntity::ApplyLightmap(Platform::Renderer& renderer, const LightmapIndexArray& index,
                                const LightmapScaleOffsetArray& scaleOffset, std::size_t entry) {
    MainThreadCheck::Assert("SceneEntity::ApplyLightmap");
    // The caller must have checked that index is not null and entry lies inside it. The scale and
    // offset are optional: if that array is missing or shorter, just the index is set.
    renderer.SetLightmapIndex((*index)[entry]);
    if (scaleOffset && entry < scaleOffset->size())
        renderer.SetLightmapScaleOffset((*scaleOffset)[entry]);
}

namespace {
RendererSwitches AllSwitched(const std::vector<std::shared_ptr<Platform::Renderer>>& renderers, bool hide) {
    RendererSwitches switches;
    switches.reserve(renderers.size());
    for (const auto& renderer : renderers)
        switches.emplace_back(renderer, hide);
    return switches;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------

void SceneSimpleEntity::SetLogicVisible(bool bVisible) {
    // Asking for the present state again queues no command.
    if (bVisible == m_IsVisible)
        return;
    m_IsVisible = bVisible;
    if (proxy)
        SetRenderersVisible(AllSwitched(proxy->renderers, !bVisible));
}

void SceneSimpleEntity::SetLightmapData(const LightmapIndexArray& lightmapIndex,
                                        const LightmapScaleOffsetArray& lightmapScaleOffset) {
    if (!lightmapIndex || lightmapIndex->empty() || !proxy)
        return;
    // Mesh renderer i takes entry i; whichever list is shorter ends the loop.
    for (std::size_t i = 0; i < proxy->meshRenderers.size() && i < lightmapIndex->size(); ++i)
        ApplyLightmap(*proxy->meshRenderers[i], lightmapIndex, lightmapScaleOffset, i);
}

// ---------------------------------------------------------------------------------------------------------------

SceneLODEntity::SceneLODEntity(std::shared_ptr<Platform::SceneObject> object,
                               std::shared_ptr<SceneEntityProxy> entityProxy)
    : SceneEntity(std::move(object), std::move(entityProxy)) {
    // Uses the bit just past the last level: with three levels it is 1 << 3 = 8. Renderers whose
    // show mask has that bit stay visible whichever level is active.
    m_PersistentMask = proxy ? 1u << proxy->lodCount : 0;
}

void SceneLODEntity::SetLogicVisible(bool bVisible) {
    if (bVisible == m_IsVisible)
        return;
    m_IsVisible = bVisible;
    SetVisibility();
}

void SceneLODEntity::SetLODVisible(std::uint32_t vShowMask) {
    if (vShowMask == m_ActivedLODMask)
        return;
    // Kept while the entity is hidden, so the right level appears once the logic shows it again.
    m_ActivedLODMask = vShowMask;
    SetVisibility();
}

void SceneLODEntity::SetVisibility() {
    if (!proxy)
        return;
    RendererSwitches switches;
    switches.reserve(proxy->renderers.size());
    for (std::size_t i = 0; i < proxy->renderers.size(); ++i) {
        // A renderer without a mask entry gets 0, matches no level and is hidden.
        const std::uint32_t mask = i < proxy->rendererShowMask.size() ? proxy->rendererShowMask[i] : 0;
        // With three levels and active mask 2, the test value is 2 | 8 = 10: renderers with mask 2
        // or 8 are shown, one with mask 1 is hidden.
        const bool shown = m_IsVisible && (mask & (m_ActivedLODMask | m_PersistentMask)) != 0;
        // The pair stores the opposite of shown. All renderers are sent on each change, not just
        // those that differ.
        switches.emplace_back(proxy->renderers[i], !shown);
    }
    SetRenderersVisible(std::move(switches));
}

Platform::Vector4 SceneLODEntity::GetSwitchFadeVector(FadeState fadeState) const {
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return ElvoraEngine::GetSwitchFadeVector(fadeState, Time::CurTime());
}

void SceneLODEntity::SetLODSwitchFadeState(std::size_t nLodIndex, FadeState fadeState) {
    if (fadeState == m_FadeState)
        return;
    m_FadeState = fadeState;
    // A shift by 32 or more is undefined for a 32-bit mask, so such levels are turned away before
    // the loop.
    if (!proxy || nLodIndex >= 32)
        return;
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    // A renderer shared by several levels has several bits set and takes part in the fade of each
    // of them.
    for (std::size_t i = 0; i < proxy->renderers.size() && i < proxy->rendererShowMask.size(); ++i)
        if (proxy->rendererShowMask[i] & (1u << nLodIndex))
            renderers.push_back(proxy->renderers[i]);
    SetRenderersFade(std::move(renderers), GetSwitchFadeVector(fadeState));
}

void SceneLODEntity::SetLightmapData(const LightmapIndexArray& lightmapIndex,
                                     const LightmapScaleOffsetArray& lightmapScaleOffset) {
    if (!lightmapIndex || lightmapIndex->empty() || !proxy)
        return;
    const auto lodCount = static_cast<std::size_t>(proxy->lodCount);
    const auto& counts = proxy->lodMeshRendererCount;
    const auto& meshes = proxy->meshRenderers;
    // The count after the last level belongs to renderers outside all levels. Their meshes stand
    // at the end of meshRenderers, but their lightmap entries come first. With counts {2, 1, 1}
    // and two levels, e is 1 and mesh 3 takes entry 0.
    const std::size_t e = lodCount < counts.size() ? static_cast<std::size_t>(counts[lodCount]) : 0;
    const std::size_t length = lightmapIndex->size();
    // The size test keeps the unsigned subtraction below from wrapping when there are fewer meshes
    // than counted.
    for (std::size_t k = 0; k < e && k < length && meshes.size() >= e; ++k)
        ApplyLightmap(*meshes[meshes.size() - e + k], lightmapIndex, lightmapScaleOffset, k);
    // The outside renderers have used up all entries, so none is left for the levels.
    if (e >= length)
        return;
    std::size_t first = 0;
    // Each level starts again at entry e, so levels share lightmap entries. In the example above,
    // meshes 0 and 1 of level 0 take entries 1 and 2, and mesh 2 of level 1 takes entry 1 again.
    for (std::size_t level = 0; level < lodCount && level < counts.size(); ++level) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(counts[level]); ++j)
            if (e + j < length && first + j < meshes.size())
                ApplyLightmap(*meshes[first + j], lightmapIndex, lightmapScaleOffset, e + j);
        // Advances by the full count even if some entries were skipped, so the next level starts
        // at its own first mesh.
        first += static_cast<std::size_t>(counts[level]);
    }
}

// ---------------------------------------------------------------------------------------------------------------

SceneSteamingLODEntity::SceneSteamingLODEntity(std::shared_ptr<Platform::SceneObject> object,
                                               std::shared_ptr<SceneEntityProxy> entityProxy)
    : SceneLODEntity(std::move(object), std::move(entityProxy)) {
    if (proxy)
        for (const auto& path : proxy->lodAssetPaths)
            lodObjects.push_back(SceneLODObject{false, path, nullptr, {}, nullptr});
    // The new serials are 0, which no request ever carries.
    m_serials.resize(lodObjects.size());
    // OnAssetLoadFinish locks this reference instead of reading sceneObject, which OnClear moves
    // away.
    m_levelParent = sceneObject;
}

void SceneSteamingLODEntity::OnClear() {
    for (auto& level : lodObjects)
        ProxyCommands::QueueRelease(std::move(level.assetProxy)); // the copies go with the entity's object
    // The level copies were instantiated under this object's transform, so destroying it takes
    // them along and they need no command of their own.
    SceneLODEntity::OnClear();
    lodObjects.clear();
    // From now on OnLevelArrived destroys what it is given, so a copy still on its way is not left
    // behind.
    m_cleared = true;
}

bool SceneSteamingLODEntity::IsReady(std::size_t nLODIndex) const {
    return nLODIndex < lodObjects.size() && lodObjects[nLODIndex].isLoad;
}

void SceneSteamingLODEntity::RetainLOD(std::size_t nLODIndex) {
    // The proxy doubles as the mark of a running or finished request, so a second call does not
    // load again.
    if (nLODIndex >= lodObjects.size() || lodObjects[nLODIndex].assetProxy)
        return;
    auto& level = lodObjects[nLODIndex];
    // The serial is stored here and also travels with the proxy; OnLevelArrived compares the two.
    m_serials[nLODIndex] = NextRequest();
    level.assetProxy = std::make_shared<AssetProxy>(level.assetPath, LevelRequest{nLODIndex, m_serials[nLODIndex]});
    // The callback holds the entity weakly, so a slow load neither extends its life nor calls into
    // a destroyed one.
    std::weak_ptr<SceneEntity> weak = weak_from_this();
    ProxyCommands::QueueLoad(level.assetProxy, [weak](std::shared_ptr<IAssetRef> assetRef, std::any param) {
        if (auto self = std::static_pointer_cast<SceneSteamingLODEntity>(weak.lock()))
            self->OnAssetLoadFinish(assetRef, param);
    });
}

void SceneSteamingLODEntity::ReleaseLOD(std::size_t nLODIndex) {
    if (nLODIndex >= lodObjects.size() || !lodObjects[nLODIndex].assetProxy)
        return;
    auto& level = lodObjects[nLODIndex];
    // The copy's destruction is queued ahead of the release of the asset it was made from.
    QueueDestroy(std::move(level.sceneObject));
    level.sceneObject.reset();
    level.renderers.clear();
    ProxyCommands::QueueRelease(std::move(level.assetProxy));
    level.assetProxy.reset();
    level.isLoad = false;
    // A copy that arrives after this no longer matches, and OnLevelArrived destroys it.
    m_serials[nLODIndex] = 0;
}

void SceneSteamingLODEntity::OnAssetLoadFinish(const std::shared_ptr<IAssetRef>& assetRef, const std::any& param) {
    MainThreadCheck::Assert("SceneSteamingLODEntity::OnAssetLoadFinish");
    const auto* request = std::any_cast<LevelRequest>(&param);
    auto parent = m_levelParent.lock();
    auto original = std::dynamic_pointer_cast<Platform::SceneObject>(assetRef ? assetRef->AssetObject() : nullptr);
    // Without a living parent there is nowhere to put the copy, so the load result is dropped
    // before anything is instantiated.
    if (!request || !Platform::IsAlive(parent))
        return;
    if (!original) {
        Platform::Log::Error("streamed level " + (assetRef ? assetRef->AssetObject()->GetName() : std::string()) +
                             " is not a scene object");
        return;
    }
    auto copy = Platform::Object::Instantiate(original, parent->GetTransform());
    auto levelRenderers = copy->GetComponent<SceneRenderers>();
    if (!levelRenderers) {
        // Without the component there is no list of renderers to switch, so the copy is destroyed
        // here, already on the main thread.
        Platform::Log::Error("streamed level " + original->GetName() + " has no SceneRenderers");
        Platform::Object::Destroy(copy);
        return;
    }
    // Streamed meshes continue after the entity's own: with an offset of 4, the level's first mesh
    // takes entry 4 and its second entry 5. Each level starts at the same offset.
    if (lightmapIndex && lightmapOffset < static_cast<std::int32_t>(lightmapIndex->size()))
        for (std::size_t k = 0; k < levelRenderers->meshRenderers.size(); ++k)
            if (lightmapOffset + k < lightmapIndex->size())
                ApplyLightmap(*levelRenderers->meshRenderers[k], lightmapIndex, lightmapScaleOffset,
                              lightmapOffset + k);
    // The level list is updated on the worker, so the copy and its renderers are sent there
    // instead of being stored here.
    ElvoraThread::Instance().EnqueueCommand(
        CommandFuntion::Static<&Fun_LevelArrived>(),
        std::make_shared<LevelArrival>(
            LevelArrival{weak_from_this(), request->level, request->serial, copy, levelRenderers->renderers}),
        false);
}

void SceneSteamingLODEntity::OnLevelArrived(std::size_t level, std::uint64_t serial,
                                            std::shared_ptr<Platform::SceneObject> copy,
                                            std::vector<std::shared_ptr<Platform::Renderer>> renderers) {
    // Suppose a level is retained with serial 5, released, and retained again with serial 6. The
    // copy carrying 5 is destroyed and the one carrying 6 is accepted.
    if (m_cleared || level >= lodObjects.size() || m_serials[level] != serial) {
        QueueDestroy(std::move(copy)); // let go while it was on its way
        return;
    }
    auto& object = lodObjects[level];
    object.sceneObject = std::move(copy);
    object.renderers = std::move(renderers);
    object.isLoad = true;
    // The flag is set first, since SetVisibility passes over levels that are not loaded. The
    // copy's switches are thus queued by the current mask before the actor hears of the arrival.
    SetVisibility();
    if (auto owner = actor.lock())
        owner->OnAssetStandby(static_cast<std::uint8_t>(level));
}

void SceneSteamingLODEntity::SetVisibility() {
    // The base class switches the renderers listed by the proxy; the loop below adds the streamed
    // copies, which it does not know.
    SceneLODEntity::SetVisibility();
    RendererSwitches switches;
    for (std::size_t j = 0; j < lodObjects.size(); ++j) {
        if (!lodObjects[j].isLoad)
            continue;
        // A copy belongs to one level, so its own bit decides and the persistent bit plays no
        // part. Mask 5 shows the copies of levels 0 and 2.
        const bool shown = m_IsVisible && (m_ActivedLODMask & (1u << j)) != 0;
        for (const auto& renderer : lodObjects[j].renderers)
            switches.emplace_back(renderer, !shown);
    }
    SetRenderersVisible(std::move(switches));
}

void SceneSteamingLODEntity::SetLODSwitchFadeState(std::size_t nLodIndex, FadeState fadeState) {
    if (fadeState == m_FadeState)
        return;
    m_FadeState = fadeState;
    // The renderer list is passed by value, so the level keeps its own for later switches.
    if (nLodIndex < lodObjects.size() && lodObjects[nLodIndex].isLoad)
        SetRenderersFade(lodObjects[nLodIndex].renderers, GetSwitchFadeVector(fadeState));
}

void SceneSteamingLODEntity::SetLightmapData(const LightmapIndexArray& index,
                                             const LightmapScaleOffsetArray& scaleOffset) {
    // Stored before the checks because levels that stream in later read them in OnAssetLoadFinish.
    // A null index stored here also stops lightmapping for those levels.
    lightmapIndex = index;
    lightmapScaleOffset = scaleOffset;
    if (!index || index->empty() || !proxy)
        return;
    for (std::size_t i = 0; i < proxy->meshRenderers.size() && i < index->size(); ++i)
        ApplyLightmap(*proxy->meshRenderers[i], index, scaleOffset, i);
    // The entries after the entity's own meshes belong to the streamed levels.
    lightmapOffset = static_cast<std::int32_t>(proxy->meshRenderers.size());
}

// ---------------------------------------------------------------------------------------------------------------

SceneMonoEntity::SceneMonoEntity(std::shared_ptr<Platform::SceneObject> object)
    : SceneEntity(std::move(object), nullptr) {
    if (sceneObject)
        renderers = sceneObject->GetComponentsInChildren<Platform::Renderer>(true);
    // Sorts the renderers collected just above, so it has to come after them.
    GetMeshRenderers();
}

bool SceneMonoEntity::HasLODGroup() const {
    // With a group the list has lodCount + 1 counts, the last for renderers outside the levels, so
    // the test holds.
    return static_cast<std::size_t>(lodCount) < lodMeshRendererCount.size();
}

// Fills meshRenderers and the counts in the layout SetLightmapData expects: level by level, then
// the meshes outside all levels. Two levels with two and one meshes, plus one loose mesh, give
// counts {2, 1, 1}.
void SceneMonoEntity::GetMeshRenderers() {
    auto group = sceneObject ? sceneObject->GetComponent<Platform::LODGroup>() : nullptr;
    if (!group) {
        // Without a group all meshes count as one level and there is no extra slot at the end.
        lodMeshRendererCount.assign(1, 0);
        for (const auto& renderer : renderers)
            if (auto mesh = std::dynamic_pointer_cast<Platform::MeshRenderer>(renderer)) {
                meshRenderers.push_back(mesh);
                ++lodMeshRendererCount[0];
            }
        return;
    }
    lodCount = group->GetLODCount();
    lodMeshRendererCount.assign(static_cast<std::size_t>(lodCount) + 1, 0);
    std::vector<const Platform::Renderer*> remembered;
    for (std::size_t level = 0; level < group->GetLODs().size(); ++level)
        for (const auto& renderer : group->GetLODs()[level].renderers)
            if (auto mesh = std::dynamic_pointer_cast<Platform::MeshRenderer>(renderer);
                mesh && Platform::IsAlive(mesh)) {
                // A mesh listed in two levels is added and counted in both, so that each level's
                // run in the list stays complete.
                meshRenderers.push_back(mesh);
                ++lodMeshRendererCount[level];
                remembered.push_back(mesh.get());
            }
    // What no level has claimed goes to the end and is counted in the extra slot.
    for (const auto& renderer : renderers)
        if (auto mesh = std::dynamic_pointer_cast<Platform::MeshRenderer>(renderer);
            mesh && std::find(remembered.begin(), remembered.end(), mesh.get()) == remembered.end()) {
            meshRenderers.push_back(mesh);
            ++lodMeshRendererCount[static_cast<std::size_t>(lodCount)];
        }
}

void SceneMonoEntity::SetLogicVisible(bool bVisible) {
    // The renderers were gathered once at construction, so children added to the object later are
    // not switched.
    if (bVisible == m_IsVisible)
        return;
    m_IsVisible = bVisible;
    SetRenderersVisible(AllSwitched(renderers, !bVisible));
}

void SceneMonoEntity::SetLightmapData(const LightmapIndexArray& lightmapIndex,
                                      const LightmapScaleOffsetArray& lightmapScaleOffset) {
    if (!lightmapIndex || lightmapIndex->empty())
        return;
    const std::size_t length = lightmapIndex->size();
    auto apply = [&](Platform::MeshRenderer& renderer, std::size_t entry, std::size_t level) {
        // A renderer without a material is logged and left as it is; its entry is still used up,
        // so the following renderers keep theirs.
        if (!renderer.GetSharedMaterial()) {
            Platform::Log::Info(std::string(kLightmapMaterialMissing) + renderer.GetName() +
                                "\n游戏物体: " + (sceneObject ? sceneObject->GetName() : std::string()) + "\n" +
                                "LOD索引: " + std::to_string(level));
            return;
        }
        ApplyLightmap(renderer, lightmapIndex, lightmapScaleOffset, entry);
    };
    // Without a group these values stay, and mesh j simply takes entry j.
    std::size_t e = 0;
    std::size_t levels = 1;
    if (HasLODGroup()) {
        e = static_cast<std::size_t>(lodMeshRendererCount.back());
        // As in SceneLODEntity, the loose meshes sit last in the list but take the first entries;
        // the size test guards the subtraction.
        for (std::size_t k = 0; k < e && k < length && meshRenderers.size() >= e; ++k)
            apply(*meshRenderers[meshRenderers.size() - e + k], k, k);
        if (e >= length)
            return;
        levels = static_cast<std::size_t>(lodCount);
    }
    std::size_t first = 0;
    for (std::size_t level = 0; level < levels && level < lodMeshRendererCount.size(); ++level) {
        // The levels overlap in the lightmap arrays: with counts {2, 1, 1}, mesh 0 and mesh 2 both
        // take entry 1, as the first meshes of their levels.
        for (std::size_t j = 0; j < static_cast<std::size_t>(lodMeshRendererCount[level]); ++j)
            if (e + j < length && first + j < meshRenderers.size())
                apply(*meshRenderers[first + j], e + j, level);
        first += static_cast<std::size_t>(lodMeshRendererCount[level]);
    }
}

} // namespace ElvoraEngine
