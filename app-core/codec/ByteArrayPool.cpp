#include "app-core/codec/ByteArrayPool.h"

namespace OrbCore {

ByteArrayPool::ByteArrayPool(int32_t capacity, bool isConcurrent) : _isConcurrent(isConcurrent) {
    (void)capacity; // a deque grows by blocks; the hint has nothing to size
}

std::unique_ptr<ByteArray> ByteArrayPool::Get(int32_t length) {
    std::unique_ptr<ByteArray> array;
    {
        std::unique_lock guard(_lock, std::defer_lock);
        if (_isConcurrent)
            guard.lock();
        if (!pool.empty()) {
            array = std::move(pool.front());
            pool.pop_front();
        }
    }
    if (!array)
        return std::make_unique<ByteArray>(length + 1, CodingType::BIG);
    array->Clear();
    // A reused buffer must not keep its last user's settings: the next message would be read in the wrong form.
    array->SetCodingType(CodingType::BIG);
    array->SetVarintEnabled(false);
    array->Expend(length);
    return array;
}

void ByteArrayPool::Release(std::unique_ptr<ByteArray> array) {
    if (!array)
        return;
    std::unique_lock guard(_lock, std::defer_lock);
    if (_isConcurrent)
        guard.lock();
    pool.push_back(std::move(array));
}

int32_t ByteArrayPool::Count() const {
    std::unique_lock guard(_lock, std::defer_lock);
    if (_isConcurrent)
        guard.lock();
    return static_cast<int32_t>(pool.size());
}

} // namespace OrbCore
