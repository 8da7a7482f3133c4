/*
 * Keeps one process-wide list of the clear callbacks that pools register when they are
 * constructed, and runs them all on request.
 */
#include "engine/render/DataStructPool.h"

#include <mutex>
#include <vector>

namespace ElvoraEngine {

namespace {
struct Registry {
    std::mutex lock;
    std::vector<std::function<void()>> clears;
};
Registry& Pools() {
    static Registry registry;
    return registry;
}
} // namespace

void DataStructPoolManager::AddPool(std::function<void()> clear) {
    Registry& registry = Pools();
    std::lock_guard lock(registry.lock);
    registry.clears.push_back(std::move(clear));
}

void DataStructPoolManager::ClearInstance() {
    // The calls run on a copy, outside the lock: destroying pooled objects may construct a new
    // pool, whose AddPool takes this same non-recursive mutex.
    std::vector<std::function<void()>> clears;
    {
        Registry& registry = Pools();
        std::lock_guard lock(registry.lock);
        clears = registry.clears;
    }
    for (const auto& clear : clears)
        clear();
}

} // namespace ElvoraEngine
