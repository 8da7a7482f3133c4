/*
 * Serves raw blocks from two sources, the C heap and a small table of anonymous mappings, and on
 * release looks the pointer up in that table to learn which one it came from. Large clean requests
 * try a mapping first and fall back to calloc when no slot is free or mmap fails. The byte
 * operations pass their lengths through one check before they touch memory.
 */
#include "native/core/memory/DefaultUnsafe.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace framework::Native::core {
namespace {

std::size_t CheckedLength(std::uint32_t len) {
    if (len > 0x7FFFFFFFu)
        throw std::out_of_range("length " + std::to_string(len) + " is beyond a signed 32-bit count");
    return len;
}

} // namespace

bool DefaultUnsafe::MemLeakCheck() {
    if (!_debugMemDic || _debugMemDic->empty())
        return false;
    // The keys are the blocks and go straight to std::free, so only C heap blocks may be
    // registered.
    for (auto& entry : *_debugMemDic)
        std::free(entry.first);
    _debugMemDic->clear();
    return true;
}

DefaultUnsafe::~DefaultUnsafe() {
    // Pointers to blocks still mapped become invalid with this object; heap blocks are not tracked
    // here and stay allocated.
    for (int i = 0; i < kMappedSlots; ++i) {
        if (void* at = _mappedAt[i].load(std::memory_order_relaxed))
            ::munmap(at, _mappedLength[i]);
    }
}

std::uint8_t* DefaultUnsafe::MapFresh(std::size_t n) {
    std::lock_guard lock(_mappedLock);
    for (int i = 0; i < kMappedSlots; ++i) {
        if (_mappedAt[i].load(std::memory_order_relaxed))
            continue;
        void* at = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            return nullptr;
        _mappedLength[i] = n;
        _mappedAt[i].store(at, std::memory_order_relaxed);
        _mappedCount.fetch_add(1, std::memory_order_relaxed);
        return static_cast<std::uint8_t*>(at);
    }
    return nullptr;
}

bool DefaultUnsafe::UnmapIfMapped(void* ptr) {
    // While no block is mapped, a heap release costs one atomic load and no scan.
    if (!ptr || _mappedCount.load(std::memory_order_relaxed) == 0)
        return false;
    for (int i = 0; i < kMappedSlots; ++i) {
        if (_mappedAt[i].load(std::memory_order_relaxed) != ptr)
            continue;
        std::size_t length = 0;
        {
            std::lock_guard lock(_mappedLock);
            length = _mappedLength[i];
            // The slot is emptied before munmap: once the range is gone, another thread's mmap may
            // get the same address, and a leftover entry would then match the wrong block.
            _mappedAt[i].store(nullptr, std::memory_order_relaxed);
            _mappedCount.fetch_sub(1, std::memory_order_relaxed);
        }
        ::munmap(ptr, length);
        return true;
    }
    return false;
}

std::uint8_t* DefaultUnsafe::Malloc(int size, bool clean) {
    if (size < 0)
        throw std::bad_alloc();
    // malloc(0) may answer null; a zero-byte block is still a block.
    const std::size_t n = size == 0 ? 1 : static_cast<std::size_t>(size);
    // calloc clears a large block that the C heap kept from an earlier free (after one such free it stops
    // mapping blocks of that size), which costs a write of every byte; fresh pages cost only those touched.
    if (clean && n >= kFreshPagesFrom) {
        if (std::uint8_t* block = MapFresh(n))
            return block;
    }
    auto* block = static_cast<std::uint8_t*>(clean ? std::calloc(n, 1) : std::malloc(n));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void DefaultUnsafe::Free(void* ptr) {
    if (UnmapIfMapped(ptr))
        return;
    std::free(ptr);
}

void DefaultUnsafe::MemClear(std::uint8_t* buffer, std::uint32_t len) {
    std::memset(buffer, 0, CheckedLength(len));
}

int DefaultUnsafe::MemCompare(const std::uint8_t* ptr1, const std::uint8_t* ptr2, std::uint32_t size) {
    const std::size_t n = CheckedLength(size);
    return n == 0 ? 0 : std::memcmp(ptr1, ptr2, n);
}

bool DefaultUnsafe::BitmapContains(const std::int64_t* src, const std::int64_t* elem, std::uint32_t length) {
    const std::size_t n = CheckedLength(length);
    for (std::size_t i = 0; i < n; ++i) {
        // With elem 0b1010, src 0b1110 passes and src 0b0110 fails, as bit 3 is missing. A length
        // of 0 gives true.
        if ((src[i] & elem[i]) != elem[i])
            return false;
    }
    return true;
}

void DefaultUnsafe::MemCopy(const std::uint8_t* src, std::uint8_t* dest, std::uint32_t len) {
    const std::size_t n = CheckedLength(len);
    // memmove rather than memcpy, so overlapping ranges copy correctly here too.
    if (n != 0)
        std::memmove(dest, src, n);
}

void DefaultUnsafe::MemMove(std::uint8_t* buffer, int from, int to, std::uint32_t len) {
    const std::size_t n = CheckedLength(len);
    if (n != 0)
        std::memmove(buffer + to, buffer + from, n);
}

void DefaultUnsafe::MemSet(std::uint8_t* buffer, std::uint8_t value, std::uint32_t len) {
    std::memset(buffer, value, CheckedLength(len));
}

} // namespace framework::Native::core
