// framework/core/buffer/IByteBufferWriter.h
//
// IByteBufferWriter — the producing half of a byte buffer: bytes and big-endian integers.
#pragma once
#include <cstdint>
#include <span>

#include "framework/core/buffer/IBufferSeeker.h"

namespace Vorex::Core {

class IByteBufferWriter : public virtual IBufferSeeker {
public:
    virtual void WriteShort(std::int16_t data) = 0;
    virtual void WriteInt(std::int32_t data) = 0;
    // Appends sourceBytes[sourceIndex .. sourceIndex + count).
    virtual void WriteBytes(std::span<const std::uint8_t> sourceBytes, int count) = 0;
    virtual void WriteBytes(std::span<const std::uint8_t> sourceBytes, int sourceIndex, int count) = 0;
    // Commits `count` bytes placed by hand after the write position (0 to the free space; not checked).
    virtual void SeekWrite(int count) = 0;
};

} // namespace Vorex::Core
