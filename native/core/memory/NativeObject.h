// native/core/memory/NativeObject.h
//
// The two fixed records of a native block, stored as they are:
// - BlockHeader: the 8 bytes in front of every block's data: the record index (a slot of the main table, or
//   the complement of a temporary slot: -1 is slot 0) and the allocation id (never 0 for a live block).
// - NativeObject: one record of an allocation table: the block's start (its header's address), a flag (main
//   table: the kind, or the next free slot while on the free list; temporary table: the frame version) and the
//   id (0 once released).
// Records are read without the table's lock, so every access to their fields goes through atomic_ref.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace framework::Native::core {

struct BlockHeader {
    static constexpr int SIZE = 8;
    std::int32_t index;
    std::uint32_t id;

    static BlockHeader Read(const std::uint8_t* block) {
        BlockHeader header;
        std::memcpy(&header, block, sizeof header);
        return header;
    }
    void Write(std::uint8_t* block) const { std::memcpy(block, this, sizeof *this); }
};

struct NativeObject {
    static constexpr int SIZE = 16;
    std::uint8_t* address;
    std::int32_t flag;
    std::uint32_t allocId;

    std::uint8_t* LoadAddress() const { return std::atomic_ref(const_cast<NativeObject*>(this)->address).load(kLoad); }
    std::int32_t LoadFlag() const { return std::atomic_ref(const_cast<NativeObject*>(this)->flag).load(kLoad); }
    std::uint32_t LoadId() const { return std::atomic_ref(const_cast<NativeObject*>(this)->allocId).load(kLoad); }
    void Store(std::uint8_t* a, std::int32_t f, std::uint32_t id) {
        std::atomic_ref(address).store(a, kStore);
        std::atomic_ref(flag).store(f, kStore);
        std::atomic_ref(allocId).store(id, kStore);
    }
    void StoreFlag(std::int32_t f) { std::atomic_ref(flag).store(f, kStore); }
    void StoreId(std::uint32_t id) { std::atomic_ref(allocId).store(id, kStore); }

private:
    // Writers hold the table's lock; a lock-free reader needs only untorn fields, the lock or the hand-off of
    // the block orders the rest.
    static constexpr std::memory_order kLoad = std::memory_order_relaxed;
    static constexpr std::memory_order kStore = std::memory_order_relaxed;
};

static_assert(sizeof(BlockHeader) == 8 && offsetof(BlockHeader, index) == 0 && offsetof(BlockHeader, id) == 4);
static_assert(sizeof(NativeObject) == 16 && offsetof(NativeObject, address) == 0 && offsetof(NativeObject, flag) == 8 &&
              offsetof(NativeObject, allocId) == 12);

} // namespace framework::Native::core
