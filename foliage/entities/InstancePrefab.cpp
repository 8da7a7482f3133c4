/*
 * Turns a template object into a shared render description and drives the loading and release of
 * its meshes and materials by level. The manager builds a description on the first lookup and
 * serves it from its map afterwards. Entities then retain and release levels by index, and a
 * level's cached state decides whether a request goes to the entity system. An answer comes back
 * through OnAssetStandby, which makes the level re-evaluate its parts before the entities hear of
 * it. A level's state and parts sit behind its own lock, while the count is atomic, so a
 * description can be used from two threads.
 */
#include "foliage/entities/InstancePrefab.h"

#include <algorithm>
#include <cmath>

#include "foliage/entities/Entity.h"
#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/QuadTreeNode.h"
#include "foliage/render/RenderSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"

namespace Foliage {

namespace {

// Registration happens as the initialiser of a namespace-scope constant, so nothing has to call
// it; the value itself is never read.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "Foliage.InstancePrefabManager",
                                     [] { InstancePrefabManager::Instance().Clear(); });

// Local-to-world of a transform, composed up its parents.
Platform::Matrix4x4 LocalToWorld(const Platform::Transform& transform) {
    Platform::Matrix4x4 m =
        Platform::Matrix4x4::TRS(transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale());
    // Each parent multiplies from the left, so the innermost transform applies first. A child at
    // (1,0,0) under an unrotated parent at (0,2,0) with scale 3 has its origin at (3,2,0).
    for (auto parent = transform.GetParent(); parent; parent = parent->GetParent())
        m = Platform::Matrix4x4::TRS(parent->GetLocalPosition(), parent->GetLocalRotation(), parent->GetLocalScale()) *
            m;
    return m;
}

// The parts of one renderer: one per sub-mesh of its filter's shared mesh.
void AddRendererParts(InstanceRender& level, const Platform::Renderer& renderer, const Platform::MeshFilter& filter,
                      std::int32_t layer, Platform::ShadowCastingMode castingMode) {
    const auto mesh = filter.GetSharedMesh();
    if (!mesh)
        return;
    const auto& materials = renderer.GetSharedMaterials();
    const auto transform = renderer.GetTransform();
    // GetInstancePrefab has put the root at the origin without rotation by now, so this matrix is
    // relative to the root, though the root's scale stays in it.
    const auto matrix = transform ? LocalToWorld(*transform) : Platform::Matrix4x4::Identity();
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
        // Materials pair with sub-meshes by index. With three sub-meshes and two materials the
        // third part gets a null material, which keeps the level from being Allset; surplus
        // materials are ignored.
        auto material =
            static_cast<std::size_t>(s) < materials.size() ? materials[static_cast<std::size_t>(s)] : nullptr;
        level.AddInstanceRenderObj(mesh, std::move(material), matrix, layer, static_cast<std::uint8_t>(s), castingMode,
                                   renderer.ReceiveShadows(), renderer.GetLightProbeUsage());
    }
}

} // namespace

