// engine/render/RenderSystem.h
//
// RenderSystem — sorts render records into batches and draws them. A record joins the first batch in list order
// whose key matches it (data kind, mesh, material, layer, sub-mesh, lightmap index, casting mode, receive-shadows,
// light-probe use) and that is not full (1023 with instancing; InstancedThreshold without), else a new batch at
// the list's end. An emptied batch is cleared and leaves the list. It does no culling: entities add their records
// when they become visible and remove them when hidden.
// Render(bool) draws every enabled batch, last to first, for every camera, and nothing when the viewer camera is
// not valid unless told to ignore the camera. Clear drops every batch, then destroys this system's own brother
// materials (each system keeps its own plain-draw material cache).
// Threads: one re-entrant lock (objlock) guards the list and every batch in it; the locked operations may be
// called from the worker while the main thread draws. The generic AddRenderer and Render(camera) take no lock:
// the first runs inside a locked operation (or under objlock() held by the caller), the second on the main thread
// for a private system.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/render/MaterialPair.h"
#include "engine/render/RenderBatch.h"

namespace ElvoraEngine {

struct RendererKey {
    std::shared_ptr<Platform::Mesh> pMesh;
    std::shared_ptr<Platform::Material> pMaterial;
    std::int32_t nInstancedLayer = 0;
    std::uint8_t nSubMeshIndex = 0;
    Platform::ShadowCastingMode kCastingMode = Platform::ShadowCastingMode::On;
    bool bReceiveShadows = true;
    Platform::LightProbeUsage kLightProbe = Platform::LightProbeUsage::BlendProbes;
};

class RenderSystem {
public:
    static RenderSystem& Instance();
    // A system of its own (the actor manager's shadow pass); reads the device's instancing support.
    RenderSystem();
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Under the lock: adds the record with the instance part's settings.
    bool AddRenderer(const RendererKey& key, RenderData& rd_data);
    // Takes no lock (callers hold objlock()). False, changing nothing, when the record is already in a batch.
    bool AddRenderer(const std::shared_ptr<Platform::Mesh>& pMesh, const std::shared_ptr<Platform::Material>& pMaterial,
                     RenderData& rd_data, std::int32_t nInstancedLayer, std::uint8_t nSubMeshIndex,
                     Platform::ShadowCastingMode kCastingMode, bool bReceiveShadows,
                     Platform::LightProbeUsage kLightProbe, bool bNewBatch);
    void ApplyRenderData(RenderData* remove_data, RenderData* add_data, const RendererKey& key, bool bNewBatch);
    bool RemoveRenderer(RenderData& rd_data);
    void SetDirty(RenderData& rd_data);
    void SetDirty();
    void Render(bool bIgnoreCamera);
    void Render(const std::shared_ptr<Platform::Camera>& pCamera);
    void Clear();

    // The batches in list order, the lock held while the view lives.
    class BatchList {
    public:
        explicit BatchList(RenderSystem& system) : m_lock(system.m_objlock), m_batches(&system.m_RenderBatchList) {}
        auto begin() const { return m_batches->begin(); }
        auto end() const { return m_batches->end(); }
        std::size_t size() const { return m_batches->size(); }
        RenderBatch& operator[](std::size_t i) const { return *(*m_batches)[i]; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        const std::vector<std::unique_ptr<RenderBatch>>* m_batches;
    };
    BatchList GetRenderBatchList() { return BatchList(*this); }

    std::recursive_mutex& objlock() { return m_objlock; }
    bool SupportsInstancing() const { return m_SupportsInstancing; }
    MaterialPair& Pairs() { return m_MaterialPair; }

private:
    // The key fields of a batch; the index keeps each key's batches in list order, so the first batch of a key
    // that is not full is the one the walk of the list would find first.
    struct BatchKey {
        RenderDataType type;
        const Platform::Mesh* mesh;
        const Platform::Material* material;
        std::int32_t layer;
        std::uint8_t subMesh;
        std::int32_t lightmap;
        Platform::ShadowCastingMode casting;
        bool receiveShadows;
        Platform::LightProbeUsage probe;
        friend bool operator==(const BatchKey&, const BatchKey&) = default;
    };
    struct BatchKeyHash {
        std::size_t operator()(const BatchKey& k) const noexcept;
    };
    static BatchKey KeyOf(const RenderBatch& batch);
    void RemoveUnlocked(RenderData& rd_data);

    std::recursive_mutex m_objlock; // guards m_RenderBatchList and every batch in it
    std::vector<std::unique_ptr<RenderBatch>> m_RenderBatchList;
    std::unordered_map<BatchKey, std::vector<RenderBatch*>, BatchKeyHash> m_BatchIndex; // under m_objlock
    bool m_SupportsInstancing = true;
    MaterialPair m_MaterialPair;
};

} // namespace ElvoraEngine
