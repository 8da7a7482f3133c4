// native/core/memory/DefaultUnsafe.h
//
// DefaultUnsafe — the back end UnsafeUtility starts with: blocks from the C runtime's heap (16-byte aligned),
// byte operations of the C library. Lengths are signed 32-bit counts: a length of 2^31 or more raises
// std::out_of_range before any byte is touched. A failed allocation raises std::bad_alloc. A clean block of
// kFreshPagesFrom bytes or more is mapped from the system as fresh pages, which read zero without a fill (the C
// heap would clear a reused block byte by byte); Free tells such a block from a heap block and unmaps it.
// Threads: safe from any thread on memory the caller owns.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "native/core/memory/IUnsafe.h"

namespace framework::Native::core {

class DefaultUnsafe : public IUnsafe {
public:
    static constexpr std::size_t kFreshPagesFrom = 256 * 1024;
    // Mapped blocks tracked at once; a clean request past them comes from the C heap.
    static constexpr int kMappedSlots = 16;

    ~DefaultUnsafe() override;
    // Empties the block registry, releasing what it holds; false when it was absent or empty.
    bool MemLeakCheck() override;
    std::uint8_t* Malloc(int size, bool clean) override;
    void Free(void* ptr) override;
    void MemClear(std::uint8_t* buffer, std::uint32_t len) override;
    int MemCompare(const std::uint8_t* ptr1, const std::uint8_t* ptr2, std::uint32_t size) override;
    bool BitmapContains(const std::int64_t* src, const std::int64_t* elem, std::uint32_t length) override;
    void MemCopy(const std::uint8_t* src, std::uint8_t* dest, std::uint32_t len) override;
    void MemMove(std::uint8_t* buffer, int from, int to, std::uint32_t len) override;
    void MemSet(std::uint8_t* buffer, std::uint8_t value, std::uint32_t len) override;

private:
    std::uint8_t* MapFresh(std::size_t n);
    bool UnmapIfMapped(void* ptr);

    // A registry of blocks for leak hunting; nothing in the layer fills it, so it stays absent.
    std::unique_ptr<std::map<void*, void*>> _debugMemDic;
    // Mapped blocks: Free reads the addresses without the lock (a caller frees only what it was given); the
    // lock orders taking and giving back a slot.
    std::mutex _mappedLock;
    std::atomic<int> _mappedCount{0};
    std::array<std::atomic<void*>, kMappedSlots> _mappedAt{};
    std::array<std::size_t, kMappedSlots> _mappedLength{};
};

} // namespace framework::Native::core
