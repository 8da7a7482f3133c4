/*
 * Numbers threads from 1 in the order of their first call; each keeps its number.
 */
#include "framework/core/base/ManagedThread.h"

#include <atomic>

namespace Vorex::Core {

std::int32_t CurrentManagedThreadId() {
    static std::atomic<std::int32_t> next{1};
    thread_local std::int32_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

} // namespace Vorex::Core
