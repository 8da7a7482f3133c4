// foliage/render/RenderSystem.h
//
// RenderSystem — draws every registered foliage record in batches. AddRenderer puts a record into the first batch
// of its key that is not full (a new one, from its pool, otherwise: an IndirectBatch for indirect records, a
// RenderBatch for the rest), so records with any differing key field never share a batch and the 1024th record of
// one key opens a second batch. RemoveRenderer takes it out; an emptied batch is cleared and dropped. A record
// registered twice, or removed while not registered, answers false and changes nothing.
// Render(false) draws nothing while TempCameraManager::IsCameraVaild is false; else it draws every enabled batch,
// newest first. The shared instance (Instance) installs the visitor through which the global switches and the
// instancing threshold reach its grass or entity batches (GlobalDebug).
// Threads: registration, removal, the draw pass and every walk of the batches (GetRenderBatch, the switches)
// hold objlock, so the worker may register while the main thread draws. Render(camera) takes no lock (the
// private shadow-pass instance, main thread).
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foliage/render/BatchBase.h"
#include "framework/core/collections/detail/OpenCells.h"

namespace Platform {
class Camera;
class Material;
class Mesh;
} // namespace Platform

namespace Foliage {

class PatchRenderData;
class RenderData;

class RenderSystem {
public:
    // The shared instance (made at first use).
    static RenderSystem& Instance();

    RenderSystem() = default;
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    bool AddRenderer(const std::shared_ptr<Platform::Mesh>& mesh, const std::shared_ptr<Platform::Material>& material,
                     RenderData& data, std::int32_t layer, std::uint8_t subMeshIndex,
                     Platform::ShadowCastingMode castingMode, bool receiveShadows,
                     Platform::LightProbeUsage lightProbe);
    // The same, with the mesh, material and draw settings of an entity's render asset.
    bool AddRenderer(const RenderAsset& asset, RenderData& data);
    bool AddRenderer(PatchRenderData& patchData);
    bool RemoveRenderer(RenderData& data);
    void SetDirty(RenderData& data);
    void SetDirty();
    void Render(bool bIgnoreCamera);
    void Render(const std::shared_ptr<Platform::Camera>& camera);
    void Clear();
    // Calls `visit` on every batch in list order, under objlock.
    void GetRenderBatch(const std::function<void(BatchBase&)>& visit);

    std::size_t BatchCount();
    // Draws the last frame draw pass issued (instanced, plain and indirect together).
    std::size_t LastDrawCount() const { return m_LastDraws; }
    bool IsDirty() const { return m_IsDirty; }

private:
    static void Recycle(std::unique_ptr<BatchBase> batch);
    // Closes the list's holes left by dropped batches, keeping the order; under objlock.
    void CloseHoles();

    // A key by the identities of its mesh and material: an entry whose batches are all gone holds nothing
    // alive, and while a batch of it lives that batch keeps its mesh and material (no address reuse).
    struct RawKey {
        RenderDataType type;
        const Platform::Mesh* mesh;
        const Platform::Material* material;
        std::uint8_t subMeshIndex;
        Platform::ShadowCastingMode castingMode;
        Platform::LightProbeUsage lightProbe;
        bool receiveShadows;
        std::int32_t layer;
        std::int8_t lightmapIndex;
        static RawKey Of(const BatchBase& batch);
        bool operator==(const RawKey&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const RawKey& key) const;
    };

    bool m_IsDirty = false;
    std::size_t m_LastDraws = 0;
    std::vector<std::unique_ptr<BatchBase>> m_RenderBatchList; // creation order; dropped batches leave holes
    std::size_t m_holes = 0;
    // The batches of each key in list order, so a registration finds its batch without walking the list. A key's
    // entry stays when its last batch goes (the next frame's batch of that key reuses it without allocating).
    // Entries sit in a deque (stable addresses) behind an open-addressed index: a look-up reads one cell line
    // before it compares a key.
    // `open` is the key's first batch in list order that is not full, when known (null: walk `batches`), so a key
    // with many full batches is not walked per registration; it is forgotten whenever a batch of the key fills, is
    // dropped, or leaves a full state.
    struct KeyEntry {
        RawKey key;
        std::vector<BatchBase*> batches;
        BatchBase* open = nullptr;
    };
    KeyEntry* FindKey(const RawKey& key, std::uint64_t hash);
    std::deque<KeyEntry> m_keys;
    Vorex::Core::Collections::detail::OpenCells<KeyEntry> m_byKey;
    std::recursive_mutex objlock; // a switch flipped from inside a walk takes it again
};

} // namespace Foliage
