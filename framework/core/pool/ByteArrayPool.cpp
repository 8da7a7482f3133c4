/*
 * Lends out byte vectors from one stack per size class and takes them back by move, so a buffer
 * belongs either to the pool or to the caller. Requests are classed by count and returns by the
 * buffer's actual size, both with the same step exponent.
 */
#include "framework/core/pool/ByteArrayPool.h"

#include "framework/core/base/Exceptions.h"
#include "framework/core/pool/detail/ByteArraySizeClass.h"

namespace Vorex::Framework {

ByteArrayPool::ByteArrayPool() : m_stepExponent(kDefaultStepExponent) {}

ByteArrayPool::ByteArrayPool(int stepSize)
    : m_stepExponent(stepSize > kMinExponent ? stepSize : kDefaultStepExponent) {}

int ByteArrayPool::SizeClassOf(std::int64_t count) const {
    return Core::detail::ByteArraySizeClass(count, m_stepExponent);
}

std::int64_t ByteArrayPool::ClassLength(int sizeClass) const {
    return Core::detail::ByteArrayClassLength(sizeClass, m_stepExponent);
}

std::vector<std::uint8_t> ByteArrayPool::GetByteArray(int count) {
    if (count < 0)
        throw Core::Collections::ArgumentOutOfRangeException("count");
    const int sizeClass = SizeClassOf(count);
    auto& stack = m_stacks[sizeClass];
    if (stack.empty())
        return std::vector<std::uint8_t>(static_cast<std::size_t>(ClassLength(sizeClass)));
    // The most recently returned buffer goes out first, with its old bytes still in it; only a
    // newly created one is zero-filled.
    std::vector<std::uint8_t> buffer = std::move(stack.back());
    stack.pop_back();
    return buffer;
}

void ByteArrayPool::ReturnByteArray(std::vector<std::uint8_t> buffer) {
    const int sizeClass = Core::detail::ByteArrayFilingClass(static_cast<std::int64_t>(buffer.size()), m_stepExponent);
    if (sizeClass < 0)
        return;
    m_stacks[sizeClass].push_back(std::move(buffer));
}

std::size_t ByteArrayPool::PooledCount(int sizeClass) const {
    // find() adds no entry for an unknown class, as operator[] would.
    auto it = m_stacks.find(sizeClass);
    return it == m_stacks.end() ? 0 : it->second.size();
}

} // namespace Vorex::Framework
