// client/serialization/codec/detail/CodecSupport.h
//
// What the writer, the reader, the serializer and the deserializer share inside the codec: the pooled byte buffer
// a cursor takes on its first use, the cursor of one top-level call (given back to its pool on every way out,
// errors included, so that no unmanaged buffer is lost to an error; each thread keeps one between its calls), and the
// guard on nesting depth.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/mgr/ObjectPool.h"

namespace Kavo::Serialization::detail {

using ByteBuffer = Shared::IO::ExtensibleBuffer<std::uint8_t>;

// The idle byte buffer on top of its pool when it grows by `blockSize`, else a new one.
inline std::unique_ptr<ByteBuffer> TakeByteBuffer(std::uint16_t blockSize) {
    using Pool = Shared::Mgr::ObjectPool<ByteBuffer>;
    std::unique_ptr<ByteBuffer> buffer;
    const ByteBuffer* idle = Pool::Peak();
    if (idle != nullptr && idle->ExpandSize() == blockSize)
        buffer = Pool::Request();
    // Another thread may have taken the one looked at.
    if (!buffer || buffer->ExpandSize() != blockSize)
        buffer = std::make_unique<ByteBuffer>(blockSize);
    return buffer;
}

// The cursor (Writer or Reader) of one top-level call: the calling thread's kept one when it is idle (no pool lock
// on the way), else one from the pool (a nested top-level call, or the thread's first). It goes back on every way
// out, errors included: to the thread when the thread keeps none, else to the pool; a thread's kept cursor goes
// back to the pool when the thread ends.
template <class T> class Pooled {
public:
    Pooled() : m_value(Kept() ? std::move(Kept()) : Pool::Request()) {}
    ~Pooled() {
        if (!Kept())
            Kept() = std::move(m_value);
        else
            Pool::Return(std::move(m_value));
    }
    Pooled(const Pooled&) = delete;
    Pooled& operator=(const Pooled&) = delete;
    T& operator*() const { return *m_value; }
    T* get() const { return m_value.get(); }

private:
    using Pool = Shared::Mgr::ObjectPool<T>;
    struct KeptValue {
        std::unique_ptr<T> value;
        ~KeptValue() {
            if (value)
                Pool::Return(std::move(value));
        }
    };
    static std::unique_ptr<T>& Kept() {
        thread_local KeptValue kept;
        return kept.value;
    }
    std::unique_ptr<T> m_value;
};

// Counts the calling thread's nested encodings and decodings; past `maxDepth` (a cycle of shared objects, or
// hostile data nesting a self-referring type) it raises `error` instead of running out of stack.
template <class Error> class DepthGuard {
public:
    DepthGuard(std::int32_t maxDepth, const char* message) {
        if (++Depth() > maxDepth) {
            --Depth();
            throw Error(message);
        }
    }
    ~DepthGuard() { --Depth(); }
    // Whether one more level fits: a guard made now would not raise.
    static bool Fits(std::int32_t maxDepth) { return Depth() < maxDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    static std::int32_t& Depth() {
        thread_local std::int32_t depth = 0;
        return depth;
    }
};

// Runs `step` one nesting level down, counted by a Guard unless `counted` is false (a leaf wrapper at a level the
// caller found to fit, which makes no nested call to count).
template <class Guard, class Step> [[gnu::always_inline]] inline void AtMemberLevel(bool counted, Step step) {
    if (!counted) {
        step();
        return;
    }
    Guard depth;
    step();
}

} // namespace Kavo::Serialization::detail
