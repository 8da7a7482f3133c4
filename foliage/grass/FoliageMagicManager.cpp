/*
 * Registers grass components and hands out shared material copies through one function-local
 * static instance. A new component is appended first, then world offset, dirty marks and start-up
 * work follow, because those steps walk the registry and must reach the newcomer too. The registry
 * holds raw pointers it does not own, so a component has to be removed before it dies. Material
 * copies live in a separate list that component removal leaves alone; Reset drops it.
 */
#include "foliage/grass/FoliageMagicManager.h"

#include <algorithm>
#include <cmath>

#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/render/IndirectBatch.h"
#include "foliage/runtime/FrustumDetector.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Foliage {

namespace {

constexpr const char* kIndirectKeyword = "INSTNCED_INDIRECT";
constexpr const char* kCombineKeyword = "COMBINE_MESH";

template <typename T> bool Contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// Both keywords are written on either path because a copy starts with whatever its source had
// enabled; setting just one could leave the two on together.
void PrototypeRenderMaterial::SetKeyword(Platform::Material& material, bool indirect) {
    if (indirect) {
        material.EnableKeyword(kIndirectKeyword);
        material.DisableKeyword(kCombineKeyword);
    } else {
        material.DisableKeyword(kIndirectKeyword);
        material.EnableKeyword(kCombineKeyword);
    }
}

FoliageMagicManager& FoliageMagicManager::Instance() {
    static FoliageMagicManager instance;
    return instance;
}

namespace {
// Runs during static initialisation, but the lambda calls Instance() only when a reset fires, so
// registering does not build the manager.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "Foliage.FoliageMagicManager",
                                     [] { FoliageMagicManager::Instance().Reset(); });
} // namespace

// Forgets the components without touching them: their world offsets and patches stay as they were.
// The async flag returns to true, its initial value.
void FoliageMagicManager::Reset() {
    m_FoliageMagics.clear();
    m_InstanceMaterialList.clear();
    m_ObjectList.clear();
    m_AsyncProcess.store(true, std::memory_order_relaxed);
}

void FoliageMagicManager::AddFoliageMagic(FoliageMagic* pFoliage) {
    if (pFoliage == nullptr || Contains(m_FoliageMagics, pFoliage))
        return;
    m_FoliageMagics.push_back(pFoliage);
    // The size test leaves a lone component with its own world offset. From the second on, the
    // front one is an earlier registration whose offset the newcomer adopts.
    if (m_FoliageMagics.size() >= 2 && m_FoliageMagics.front()->m_BigWorld)
        SyncBigWorldInfo(m_FoliageMagics.front()->m_WorldOffset, true);
    AllPatchDirty();
    // The size reaches 1 again after the registry has emptied, so this start-up step repeats then.
    if (m_FoliageMagics.size() == 1)
        OnExistOne();
    AddObjectInstance(pFoliage);
}

void FoliageMagicManager::RemoveFoliageMagic(FoliageMagic* pFoliage) {
    auto it = std::find(m_FoliageMagics.begin(), m_FoliageMagics.end(), pFoliage);
    if (it != m_FoliageMagics.end())
        m_FoliageMagics.erase(it);
    // Tested even if the pointer was not found, so a removal on an empty registry also releases
    // the textures.
    if (m_FoliageMagics.empty())
        OnEmpty();
    DestroyTickObject();
    AllPatchDirty();
    RemoveObjectInstance(pFoliage);
}

void FoliageMagicManager::AddObjectInstance(const void* obj) {
    if (!Contains(m_ObjectList, obj))
        m_ObjectList.push_back(obj);
}

void FoliageMagicManager::RemoveObjectInstance(const void* obj) {
    auto it = std::find(m_ObjectList.begin(), m_ObjectList.end(), obj);
    if (it != m_ObjectList.end())
        m_ObjectList.erase(it);
    if (m_ObjectList.empty())
        DestroyTickObject();
}

void FoliageMagicManager::OnExistOne() {
    FrustumDetector::Instance().OnEnable();
    TempCameraManager::m_Instance->OnEnable();
}

void FoliageMagicManager::OnEmpty() {
    IndirectTexture::Clear();
}

// The offset comes by value, since AddFoliageMagic passes a field this loop overwrites. With world
// offset 100 and block size 100, a block at 300 gets column 2; one at 50 gives -0.5, which
// truncates to 0.
void FoliageMagicManager::SyncBigWorldInfo(Platform::Vector2 vWorldOffset, bool state) {
    for (FoliageMagic* f : m_FoliageMagics) {
        f->m_BigWorld = state;
        f->m_WorldOffset = vWorldOffset;
        f->m_World_X =
            static_cast<std::int16_t>(std::trunc((f->m_FoliageOffset.x - vWorldOffset.x) / f->m_FoliageSize.x));
        f->m_World_Z =
            static_cast<std::int16_t>(std::trunc((f->m_FoliageOffset.y - vWorldOffset.y) / f->m_FoliageSize.z));
    }
    AllPatchDirty();
}

void FoliageMagicManager::BigWorldCheck() {
    if (m_FoliageMagics.size() < 2)
        return;
    bool someNew = false;
    Platform::Vector2 offset{0, 0};
    for (FoliageMagic* f : m_FoliageMagics) {
        // Must read the flag before the next line sets it, or no component would count as new.
        someNew = someNew || !f->m_BigWorld;
        f->m_BigWorld = true;
        offset = {std::min(f->m_FoliageOffset.x, f->m_WorldOffset.x),
                  std::min(f->m_FoliageOffset.y, f->m_WorldOffset.y)};
    }
    SyncBigWorldInfo(offset, true);
    if (someNew)
        Platform::Log::Info("多实例FoliageMagic 需要设置WorldOffset!!!， 如果世界左下角是0-0，忽略!!!");
}

void FoliageMagicManager::AllPatchDirty() {
    for (FoliageMagic* f : m_FoliageMagics)
        f->SetAllPatchDirty();
}

// Matching is by pointer identity, and a null mesh is a valid key. An entry shares ownership of
// its source and mesh, so their addresses cannot be reused by other objects while it is listed.
std::shared_ptr<Platform::Material>
FoliageMagicManager::InstanceMaterial(const std::shared_ptr<Platform::Material>& mat,
                                      const std::shared_ptr<Platform::Mesh>& mesh, bool indirect) {
    if (!mat) {
        Platform::Log::Error("Foliage 资源错误 材质 = null");
        return nullptr;
    }
    auto makeCopy = [&] {
        auto copy = std::make_shared<Platform::Material>(*mat);
        PrototypeRenderMaterial::SetKeyword(*copy, indirect);
        return copy;
    };
    for (PrototypeRenderMaterial& entry : m_InstanceMaterialList) {
        if (entry.m_Material == mat && entry.m_Mesh == mesh && entry.m_Indirect == indirect) {
            // Replaced inside the entry, so later requests share the new copy; holders of the
            // destroyed one must ask again.
            if (!entry.m_PairMaterial || entry.m_PairMaterial->IsDestroyed())
                entry.m_PairMaterial = makeCopy();
            return entry.m_PairMaterial;
        }
    }
    m_InstanceMaterialList.push_back({mat, makeCopy(), mesh, indirect});
    return m_InstanceMaterialList.back().m_PairMaterial;
}

} // namespace Foliage
