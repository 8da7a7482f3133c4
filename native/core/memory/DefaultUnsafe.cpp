#include "native/core/memory/DefaultUnsafe.h"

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
    for (auto& entry : *_debugMemDic)
        std::free(entry.first);
    _debugMemDic->clear();
    return true;
}

std::uint8_t* DefaultUnsafe::Malloc(int size, bool clean) {
    if (size < 0)
        throw std::bad_alloc();
    // malloc(0) may answer null; a zero-byte block is still a block.
    // calloc hands a large block out as fresh pages, which read zero without a fill.
    const std::size_t n = size == 0 ? 1 : static_cast<std::size_t>(size);
    auto* block = static_cast<std::uint8_t*>(clean ? std::calloc(n, 1) : std::malloc(n));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void DefaultUnsafe::Free(void* ptr) {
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
        if ((src[i] & elem[i]) != elem[i])
            return false;
    }
    return true;
}

void DefaultUnsafe::MemCopy(const std::uint8_t* src, std::uint8_t* dest, std::uint32_t len) {
    const std::size_t n = CheckedLength(len);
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
