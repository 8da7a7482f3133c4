/*
 * Looks a type up under a shared lock and, when it is new, numbers it in a second step.
 */
#include "app-core/util/TypeIDProvider.h"

namespace OrbCore {

std::int32_t TypeIDProvider::GetTypeID(const Platform::Reflection::Type& type) {
    {
        std::shared_lock read(m_read);
        if (auto it = typeIds.find(&type); it != typeIds.end())
            return it->second;
    }
    std::lock_guard assign(m_assign);
    {
        // Another thread may have added it between the two looks.
        std::shared_lock read(m_read);
        if (auto it = typeIds.find(&type); it != typeIds.end())
            return it->second;
    }
    const std::int32_t id = s_index.fetch_add(1, std::memory_order_relaxed) + 1;
    // Both shared locks have been released by now; locking m_read exclusively while this thread
    // still held it shared would be undefined behaviour.
    std::unique_lock write(m_read);
    typeIds.emplace(&type, id);
    return id;
}

} // namespace OrbCore
