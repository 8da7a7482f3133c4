// framework/subpackage/container/ResFileNameMap.h
//
// ResFileNameMap — a catalogue's records by name, for a whole catalogue loaded at once: the records live in one
// block (RecordBlock: one allocation, records in catalogue order) and the map is a flat open-addressing table of
// record positions with their hashes, so a load makes no allocation per record for the map and frees the whole
// catalogue in a few steps. A record handed out (at, Find) shares the block: it stays valid while anyone holds it,
// however long after the container is gone.
// Threads: built on one thread, then read-only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/subpackage/record/SubPackageResFileInfo.h"

namespace Vorex::Framework::Asset::Subpackage {

// The records of one catalogue in one allocation, in the order they were added; both kinds share one slot size.
class RecordBlock {
public:
    explicit RecordBlock(std::size_t capacity) : m_slots(new Slot[capacity]), m_capacity(capacity) {}
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    ~RecordBlock() {
        for (std::size_t i = m_size; i > 0; --i)
            At(i - 1)->~SubPackageResFileInfo();
    }

    // Makes the next record; the caller keeps within the capacity given.
    template <class Kind, class... Args> SubPackageResFileInfo* Emplace(Args&&... args) {
        static_assert(sizeof(Kind) <= sizeof(Slot) && alignof(Kind) <= alignof(Slot));
        auto* record = ::new (static_cast<void*>(m_slots[m_size].bytes)) Kind(std::forward<Args>(args)...);
        ++m_size;
        return record;
    }
    SubPackageResFileInfo* At(std::size_t i) const {
        return std::launder(reinterpret_cast<SubPackageResFileInfo*>(m_slots[i].bytes));
    }
    std::size_t Size() const { return m_size; }
    // The catalogue's chunk names, which the block's records share (kept as long as the block).
    std::vector<std::string>& ChunkNames() { return m_chunkNames; }
    std::size_t Capacity() const { return m_capacity; }

private:
    struct alignas(SubPackageBundleInfo) alignas(SubPackageOtherInfo) Slot {
        std::byte bytes[sizeof(SubPackageBundleInfo) > sizeof(SubPackageOtherInfo) ? sizeof(SubPackageBundleInfo)
                                                                                   : sizeof(SubPackageOtherInfo)];
    };
    std::vector<std::string> m_chunkNames;
    std::unique_ptr<Slot[]> m_slots; // left uninitialised: each slot is made by Emplace
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

class ResFileNameMap {
public:
    ResFileNameMap() = default;

    // An empty map over `block`, sized for the block's capacity.
    explicit ResFileNameMap(std::shared_ptr<RecordBlock> block);

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::size_t count(std::string_view name) const { return FindPosition(name) != kNone ? 1 : 0; }
    bool contains(std::string_view name) const { return count(name) != 0; }
    // The record under `name`, or null.
    SubPackageResFileInfoPtr Find(std::string_view name) const;
    // The record under `name`; raises std::out_of_range when there is none.
    SubPackageResFileInfoPtr at(std::string_view name) const;
    // Any name known to a map with no records is absent.
    void clear() { *this = ResFileNameMap(); }

    // The block's record at `position` as a shared record.
    SubPackageResFileInfoPtr Share(std::size_t position) const {
        return SubPackageResFileInfoPtr(m_block, m_block->At(position));
    }

    // Building: the slot where `name` stands or would stand, and whether a record stands there.
    struct Probe {
        std::size_t slot;
        std::uint32_t hash;
        bool found;
    };
    Probe Look(std::string_view name) const { return Look(name, Hash(name)); }
    Probe Look(std::string_view name, std::uint32_t hash) const;
    static std::uint32_t Hash(std::string_view name);
    // Asks the processor for the slot a name of `hash` starts at, ahead of its Look.
    void Prefetch(std::uint32_t hash) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[Start(hash)]);
    }
    // Puts the block's record at `position` into the free slot a Look for its name gave.
    void Insert(const Probe& probe, std::size_t position) {
        m_slots[probe.slot] = {static_cast<std::uint32_t>(position) + 1u, probe.hash};
        ++m_count;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    struct Slot {
        std::uint32_t position = 0; // the record's position + 1; 0 for a free slot
        std::uint32_t hash = 0;
    };

    std::size_t FindPosition(std::string_view name) const;
    // The slot a name of `hash` starts its probe at: the hash scaled to the table's size.
    std::size_t Start(std::uint32_t hash) const {
        return static_cast<std::size_t>((std::uint64_t{hash} * m_slots.size()) >> 32);
    }

    std::shared_ptr<RecordBlock> m_block;
    std::vector<Slot> m_slots; // at most 75% full
    std::size_t m_count = 0;
};

} // namespace Vorex::Framework::Asset::Subpackage
