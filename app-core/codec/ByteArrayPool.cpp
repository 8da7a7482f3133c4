#include "app-core/codec/ByteArrayPool.h"

namespace OrbCore {

ByteArrayPool::ByteArrayPool(int32_t capacity, bool isConcurrent) : pool(capacity, isConcurrent) {}

std::unique_ptr<ByteArray> ByteArrayPool::Get(int32_t length) {
    // An empty queue yields a null buffer.
    std::unique_ptr<ByteArray> array = pool.Dequeue();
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
    pool.Enqueue(std::move(array));
}

int32_t ByteArrayPool::Count() const {
    return pool.Count();
}

} // namespace OrbCore
