// framework/core/pool/ByteArrayPool.h
//
// ByteArrayPool — reusable byte arrays sorted into size classes (see detail/ByteArraySizeClass.h) with step
// exponent S (10 unless a larger one is given). GetByteArray(count) hands out an array of its class length,
// at least `count` bytes and usually longer; ReturnByteArray files an array under the highest class that its
// length serves in full, so a returned array is never handed out for a count it cannot hold.
// Threads: one thread; ConcurrentByteArrayPool is the shared form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Vorex::Framework {

class ByteArrayPool {
public:
    static constexpr int kMinExponent = 4;
    static constexpr int kDefaultStepExponent = 10;

    ByteArrayPool();
    // S = stepSize when it is above 4, else 10.
    explicit ByteArrayPool(int stepSize);

    // An array of at least `count` bytes. A negative count raises ArgumentOutOfRangeException("count").
    std::vector<std::uint8_t> GetByteArray(int count);
    // Pools `buffer`. An array shorter than the smallest class is dropped.
    void ReturnByteArray(std::vector<std::uint8_t> buffer);

    int StepExponent() const { return m_stepExponent; }
    // Arrays pooled under `sizeClass`.
    std::size_t PooledCount(int sizeClass) const;

    int SizeClassOf(std::int64_t count) const;
    std::int64_t ClassLength(int sizeClass) const;

private:
    int m_stepExponent;
    std::unordered_map<int, std::vector<std::vector<std::uint8_t>>> m_stacks; // size class -> stack
};

} // namespace Vorex::Framework
