/*
 * Allocates, resets and frees the int32 bucket arrays that sit beside an entry store, filling them
 * with 0xFF bytes because four of them read as -1, the mark of an empty bucket.
 */
#include "native/core/containers/detail/HashCore.h"

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core::detail {

std::int32_t* CreateBuckets(AllocatorType allocator, int length) {
    std::int32_t* buckets = AllocatorManager::AllocArray<std::int32_t>(length, allocator, false);
    UnsafeUtility::MemSet(buckets, 0xFF, static_cast<std::uint32_t>(length));
    return buckets;
}

void FreeBuckets(std::int32_t* buckets) {
    AllocatorManager::Free(buckets);
}

void ClearBuckets(std::int32_t* buckets, EntryBuffer* entries) {
    // The store's capacity serves as the bucket count here, so both must have the same length.
    UnsafeUtility::MemSet(buckets, 0xFF, static_cast<std::uint32_t>(entries->capacity));
    entries->Clear();
}

void DisposeBuckets(std::int32_t*& buckets, EntryBuffer*& entries) {
    // The store's blocks go first, while the record that leads to them still exists.
    entries->Dispose();
    AllocatorManager::Free(entries);
    AllocatorManager::Free(buckets);
    entries = nullptr;
    buckets = nullptr;
}

} // namespace framework::Native::core::detail
