// engine/render/MaterialPair.h
//
// MaterialPair — the plain-draw materials of one render system:
//  - brothers: per source material one copy with instancing switched off (the source gets it switched on), shared
//    by every plain-drawn slot of that material; made on first need, remade when the stored one was destroyed;
//  - variety materials: per source a queue of spare non-instancing copies, one lent to each instance that is
//    fading in the plain path (so its fade vector can differ), given back when the fade ends.
// Each render system keeps a cache of its own, so clearing the private shadow render system never destroys the
// brothers that the shared system's slots still hold. ClearBrothers destroys this cache's brothers (the variety
// queues stay); the static Clear does it for every cache (engine shutdown).
// UnInstancingMaterial — one batch's per-slot materials of the plain path, and which of them are lent variety ones.
// Threads: each cache serialises itself on its own lock (a clear may come from the worker while the main thread
// draws); materials are destroyed as engine objects only on the main thread, elsewhere they are dropped.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderData.h"

namespace Platform {
class Material;
}

namespace ElvoraEngine {

class InstancedData;
class MaterialPair;

class UnInstancingMaterial {
public:
    void Init(std::shared_ptr<Platform::Material> material, int length);
    // Gives every lent slot back to `pairs` and empties those slots.
    void Clear(MaterialPair& pairs);
    int Length() const { return static_cast<int>(material.size()); }

    std::shared_ptr<Platform::Material> key;
    std::vector<std::shared_ptr<Platform::Material>> material;
    std::vector<bool> pool;
};

class MaterialPair {
public:
    MaterialPair();
    ~MaterialPair();
    MaterialPair(const MaterialPair&) = delete;
    MaterialPair& operator=(const MaterialPair&) = delete;

    // The material slot `index` of `desData` draws with (see the file comment); stored in that slot.
    std::shared_ptr<Platform::Material> GetBrotherMaterial(const std::shared_ptr<Platform::Material>& pSrcMat,
                                                           const InstancedData& data, int index,
                                                           UnInstancingMaterial& desData);
    std::shared_ptr<Platform::Material> GetVarietyMaterialPool(const std::shared_ptr<Platform::Material>& mat);
    void RecycleVarietyTimeMaterial(const std::shared_ptr<Platform::Material>& key,
                                    std::shared_ptr<Platform::Material> desMat);
    void ClearBrothers();
    std::size_t BrotherCount() const;
    std::size_t SpareVarietyCount(const std::shared_ptr<Platform::Material>& key) const;

    // Every cache's brothers, at engine shutdown.
    static void Clear();

private:
    struct Brother {
        std::shared_ptr<Platform::Material> source;
        std::shared_ptr<Platform::Material> brother;
    };
    mutable std::mutex m_lock; // guards both maps
    std::unordered_map<const Platform::Material*, Brother> m_MaterialPairMap;
    std::unordered_map<const Platform::Material*, std::vector<std::shared_ptr<Platform::Material>>>
        m_VarietyMaterialMap;
};

} // namespace ElvoraEngine
