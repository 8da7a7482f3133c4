// foliage/grass/FoliageMagicManager.h
//
// FoliageMagicManager — the process-wide registry of grass components and the owner of the shared instanced
// material copies.
//  - AddFoliageMagic: a component already registered is ignored. Otherwise it is appended; with two or more
//    registered and the first one in a streamed world, every component takes the first one's world offset
//    (SyncBigWorldInfo); all patches are dirtied; the first registration points the frustum detector at the
//    culling camera. RemoveFoliageMagic: the last removal releases the indirect path's spare textures.
//  - SyncBigWorldInfo(offset, state): every component's column and row = trunc((block offset - world offset) /
//    block size), kept as int16, then every patch dirty.
//  - BigWorldCheck: with two or more components, all become part of one streamed world whose offset is the
//    component-wise minimum of the last component's block and world offsets; a component that was not yet part
//    of one is reported in the log once per check.
//  - InstanceMaterial(mat, mesh, indirect): one copy per (source material, mesh, draw path) for the process; the
//    copy's keywords name its path ("INSTNCED_INDIRECT" for the instanced and indirect paths, "COMBINE_MESH" for
//    combined meshes). A destroyed copy is made again on the next request. No material: an error and nothing.
//  - Objects (components and later spawners) are plain addresses the manager never dereferences.
// Threads: main thread only; the worker reads AsyncProcess, an atomic.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {
class Material;
class Mesh;
} // namespace Platform

namespace Foliage {

class FoliageMagic;

struct PrototypeRenderMaterial {
    std::shared_ptr<Platform::Material> m_Material;
    std::shared_ptr<Platform::Material> m_PairMaterial;
    std::shared_ptr<Platform::Mesh> m_Mesh;
    bool m_Indirect = true;

    static void SetKeyword(Platform::Material& material, bool indirect);
};

class FoliageMagicManager {
public:
    static FoliageMagicManager& Instance();
    // Back to an empty registry (tests and process reset); material copies are dropped too.
    void Reset();

    bool AsyncProcess() const { return m_AsyncProcess.load(std::memory_order_relaxed); }
    void SetAsyncProcess(bool value) { m_AsyncProcess.store(value, std::memory_order_relaxed); }

    void AddFoliageMagic(FoliageMagic* pFoliage);
    void RemoveFoliageMagic(FoliageMagic* pFoliage);
    void AddObjectInstance(const void* obj);
    void RemoveObjectInstance(const void* obj);
    void DestroyTickObject() {}
    void OnExistOne();
    void OnEmpty();

    void SyncBigWorldInfo(Platform::Vector2 vWorldOffset, bool state);
    void BigWorldCheck();
    void AllPatchDirty();

    std::shared_ptr<Platform::Material> InstanceMaterial(const std::shared_ptr<Platform::Material>& mat,
                                                         const std::shared_ptr<Platform::Mesh>& mesh, bool indirect);

    const std::vector<FoliageMagic*>& FoliageMagics() const { return m_FoliageMagics; }
    const std::vector<const void*>& ObjectList() const { return m_ObjectList; }
    const std::vector<PrototypeRenderMaterial>& InstanceMaterialList() const { return m_InstanceMaterialList; }

private:
    std::vector<FoliageMagic*> m_FoliageMagics;
    std::vector<PrototypeRenderMaterial> m_InstanceMaterialList;
    std::vector<const void*> m_ObjectList;
    std::atomic<bool> m_AsyncProcess{true};
};

} // namespace Foliage
