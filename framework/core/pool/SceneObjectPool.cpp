/*
 * Keeps deactivated copies of one template in a list and lends them out from the front, while
 * returned ones join the back. Both the constructor and a take that finds the list empty make
 * copies through AddInstances, so a copy is inactive before it is pooled.
 */
#include "framework/core/pool/SceneObjectPool.h"

#include <stdexcept>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"

namespace Vorex::Framework {

SceneObjectPool::SceneObjectPool(std::string poolName, int initSize, int maxSize,
                                 std::shared_ptr<Platform::SceneObject> templateObject)
    : m_maxSize(maxSize), m_initSize(initSize), m_poolName(std::move(poolName)), m_template(std::move(templateObject)) {
    // Tests the member because the parameter has already been moved from.
    if (!m_template)
        throw std::invalid_argument("SceneObjectPool needs a template scene object");
    AddInstances(initSize);
}

void SceneObjectPool::AddInstances(int count) {
    for (int i = 0; i < count; ++i) {
        auto instance = Platform::Object::Instantiate(m_template);
        instance->SetActive(false);
        m_pooled.push_back(std::move(instance));
    }
}

std::shared_ptr<Platform::SceneObject> SceneObjectPool::GetObjectFromPool() {
    // Dead copies go first, so that the emptiness test below counts live ones only.
    std::erase_if(m_pooled, [](const auto& instance) { return !Platform::IsAlive(instance); });
    if (m_pooled.empty()) {
        if (m_maxSize <= m_initSize) {
            Platform::Log::Error(kNotEnoughRoomMessage + m_poolName);
            return nullptr;
        }
        // The check above makes the difference positive, so front() has an element: sizes 5 and 8
        // add 3 copies.
        AddInstances(m_maxSize - m_initSize);
    }
    auto instance = std::move(m_pooled.front());
    m_pooled.erase(m_pooled.begin());
    instance->SetActive(true);
    return instance;
}

void SceneObjectPool::ReturnObjectToPool(std::shared_ptr<Platform::SceneObject> instance) {
    if (!Platform::IsAlive(instance))
        return;
    instance->SetActive(false);
    m_pooled.push_back(std::move(instance));
}

} // namespace Vorex::Framework
