// framework/core/collections/detail/FixedBlocks.h
//
// FixedBlocks — rooms of one size for the nodes of a list or an index: cut in turn from chunks whose room count
// doubles from `first` up to `largest`, a freed room taken again before a new one is cut. Rooms are aligned for
// any object and hold nothing the pool knows of; the chunks stay until Clear or the pool's end, so the memory of
// the largest count is kept. Take may throw (a new chunk); Give never does.
// Threads: none; the owner uses it from one thread.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Vorex::Core::Collections::detail {

class FixedBlocks {
public:
    FixedBlocks(std::size_t first, std::size_t largest) : m_first(first), m_largest(largest) {}
    FixedBlocks(std::size_t first, std::size_t largest, std::size_t bytes, std::size_t align)
        : FixedBlocks(first, largest) {
        SetSize(bytes, align);
    }
    FixedBlocks(const FixedBlocks&) = delete;
    FixedBlocks& operator=(const FixedBlocks&) = delete;

    // The room size, set once before the first Take: at least a pointer, rounded up to `align` (a power of two,
    // at most alignof(std::max_align_t), the chunks' own alignment).
    void SetSize(std::size_t bytes, std::size_t align = alignof(std::max_align_t)) {
        align = std::max(align, alignof(Free));
        m_size = (std::max(bytes, sizeof(Free)) + align - 1) / align * align;
    }
    std::size_t Size() const { return m_size; }

    void* Take() {
        if (Free* room = m_free) {
            m_free = room->next;
            return room;
        }
        if (m_left == 0) {
            const std::size_t rooms = m_chunks.empty() ? m_first : std::min(m_chunkRooms * 2, m_largest);
            m_chunks.reserve(m_chunks.size() + 1); // may throw: before anything points into the chunk
            m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(rooms * m_size));
            m_chunkRooms = rooms;
            m_next = m_chunks.back().get();
            m_left = rooms;
        }
        void* room = m_next;
        m_next += m_size;
        --m_left;
        return room;
    }
    void Give(void* room) noexcept { m_free = ::new (room) Free{m_free}; }

    // Releases every chunk; the rooms handed out must be given up first.
    void Clear() {
        m_chunks.clear();
        m_free = nullptr;
        m_next = nullptr;
        m_left = m_chunkRooms = 0;
    }
    void Swap(FixedBlocks& other) noexcept {
        std::swap(m_size, other.m_size);
        std::swap(m_first, other.m_first);
        std::swap(m_largest, other.m_largest);
        std::swap(m_free, other.m_free);
        std::swap(m_next, other.m_next);
        std::swap(m_left, other.m_left);
        std::swap(m_chunkRooms, other.m_chunkRooms);
        m_chunks.swap(other.m_chunks);
    }

private:
    struct Free {
        Free* next;
    };
    std::size_t m_size = 0;
    std::size_t m_first;
    std::size_t m_largest;
    Free* m_free = nullptr;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;       // rooms left in the newest chunk
    std::size_t m_chunkRooms = 0; // rooms of the newest chunk
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
};

} // namespace Vorex::Core::Collections::detail
