// native/core/memory/IUnsafe.h
//
// IUnsafe — the replaceable back end of UnsafeUtility: raw blocks and byte operations on unmanaged memory.
// AllocatorManager::Init may install a custom one before anything is allocated; every block must be released
// through the back end that made it.
#pragma once
#include <cstdint>

namespace framework::Native::core {

class IUnsafe {
public:
    virtual ~IUnsafe() = default;
    // A new block of `size` bytes, zero-filled when `clean` is set.
    virtual std::uint8_t* Malloc(int size, bool clean) = 0;
    // Releases a block obtained from Malloc.
    virtual void Free(void* ptr) = 0;
    // True when registered blocks were still outstanding; they are released by the call.
    virtual bool MemLeakCheck() = 0;
    // True when every bit set in `elem` is also set in `src`, over `length` 64-bit words.
    virtual bool BitmapContains(const std::int64_t* src, const std::int64_t* elem, std::uint32_t length) = 0;
    // 0 when equal, else negative or positive as the first differing byte (unsigned) of `ptr1` is smaller or larger.
    virtual int MemCompare(const std::uint8_t* ptr1, const std::uint8_t* ptr2, std::uint32_t size) = 0;
    // Copies `len` bytes from buffer + from to buffer + to; overlapping ranges are handled.
    virtual void MemMove(std::uint8_t* buffer, int from, int to, std::uint32_t len) = 0;
    virtual void MemCopy(const std::uint8_t* src, std::uint8_t* dest, std::uint32_t len) = 0;
    virtual void MemClear(std::uint8_t* buffer, std::uint32_t len) = 0;
    virtual void MemSet(std::uint8_t* buffer, std::uint8_t value, std::uint32_t len) = 0;
};

} // namespace framework::Native::core