// Taking all eight corners keeps the box enclosing under rotation: half sizes (1,2,3) turned 90
// degrees about z become (2,1,3).
Platform::Bounds TransformBounds(const Platform::Bounds& local, const Platform::Matrix4x4& matrix) {
    const Platform::Vector3 lo = local.Min(), hi = local.Max();
    Platform::Vector3 mn{INFINITY, INFINITY, INFINITY}, mx{-INFINITY, -INFINITY, -INFINITY};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number pick the sides: corner 5 (binary 101) is hi.x, lo.y, hi.z.
        const Platform::Vector3 p =
            matrix.MultiplyPoint({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
        mn = {std::fmin(mn.x, p.x), std::fmin(mn.y, p.y), std::fmin(mn.z, p.z)};
        mx = {std::fmax(mx.x, p.x), std::fmax(mx.y, p.y), std::fmax(mx.z, p.z)};
    }
    return {matrix.MultiplyPoint(local.center), (mx - mn) * 0.5f};
}

// Both boxes are axis-aligned, so taking in the two opposite corners of b covers all of it. The
// first box arrives by value and serves as the result.
Platform::Bounds Union(Platform::Bounds a, const Platform::Bounds& b) {
    a.Encapsulate(b.Min());
    a.Encapsulate(b.Max());
    return a;
}

// ---------------------------------------------------------------------------------------------------------------

void InstanceRender::AddInstanceRenderObj(std::shared_ptr<Platform::Mesh> pMesh,
                                          std::shared_ptr<Platform::Material> pMaterial,
                                          const Platform::Matrix4x4& mMatrix, std::int32_t nLayer,
                                          std::uint8_t nSubmeshIndex, Platform::ShadowCastingMode kCastingMode,
                                          bool bReceiveShadows, Platform::LightProbeUsage kLightProbe) {
    // This changes the shared material itself, so everything else using that material sees
    // instancing enabled too.
    if (pMaterial)
        pMaterial->SetEnableInstancing(true);
    std::lock_guard lock(m_lock);
    m_InstanceRenderDataList.push_back(
        {{std::move(pMesh), std::move(pMaterial), nSubmeshIndex, kCastingMode, kLightProbe, bReceiveShadows, nLayer},
         mMatrix});
}

// The state is cached and worked out again only when the level is dirty, which is what lets a
// stored Loading persist. If an answer filled only some parts, the recheck turns Loading back into
// Unloaded and the level can be requested again.
InstanceRender::eDataState InstanceRender::GetDataState() {
    std::lock_guard lock(m_lock);
    if (!m_Dirty)
        return m_State;
    m_Dirty = false;
    // An empty list passes this test, so a level without parts counts as Allset and is never
    // requested.
    const bool complete = std::all_of(m_InstanceRenderDataList.begin(), m_InstanceRenderDataList.end(),
                                      [](const InstanceRenderData& part) { return part.IsVaild(); });
    m_State = complete ? eDataState::Allset : eDataState::Unloaded;
    return m_State;
}

// The dirty flag is left alone, so on a dirty level the stored state is replaced at the next
// GetDataState. CheckAssetRequest calls GetDataState first, which clears the flag.
void InstanceRender::SetState(eDataState state) {
    std::lock_guard lock(m_lock);
    m_State = state;
}

// With false the part entries stay, keeping their sub-mesh, matrix and settings, so SetRenderAsset
// can refill them by the same index. With true the entries go as well.
void InstanceRender::Unload(bool bRealClear) {
    std::lock_guard lock(m_lock);
    m_Dirty = true;
    m_RefCount.store(0, std::memory_order_release);
    for (auto& part : m_InstanceRenderDataList) {
        part.m_Mesh.reset();
        part.m_Material.reset();
    }
    if (bRealClear)
        m_InstanceRenderDataList.clear();
}

InstanceRenderData InstanceRender::GetRenderData(int i) const {
    std::lock_guard lock(m_lock);
    // An index out of range yields an empty part, for which IsVaild is false.
    if (i < 0 || static_cast<std::size_t>(i) >= m_InstanceRenderDataList.size())
        return {};
    return m_InstanceRenderDataList[static_cast<std::size_t>(i)];
}

int InstanceRender::GetRenderDataCount() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_InstanceRenderDataList.size());
}

// Filling a part does not mark the level dirty; the new assets count towards its state once
// OnAssetStandby does so. The parts are therefore filled before the answer is reported.
void InstanceRender::SetRenderAsset(int i, std::shared_ptr<Platform::Mesh> mesh,
                                    std::shared_ptr<Platform::Material> material) {
    std::lock_guard lock(m_lock);
    if (i < 0 || static_cast<std::size_t>(i) >= m_InstanceRenderDataList.size())
        return;
    auto& part = m_InstanceRenderDataList[static_cast<std::size_t>(i)];
    part.m_Mesh = std::move(mesh);
    part.m_Material = std::move(material);
}

void InstanceRender::SetDirty() {
    std::lock_guard lock(m_lock);
    m_Dirty = true;
}

// ---------------------------------------------------------------------------------------------------------------

void InstancePrefab::AddInstanceRender(std::shared_ptr<InstanceRender> pData) {
    m_InstanceRenderList.push_back(std::move(pData));
}

// Later levels move down one index, so an index held from before the removal then names a
// different level.
void InstancePrefab::RemoveInstanceRender(const std::shared_ptr<InstanceRender>& pData) {
    std::erase(m_InstanceRenderList, pData);
}

