// framework/core/pool/SceneObjectPool.h
//
// SceneObjectPool — inactive copies of a template scene object, handed out activated. The pool starts with
// initSize copies; whenever it runs dry and maxSize is above initSize it makes another maxSize - initSize
// copies (growth is not capped). With maxSize not above initSize an empty pool logs
// "Get pool object failed. Not enough room on pool - <name>" and hands out nothing.
// Threads: main thread only (scene objects live there).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Platform {
class SceneObject;
}

namespace Vorex::Framework {

class SceneObjectPool {
public:
    static constexpr const char* kNotEnoughRoomMessage = "Get pool object failed. Not enough room on pool - ";

    // Makes initSize inactive copies of `templateObject`. A null template raises std::invalid_argument.
    SceneObjectPool(std::string poolName, int initSize, int maxSize,
                    std::shared_ptr<Platform::SceneObject> templateObject);

    // The first pooled copy, activated; null (error logged) when the pool is empty and may not grow.
    // Copies destroyed while pooled (for example by a scene unload) are skipped.
    std::shared_ptr<Platform::SceneObject> GetObjectFromPool();
    // Deactivates `instance` and pools it; no limit is checked. A null or destroyed instance is ignored.
    void ReturnObjectToPool(std::shared_ptr<Platform::SceneObject> instance);

    const std::string& PoolName() const { return m_poolName; }
    int PooledCount() const { return static_cast<int>(m_pooled.size()); }

private:
    void AddInstances(int count);

    int m_maxSize;
    int m_initSize;
    std::string m_poolName;
    std::shared_ptr<Platform::SceneObject> m_template;
    std::vector<std::shared_ptr<Platform::SceneObject>> m_pooled; // inactive copies, first handed out first
};

} // namespace Vorex::Framework
