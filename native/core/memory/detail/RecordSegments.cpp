#include "native/core/memory/detail/RecordSegments.h"

#include <algorithm>

#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core::detail {

void RecordSegments::Init(int capacity, bool clean) {
    Dispose();
    Grow(capacity, clean);
}

void RecordSegments::Grow(int capacity, bool clean) {
    const int needed = (capacity + (1 << m_shift) - 1) >> m_shift;
    while (m_segments < needed)
        AddSegment(clean);
}

void RecordSegments::AddSegment(bool clean) {
    NativeObject** dir = m_dir.load(std::memory_order_relaxed);
    if (m_segments == m_dirCapacity) {
        const int capacity = std::max(16, m_dirCapacity * 2);
        auto** grown = new NativeObject*[static_cast<std::size_t>(capacity)]();
        std::copy(dir, dir + m_segments, grown);
        if (dir)
            m_retired.push_back(dir);
        m_dirCapacity = capacity;
        dir = grown;
    }
    dir[m_segments] =
        reinterpret_cast<NativeObject*>(UnsafeUtility::Malloc((1 << m_shift) * NativeObject::SIZE, clean));
    ++m_segments;
    // Cross-thread hand-off: readers load the directory with acquire; a new segment's slot is published with
    // the directory (or, in a directory already published, by the table's capacity and use counters).
    m_dir.store(dir, std::memory_order_release);
}

void RecordSegments::Dispose() {
    NativeObject** dir = m_dir.load(std::memory_order_relaxed);
    for (int i = 0; i < m_segments; ++i)
        UnsafeUtility::Free(dir[i]);
    delete[] dir;
    for (NativeObject** old : m_retired)
        delete[] old;
    m_retired.clear();
    m_dir.store(nullptr, std::memory_order_release);
    m_dirCapacity = 0;
    m_segments = 0;
}

} // namespace framework::Native::core::detail