// The list keeps ownership; the returned pointer is valid only while the level stays in it.
InstanceRender* InstancePrefab::GetRender(int nLodIndex) const {
    if (nLodIndex < 0 || nLodIndex >= GetRenderCount())
        return nullptr;
    return m_InstanceRenderList[static_cast<std::size_t>(nLodIndex)].get();
}

InstanceRenderData InstancePrefab::GetRenderAsset(int nLodIndex, int nRenderIndex) const {
    const InstanceRender* level = GetRender(nLodIndex);
    return level ? level->GetRenderData(nRenderIndex) : InstanceRenderData{};
}

void InstancePrefab::Clear() {
    std::lock_guard lock(m_lock);
    m_InstanceRenderList.clear();
    m_RefEntityList.clear();
}

// The set holds plain pointers and owns nothing. An entity must be removed before it is destroyed,
// because OnAssetStandby dereferences what it finds here. Adding the same entity twice keeps one
// entry.
void InstancePrefab::AddRefEntity(Entity* pEntity) {
    std::lock_guard lock(m_lock);
    m_RefEntityList.insert(pEntity);
}

void InstancePrefab::RemoveRefEntity(Entity* pEntity) {
    std::lock_guard lock(m_lock);
    m_RefEntityList.erase(pEntity);
}

std::size_t InstancePrefab::RefEntityCount() const {
    std::lock_guard lock(m_lock);
    return m_RefEntityList.size();
}

void InstancePrefab::Retain(int nLodIndex) {
    InstanceRender* level = GetRender(nLodIndex);
    if (!level)
        return;
    // The count rises before the request, so an answer finds the level held and CheckAssetRefCount
    // does not release it again.
    level->Retain();
    CheckAssetRequest(nLodIndex);
}

void InstancePrefab::Release(int nLodIndex) {
    InstanceRender* level = GetRender(nLodIndex);
    if (!level)
        return;
    level->Release();
    // Going from two holders to one changes nothing here; going from one to zero can announce the
    // release and unload the parts.
    CheckAssetRefCount(nLodIndex);
}

bool InstancePrefab::BeReadyAtIndex(int nLodIndex) const {
    InstanceRender* level = GetRender(nLodIndex);
    return level && level->GetDataState() == InstanceRender::eDataState::Allset;
}

// Storing Loading makes later calls return early while the answer is outstanding. The description
// must be owned by a shared_ptr, as GetInstancePrefab creates it, for shared_from_this to work.
void InstancePrefab::CheckAssetRequest(int nLodIndex) {
    InstanceRender* level = GetRender(nLodIndex);
    if (!level || level->GetDataState() != InstanceRender::eDataState::Unloaded)
        return;
    level->SetState(InstanceRender::eDataState::Loading);
    EntitySystem::Instance().AssetRequest(shared_from_this(), static_cast<std::uint8_t>(nLodIndex), true);
}

void InstancePrefab::CheckAssetRefCount(int nLodIndex) {
    if (!EntitySystem::Instance().SupportNullRender())
        return;
    InstanceRender* level = GetRender(nLodIndex);
    // A level that is still Loading passes this test too, so dropping the last hold during a load
    // also announces a release.
    if (!level || level == m_ShadowInstanceRender.get() || level->RefCount() >= 1 ||
        level->GetDataState() == InstanceRender::eDataState::Unloaded)
        return;
    EntitySystem::Instance().AssetRequest(shared_from_this(), static_cast<std::uint8_t>(nLodIndex), false);
    level->Unload(false);
}

// Asks for a level without retaining it and notes the level as a bit in the entity's mask: level 2
// sets the bit of value 4.
void InstancePrefab::RequestAsset(Entity* pEntity, int nLodIndex) {
    if (!EntitySystem::Instance().SupportNullRender())
        return;
    CheckAssetRequest(nLodIndex);
    if (pEntity)
        pEntity->m_ReqIndex = static_cast<std::uint8_t>(pEntity->m_ReqIndex | (1u << nLodIndex));
}

