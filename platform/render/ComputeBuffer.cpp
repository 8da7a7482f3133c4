/*
 * Keeps a buffer's bytes in an array of 32-bit words, sized by rounding count * stride up.
 * Constructors check their arguments before allocating or taking storage, then Fill writes each
 * word once, which the uninitialised allocation relies on. Release drops the words and zeroes the
 * sizes, so later non-empty writes throw.
 */
#include "platform/render/ComputeBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Platform {

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type) : ComputeBuffer(count, stride, type, {}) {}

namespace {

std::size_t CheckedBytes(int count, int stride, std::size_t initial) {
    // Tested before the casts below, since a negative int would turn into a huge size_t.
    if (count < 1 || stride < 1)
        throw std::invalid_argument("ComputeBuffer: count and stride must be at least 1");
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(stride);
    if (initial > bytes)
        throw std::invalid_argument("ComputeBuffer: more initial data than the buffer holds");
    return bytes;
}

} // namespace

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type, std::span<const std::byte> initial)
    : m_count(count), m_stride(stride), m_type(type) {
    // Rounds up to whole words: 3 elements of 6 bytes are 18 bytes, so (18 + 3) / 4 gives 5 words.
    m_wordCount = (CheckedBytes(count, stride, initial.size()) + 3) / 4;
    m_capacity = m_wordCount;
    m_words = std::make_unique_for_overwrite<std::uint32_t[]>(m_capacity);
    Fill(initial);
}

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type, std::span<const std::byte> initial,
                             ComputeBuffer& replaced)
    : m_count(count), m_stride(stride), m_type(type) {
    // Throws before `replaced` is touched, so a rejected call leaves the old buffer usable.
    m_wordCount = (CheckedBytes(count, stride, initial.size()) + 3) / 4;
    if (replaced.m_capacity >= m_wordCount) {
        m_words = std::move(replaced.m_words);
        m_capacity = replaced.m_capacity;
    } else {
        m_capacity = m_wordCount;
        m_words = std::make_unique_for_overwrite<std::uint32_t[]>(m_capacity);
    }
    // The initial bytes may be the replaced buffer's own words.
    Fill(initial);
    // Must follow Fill: when fresh storage was allocated, `initial` may still point into the words
    // freed here.
    replaced.Release();
}

void ComputeBuffer::Fill(std::span<const std::byte> initial) {
    auto* out = reinterpret_cast<std::byte*>(m_words.get());
    if (!initial.empty())
        std::memmove(out, initial.data(), initial.size());
    // Zeroes the rounding bytes too, but not spare capacity beyond m_wordCount.
    std::memset(out + initial.size(), 0, m_wordCount * sizeof(std::uint32_t) - initial.size());
}

void ComputeBuffer::SetData(std::span<const std::uint32_t> words) {
    if (words.size() > m_wordCount)
        throw std::invalid_argument("ComputeBuffer.SetData: more data than the buffer holds");
    // Words past the end of `words` keep their earlier values.
    std::copy(words.begin(), words.end(), m_words.get());
}

void ComputeBuffer::SetBytes(std::span<const std::byte> bytes) {
    if (bytes.size() > m_wordCount * sizeof(std::uint32_t))
        throw std::invalid_argument("ComputeBuffer.SetData: more data than the buffer holds");
    if (!bytes.empty())
        std::memcpy(m_words.get(), bytes.data(), bytes.size());
}

void ComputeBuffer::Release() {
    m_released = true;
    m_words.reset();
    m_wordCount = 0;
    m_capacity = 0;
}

} // namespace Platform
