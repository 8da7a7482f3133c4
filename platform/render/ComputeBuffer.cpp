#include "platform/render/ComputeBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Platform {

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type)
    : m_count(count), m_stride(stride), m_type(type) {
    if (count < 1 || stride < 1)
        throw std::invalid_argument("ComputeBuffer: count and stride must be at least 1");
    m_words.assign((static_cast<std::size_t>(count) * static_cast<std::size_t>(stride) + 3) / 4, 0u);
}

void ComputeBuffer::SetData(std::span<const std::uint32_t> words) {
    if (words.size() > m_words.size())
        throw std::invalid_argument("ComputeBuffer.SetData: more data than the buffer holds");
    std::copy(words.begin(), words.end(), m_words.begin());
}

void ComputeBuffer::SetBytes(std::span<const std::byte> bytes) {
    if (bytes.size() > m_words.size() * sizeof(std::uint32_t))
        throw std::invalid_argument("ComputeBuffer.SetData: more data than the buffer holds");
    if (!bytes.empty())
        std::memcpy(m_words.data(), bytes.data(), bytes.size());
}

void ComputeBuffer::Release() {
    m_released = true;
    m_words.clear();
    m_words.shrink_to_fit();
}

} // namespace Platform
