// framework/core/buffer/BufferExceptions.h
//
// Errors of the byte-buffer interfaces. Both carry no message: the type says it all.
#pragma once
#include <stdexcept>

namespace Vorex::Core {

// A read asked for more bytes than are stored.
class BufferOutOfRangeException : public std::runtime_error {
public:
    BufferOutOfRangeException() : std::runtime_error("") {}
};

// For users of the interfaces that find no buffer to work on; the buffer itself never raises it.
class NoBufferException : public std::runtime_error {
public:
    NoBufferException() : std::runtime_error("") {}
};

} // namespace Vorex::Core