// The description's lock is recursive, so an entity can call RemoveRefEntity from its callback on
// this thread. The description's lock is taken before the node lock.
void InstancePrefab::OnAssetStandby(int nLodIndex) {
    std::lock_guard lock(m_lock);
    InstanceRender* level = GetRender(nLodIndex);
    if (!level)
        return;
    // Marking the level dirty must come before the entities are told, so that BeReadyAtIndex gives
    // them a fresh result instead of the stored Loading.
    level->SetDirty();
    // A copy: an entity told here may leave (its node lock taken) while the set is walked.
    const std::vector<Entity*> entities(m_RefEntityList.begin(), m_RefEntityList.end());
    for (Entity* entity : entities) {
        // Serialised with the entity's per-update step on the worker, which holds the same lock.
        if (entity->m_Node) {
            std::lock_guard itemLock(entity->m_Node->ItemLock());
            entity->OnAssetStandby(nLodIndex);
        } else {
            entity->OnAssetStandby(nLodIndex);
        }
    }
    // This runs after the entities have been told, so one that retains the level in its callback
    // keeps it loaded.
    CheckAssetRefCount(nLodIndex);
}

// ---------------------------------------------------------------------------------------------------------------

InstancePrefabManager& InstancePrefabManager::Instance() {
    static InstancePrefabManager manager;
    return manager;
}

std::size_t InstancePrefabManager::Count() const {
    std::lock_guard lock(m_lock);
    return m_InstancePrefabMap.size();
}

// Descriptions still held elsewhere live on through their shared_ptr, but the next lookup of the
// same template builds a new one.
void InstancePrefabManager::Clear() {
    std::lock_guard lock(m_lock);
    m_InstancePrefabMap.clear();
    m_Templates.clear();
}

std::shared_ptr<InstancePrefab>
InstancePrefabManager::GetInstancePrefab(const std::shared_ptr<Platform::SceneObject>& pAsset) {
    if (!pAsset)
        return nullptr;
    // The lock covers the whole build, so two callers asking for one template get the same
    // description.
    std::lock_guard lock(m_lock);
    if (auto found = m_InstancePrefabMap.find(pAsset.get()); found != m_InstancePrefabMap.end())
        return found->second;

    // This moves the template object itself and must precede reading any matrix or renderer
    // bounds, which would otherwise include the template's placement.
    const auto root = pAsset->GetTransform();
    root->SetPosition({0, 0, 0});
    root->SetRotation(Platform::Quaternion::Identity());
    const std::int32_t layer = pAsset->GetLayer();

    std::shared_ptr<InstancePrefab> description;
    if (auto group = pAsset->GetComponent<Platform::LODGroup>()) {
        auto lodPrefab = std::make_shared<InstanceLODPrefab>();
        lodPrefab->m_Size = group->GetSize();
        lodPrefab->m_LocalReferencePoint = group->GetLocalReferencePoint();
        for (const auto& lod : group->GetLODs()) {
            lodPrefab->m_ScreenRelativeTransitionHeight.push_back(lod.screenRelativeTransitionHeight);
            auto level = std::make_shared<InstanceRender>();
            for (const auto& renderer : lod.renderers) {
                if (!renderer)
                    continue;
                auto filter = renderer->GetComponent<Platform::MeshFilter>();
                if (!filter)
                    continue;
                AddRendererParts(*level, *renderer, *filter, layer, renderer->GetShadowCastingMode());
                lodPrefab->AABB = Union(lodPrefab->AABB, renderer->GetBounds());
            }
            // The level is added even if all its renderers were skipped, so level indexes keep
            // matching the transition heights.
            lodPrefab->AddInstanceRender(std::move(level));
        }
        description = std::move(lodPrefab);
    } else {
        description = std::make_shared<InstancePrefab>();
        auto level = std::make_shared<InstanceRender>();
        const auto renderers = pAsset->GetComponentsInChildren<Platform::MeshRenderer>(true);
        const auto filters = pAsset->GetComponentsInChildren<Platform::MeshFilter>(true);
        // Renderers and filters pair by position in the two lists, and the shorter list sets the
        // limit: three renderers and two filters give two pairs.
        const std::size_t pairs = std::min(renderers.size(), filters.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            AddRendererParts(*level, *renderers[i], *filters[i], layer, Platform::ShadowCastingMode::Off);
            description->AABB = Union(description->AABB, renderers[i]->GetBounds());
        }
        description->AddInstanceRender(std::move(level));
    }
    m_InstancePrefabMap.emplace(pAsset.get(), description);
    m_Templates.push_back(pAsset);
    return description;
}

} // namespace Foliage
