// framework/core/buffer/IBufferSeeker.h
//
// IBufferSeeker — the size queries shared by both halves of a byte buffer, so a producer or a consumer can
// hold only the half it needs (IByteBufferWriter, IByteBufferReader).
#pragma once

namespace Vorex::Core {

class IBufferSeeker {
public:
    virtual ~IBufferSeeker() = default;
    // Stored bytes, not yet read.
    virtual int Count() const = 0;
    // Length of the backing array.
    virtual int Capacity() const = 0;
    // Empties the buffer. Must not run while the other side is reading or writing.
    virtual void Reset() = 0;
};

} // namespace Vorex::Core
