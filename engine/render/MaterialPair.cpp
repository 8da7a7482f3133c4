/*
 * Finds the material for each slot of a plain draw, keyed by the address of the source material.
 * GetBrotherMaterial asks the instance data for the slot's fade start time: zero gives the brother
 * shared by that source, anything else a copy borrowed from the source's queue. It notes the
 * choice in the batch's UnInstancingMaterial, whose Clear uses those flags to send borrowed copies
 * back. Each cache also enters itself in a common list, through which the static Clear reaches
 * them.
 */
#include "engine/render/MaterialPair.h"

#include <algorithm>

#include "engine/render/InstancedData.h"
#include "platform/engine/MainThread.h"
#include "platform/render/Material.h"

namespace ElvoraEngine {

namespace {
struct Caches {
    std::mutex lock;
    std::vector<MaterialPair*> live;
};
Caches& AllCaches() {
    static Caches caches;
    return caches;
}

std::shared_ptr<Platform::Material> NonInstancingCopy(const Platform::Material& source) {
    auto copy = std::make_shared<Platform::Material>(source);
    copy->SetEnableInstancing(false);
    return copy;
}
} // namespace

void UnInstancingMaterial::Init(std::shared_ptr<Platform::Material> mat, int length) {
    key = std::move(mat);
    const auto size = static_cast<std::size_t>(std::max(length, 0));
    // When the length is unchanged, the old pointers stay in their slots and only the lent flags
    // are reset. Lent copies must therefore be given back with Clear before Init, since afterwards
    // nothing marks them as borrowed.
    if (material.size() != size) {
        material.assign(size, nullptr);
        pool.assign(size, false);
    }
    std::fill(pool.begin(), pool.end(), false);
}

// The one key names the queue for all lent slots, so a holder serves a single source material at a
// time. Slots that hold a brother are not flagged and keep it.
void UnInstancingMaterial::Clear(MaterialPair& pairs) {
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i]) {
            pairs.RecycleVarietyTimeMaterial(key, std::move(material[i]));
            material[i].reset();
            pool[i] = false;
        }
}

MaterialPair::MaterialPair() {
    Caches& caches = AllCaches();
    std::lock_guard lock(caches.lock);
    caches.live.push_back(this);
}

MaterialPair::~MaterialPair() {
    Caches& caches = AllCaches();
    std::lock_guard lock(caches.lock);
    std::erase(caches.live, this);
}

std::shared_ptr<Platform::Material> MaterialPair::GetBrotherMaterial(const std::shared_ptr<Platform::Material>& pSrcMat,
                                                                     const InstancedData& data, int index,
                                                                     UnInstancingMaterial& desData) {
    const auto slot = static_cast<std::size_t>(index);
    if (data.FadeStartTimeOf(index) != 0) {
        auto variety = GetVarietyMaterialPool(pSrcMat);
        // This flag is what makes UnInstancingMaterial::Clear return the copy. The key is not set
        // on this path, so it must already be the source, as Init leaves it.
        desData.pool[slot] = true;
        desData.material[slot] = variety;
        return variety;
    }
    std::shared_ptr<Platform::Material> brother;
    {
        // The lock is held from the lookup to the insertion, so two threads asking for the same
        // source cannot make two brothers.
        std::lock_guard lock(m_lock);
        auto it = m_MaterialPairMap.find(pSrcMat.get());
        // The shared pointer can outlive the engine object behind it. Such an entry is erased and
        // the iterator set to the end, which leads into the branch that makes a new brother.
        if (it != m_MaterialPairMap.end() && it->second.brother->IsDestroyed())
            it = (m_MaterialPairMap.erase(it), m_MaterialPairMap.end());
        if (it == m_MaterialPairMap.end()) {
            auto copy = NonInstancingCopy(*pSrcMat);
            pSrcMat->SetEnableInstancing(true);
            // The entry holds the source as well as the copy: while it exists, the address used as
            // its key cannot be taken over by another material.
            it = m_MaterialPairMap.emplace(pSrcMat.get(), Brother{pSrcMat, copy}).first;
        }
        brother = it->second.brother;
    }
    desData.pool[slot] = false;
    desData.key = pSrcMat;
    desData.material[slot] = brother;
    return brother;
}

std::shared_ptr<Platform::Material>
MaterialPair::GetVarietyMaterialPool(const std::shared_ptr<Platform::Material>& mat) {
    {
        std::lock_guard lock(m_lock);
        // Looking up creates an empty queue on first use, and a later recycle is accepted only if
        // that queue exists. The first request finds it empty and makes a copy; once that is
        // returned the queue holds 1, and the next request takes it. A reused copy still carries
        // its earlier values, so the caller must set the fade vector again.
        auto& queue = m_VarietyMaterialMap[mat.get()];
        if (!queue.empty()) {
            auto spare = std::move(queue.front());
            queue.erase(queue.begin());
            return spare;
        }
    }
    return NonInstancingCopy(*mat);
}

void MaterialPair::RecycleVarietyTimeMaterial(const std::shared_ptr<Platform::Material>& key,
                                              std::shared_ptr<Platform::Material> desMat) {
    if (!key || !desMat)
        return;
    std::lock_guard lock(m_lock);
    // A copy whose source has no queue in this cache is not kept; this reference to it ends with
    // the call.
    auto it = m_VarietyMaterialMap.find(key.get());
    if (it != m_VarietyMaterialMap.end())
        it->second.push_back(std::move(desMat));
}

void MaterialPair::ClearBrothers() {
    // The map is swapped out so that the lock is free while brothers are destroyed or released,
    // and requests can make new ones meanwhile.
    std::unordered_map<const Platform::Material*, Brother> dropped;
    {
        std::lock_guard lock(m_lock);
        dropped.swap(m_MaterialPairMap);
    }
    // Destroying an engine object is main-thread work; a clear from the worker only lets go of the brothers.
    if (Platform::IsMainThread())
        for (auto& [source, pair] : dropped)
            Platform::Object::DestroyImmediate(pair.brother);
}

std::size_t MaterialPair::BrotherCount() const {
    std::lock_guard lock(m_lock);
    return m_MaterialPairMap.size();
}

std::size_t MaterialPair::SpareVarietyCount(const std::shared_ptr<Platform::Material>& key) const {
    std::lock_guard lock(m_lock);
    // A source that was never asked for counts as 0, and asking here does not create a queue for
    // it.
    auto it = m_VarietyMaterialMap.find(key.get());
    return it == m_VarietyMaterialMap.end() ? 0 : it->second.size();
}

void MaterialPair::Clear() {
    std::vector<MaterialPair*> live;
    {
        Caches& caches = AllCaches();
        std::lock_guard lock(caches.lock);
        live = caches.live;
    }
    for (MaterialPair* cache : live)
        cache->ClearBrothers();
}

} // namespace ElvoraEngine
