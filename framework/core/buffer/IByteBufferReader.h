// framework/core/buffer/IByteBufferReader.h
//
// IByteBufferReader — the consuming half of a byte buffer: bytes and big-endian integers in write order.
#pragma once
#include <cstdint>
#include <span>

#include "framework/core/buffer/IBufferSeeker.h"

namespace Vorex::Core {

class IByteBufferReader : public virtual IBufferSeeker {
public:
    // Moves `byteCount` bytes into destinationArray[destinationIndex ...].
    virtual void ReadBytes(std::span<std::uint8_t> destinationArray, int byteCount) = 0;
    virtual void ReadBytes(std::span<std::uint8_t> destinationArray, int destinationIndex, int byteCount) = 0;
    virtual std::int32_t ReadInt() = 0;
    virtual std::int16_t ReadShort() = 0;
    // Skips `count` stored bytes (0 to Count(); not checked).
    virtual void SeekRead(int count) = 0;
};

} // namespace Vorex::Core
